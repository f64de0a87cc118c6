#pragma once

#include "platform/services/VibrationService.h"

namespace tp {

// Test twin: counts the vibrations.
class ScriptedVibrationService : public VibrationService {
public:
    void Vibrate() override { ++count_; }
    int Count() const { return count_; }
    void Clear() { count_ = 0; }

private:
    int count_ = 0;
};

}  // namespace tp
