/*
 * Answers a permission request with a grant, posted to the main-thread queue instead of run inside
 * Request.
 */
#include "platform/services/DesktopPermissionService.h"

#include "platform/engine/MainThreadQueue.h"

namespace tp {

void DesktopPermissionService::Request(const std::string&, std::function<void(bool granted)> done) {
    if (done) queue_.Post([done = std::move(done)] { done(true); });
}

}  // namespace tp
