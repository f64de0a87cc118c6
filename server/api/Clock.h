#pragma once

#include <cstdint>

namespace tp::server {

// Wall-clock seconds since the epoch; tests hand in a clock they move themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowSeconds() const = 0;
};

class SystemClock : public Clock {
public:
    std::int64_t NowSeconds() const override;
};

class ManualWallClock : public Clock {
public:
    explicit ManualWallClock(std::int64_t now = 1700000000) : now_(now) {}
    std::int64_t NowSeconds() const override { return now_; }
    void Advance(std::int64_t seconds) { now_ += seconds; }
    void Set(std::int64_t now) { now_ = now; }

private:
    std::int64_t now_;
};

}  // namespace tp::server
