/*
 * Helpers shared by the lobby's components. The sound, overlay, toast and analytics calls do
 * nothing when the object behind them is absent, so callers need no null checks of their own; the
 * formatters fall back to plain digits.
 */
#include "lobby/LobbyKit.h"

#include "core/GameManager.h"
#include "core/LoadingOverlay.h"
#include "core/NumberFormat.h"
#include "core/URL.h"
#include "presentation/AudioManager.h"

#include <charconv>
#include <cstdio>
#include <random>

namespace tp {

GameManager* LobbyKit::Session() { return GameManager::Instance; }

// A supplied function replaces the engine, which lets a caller fix the outcome. Otherwise each
// thread seeds its own engine once; lo must not exceed hi.
int LobbyKit::Draw(const std::function<int(int lo, int hi)>& random, int lo, int hi) {
    if (random) return random(lo, hi);
    static thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(lo, hi)(engine);
}

void LobbyKit::Play(const std::string& sound) {
    if (AudioManager::Instance != nullptr) AudioManager::Instance->PlaySound(sound);
}

void LobbyKit::Stop(const std::string& sound) {
    if (AudioManager::Instance != nullptr) AudioManager::Instance->StopSound(sound);
}

void LobbyKit::Loading(bool shown) {
    if (GameManager* s = Session(); s != nullptr && s->loadingCanvas != nullptr) s->loadingCanvas->LoadingState(shown, false);
}

void LobbyKit::Toast(const std::string& message, bool isLong) {
    if (GameManager* s = Session()) s->ShowToast(message, isLong);
}

void LobbyKit::Event(const std::string& analyticsEvent) {
    if (GameManager* s = Session()) s->LogMessage(analyticsEvent);
}

std::function<void(const std::string& error)> LobbyKit::TransportFailure(std::string api, bool hideOverlay) {
    // The handler runs after this call has returned, so it owns its copy of the api name.
    return [api = std::move(api), hideOverlay](const std::string& error) {
        URL::LogError(api + ": " + error);
        Toast(std::string(GameManager::TRANSPORT_FAILURE_TOAST), true);
        if (hideOverlay) Loading(false);
    };
}

std::int64_t LobbyKit::ToInt64(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "500" gives 500, while "500x", " 500", an empty text or an
    // overflow gives 0. Callers cannot tell a failure from a real zero.
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::string LobbyKit::FormatNumberOnTable(std::int64_t amount) {
    GameManager* s = Session();
    return s != nullptr && s->format != nullptr ? s->format->FormatNumberOnTable(amount) : std::to_string(amount);
}

std::string LobbyKit::FormatNumber(std::int64_t amount) {
    GameManager* s = Session();
    return s != nullptr && s->format != nullptr ? s->format->FormatNumber(amount) : std::to_string(amount);
}

std::string LobbyKit::Countdown(float seconds) {
    // Fractions are cut off and negative times show as zero: 14399.5 becomes 14399, shown as
    // "03h:59m:59s".
    long total = seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02ldh:%02ldm:%02lds", total / 3600, (total / 60) % 60, total % 60);
    return text;
}

}  // namespace tp
