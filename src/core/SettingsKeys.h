#pragma once

#include <string_view>

namespace tp {

// Every key of the persistent settings store, with the default a read of an absent key gives. Two kinds of keys
// are not fixed names: the image key of a downloaded game picture (its text value is the address the cached file
// came from) and the name of a downloaded asset bundle (its integer value 1 marks the bundle as downloaded).
struct SettingsKeys {
    // 32-bit integer: 0 English, 1 Hindi; its presence means a language was chosen.
    static constexpr std::string_view LANGUAGE = "Language";
    static constexpr int LANGUAGE_DEFAULT = 0;
    static constexpr int LANGUAGE_HINDI = 1;
    // 32-bit float: 1 = the last login was a social sign-in, so the login signs in again by itself.
    static constexpr std::string_view FACEBOOK = "Facebook";
    static constexpr float FACEBOOK_DEFAULT = 0.0f;
    // Strings of the last Google sign-in: user id, display name, e-mail, picture address.
    static constexpr std::string_view GID = "gid";
    static constexpr std::string_view GUN = "gun";
    static constexpr std::string_view GEMAIL = "gemail";
    static constexpr std::string_view GPP = "gpp";
    // 32-bit integers, 1 = on; set to 1 when absent at audio start-up.
    static constexpr std::string_view SOUND = "Sound";
    static constexpr std::string_view VIBRATION = "Vibration";
    // String: the session token of the last login, for the automatic sign-in; removed when the session ends.
    static constexpr std::string_view SESSION_TOKEN = "SessionToken";
    // String: boot amount of the last private table, decimal.
    static constexpr std::string_view PREVIOUS_BOOT_AMOUNT = "PreviousBootAmount";
    static constexpr std::string_view PREVIOUS_BOOT_AMOUNT_DEFAULT = "0";
};

}  // namespace tp
