#pragma once

namespace tp {

class Engine;
class GameManager;
class InAppPurchaseService;

// The store canvas that lives with the session: the package list (eleven cards with chips, discount, badge and
// price), the deal popup with its price on the buy button, and the confirmations of a purchase and of VIP.
class StoreCanvas {
public:
    static constexpr int SORTING_ORDER = 50;

    static void Build(Engine& engine, GameManager& session, InAppPurchaseService* purchases);
};

}  // namespace tp
