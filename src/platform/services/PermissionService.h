#pragma once

#include <functional>
#include <string>

namespace tp {

// Runtime permissions ("android.permission.READ_PHONE_STATE"). The answer of a request arrives later on the
// main thread.
class PermissionService {
public:
    virtual ~PermissionService() = default;
    virtual bool IsGranted(const std::string& permission) const = 0;
    virtual void Request(const std::string& permission, std::function<void(bool granted)> done) = 0;
};

}  // namespace tp
