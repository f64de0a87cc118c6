#pragma once

#include <functional>

namespace tp {

// Told whether the rewarded video was watched to the end.
using OnRewardedVideoCOMPLETE = std::function<void(bool completed)>;

}  // namespace tp
