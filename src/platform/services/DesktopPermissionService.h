#pragma once

#include "platform/services/PermissionService.h"

namespace tp {

class MainThreadQueue;

// A desktop has no runtime permissions: everything is granted.
class DesktopPermissionService : public PermissionService {
public:
    explicit DesktopPermissionService(MainThreadQueue& queue) : queue_(queue) {}
    bool IsGranted(const std::string&) const override { return true; }
    void Request(const std::string& permission, std::function<void(bool granted)> done) override;

private:
    MainThreadQueue& queue_;
};

}  // namespace tp
