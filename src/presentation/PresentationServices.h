#pragma once

#include <functional>
#include <string_view>

namespace tp {

class AudioService;
class SettingsStore;
class VibrationService;

// What the sound player and its settings buttons reach outside themselves. Observer pointers; any may be null,
// and the step that needs a missing one does nothing.
struct PresentationServices {
    AudioService* audio = nullptr;
    VibrationService* vibration = nullptr;
    SettingsStore* settings = nullptr;
    // The debug log; the session's debug log (written only while it debugs) when empty.
    std::function<void(std::string_view line)> debugLog;

    void DebugLog(std::string_view line) const;
};

}  // namespace tp
