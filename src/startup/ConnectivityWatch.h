#pragma once

#include "startup/StartupServices.h"

namespace tp {

class GameChecker;
class Node;

// Builds the reconnect notice (a dimmed screen with a panel, its message and a "Reconnect" button) on a canvas
// and the GameChecker that drives it; for the scenes that watch the connection (lobby, table, slots).
class ConnectivityWatch {
public:
    static GameChecker* AddTo(Node& canvas, const StartupServices& services);
};

}  // namespace tp
