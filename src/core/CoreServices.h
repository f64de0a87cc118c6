#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tp {

class ApiTransport;
class DataFolder;
class DeviceIdService;
class DialogService;
class GameManager;
class PermissionService;
class PushService;
class SettingsStore;
class ToastService;

// What the session reaches outside itself, handed in by the app (or a test). Observer pointers; any may be null,
// and the step that needs a missing one is skipped (and logged where it matters).
struct CoreServices {
    ToastService* toast = nullptr;
    DialogService* dialogs = nullptr;
    DeviceIdService* deviceId = nullptr;
    PermissionService* permissions = nullptr;
    PushService* push = nullptr;
    SettingsStore* settings = nullptr;
    DataFolder* dataFolder = nullptr;  // the persistent data folder (picture cache)
    ApiTransport* transport = nullptr;
    // The log; standard error when empty.
    std::function<void(std::string_view line)> log;
    // Named sounds of the sound player, once it exists.
    std::function<void(const std::string& sound)> playSound;
    // Analytics events without parameters (the analytics wrapper's custom events), once it exists.
    std::function<void(const std::string& event)> analyticsEvent;
    // Display settings of the session start: the target frame rate and whether the screen may dim.
    std::function<void(int targetFrameRate, bool screenNeverSleeps)> applyDisplaySettings;
    // Fills the companions of the session object that live outside this library (store, settings view, login
    // controller, loading overlay when it is not found by its interface).
    std::function<void(GameManager& session)> attachCompanions;
};

}  // namespace tp
