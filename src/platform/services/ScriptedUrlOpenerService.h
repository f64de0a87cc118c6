#pragma once

#include "platform/services/UrlOpenerService.h"

#include <vector>

namespace tp {

// Test twin: records the addresses it would open (and refuses the same ones the desktop refuses).
class ScriptedUrlOpenerService : public UrlOpenerService {
public:
    bool OpenURL(const std::string& url) override {
        if (!IsOpenable(url)) return false;
        opened_.push_back(url);
        return true;
    }
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

}  // namespace tp
