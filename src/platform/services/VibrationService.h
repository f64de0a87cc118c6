#pragma once

namespace tp {

// The device's vibration motor.
class VibrationService {
public:
    virtual ~VibrationService() = default;
    // One short vibration (the platform's default).
    virtual void Vibrate() = 0;
};

}  // namespace tp
