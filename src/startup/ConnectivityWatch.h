#pragma once

#include "startup/StartupServices.h"

namespace tp {

class GameChecker;
class NetworkSpeedChecker;
class Node;
struct Vec2;

// Builds the reconnect notice (a dimmed screen with a panel, its message and a "Reconnect" button) on a canvas
// and the GameChecker that drives it; for the scenes that watch the connection (lobby, table, slots).
class ConnectivityWatch {
public:
    static GameChecker* AddTo(Node& canvas, const StartupServices& services);
    // The four-step signal icon ("NetworkSignal") of the probe's speed class, at `position` from `anchor`.
    static NetworkSpeedChecker* AddSignalIcon(Node& parent, Vec2 anchor, Vec2 position, float size);
};

}  // namespace tp
