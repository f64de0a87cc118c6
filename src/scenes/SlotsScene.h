#pragma once

namespace tp {

class Engine;
struct ClientContext;

// The slots machine: the balance and the way back, three card reels behind the machine's window, the result
// lines, the automatic-spin count and the stake with their controls, the spin and auto buttons, the win effects
// and the pay table that slides in.
class SlotsScene {
public:
    static constexpr const char* NAME = "SlotsScene";

    static void Build(Engine& engine, ClientContext& context);
};

}  // namespace tp
