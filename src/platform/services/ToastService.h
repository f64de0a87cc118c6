#pragma once

#include <string>

namespace tp {

// A short notice at the bottom of the screen for a while (the phone's toast).
class ToastService {
public:
    virtual ~ToastService() = default;
    virtual void Show(const std::string& text, double durationSeconds) = 0;
};

}  // namespace tp
