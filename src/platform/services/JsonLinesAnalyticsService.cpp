#include "platform/services/JsonLinesAnalyticsService.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/storage/DataFolder.h"

#include <nlohmann/json.hpp>

namespace tp {

void JsonLinesAnalyticsService::CheckDependencies(std::function<void(bool available)> done) {
    if (done) queue_.Post([done = std::move(done)] { done(true); });
}

void JsonLinesAnalyticsService::Write(const std::string& name, const std::map<std::string, std::string>& params) {
    if (!enabled_) return;
    nlohmann::json line = {
        {"name", name},
        {"params", params},
        {"user_id", userId_},
        {"user_properties", properties_},
        {"session_timeout", sessionTimeout_},
    };
    // Replacement characters keep a line valid JSON even for texts that are not UTF-8 (the legacy Hindi bytes).
    folder_.Append(FILE_NAME, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

}  // namespace tp
