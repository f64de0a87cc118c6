#pragma once

#include <cstdint>

namespace tp {

// Names a started routine for StopCoroutine; 0 is no routine. Ids are never reused within an engine.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace tp
