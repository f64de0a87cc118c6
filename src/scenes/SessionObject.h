#pragma once

namespace tp {

class Engine;
class GameManager;
struct ClientContext;

// The object that carries the session for the whole run: `GameManager` with its companions (amount formats,
// cipher, server addresses, loading overlay). Whichever scene opens first makes it; the fields that differ per
// scene are set by the caller.
class SessionObject {
public:
    static GameManager* Create(Engine& engine, ClientContext& context);
};

}  // namespace tp
