/*
 * Runs a sign-in as a two-step exchange: SignIn parks the caller's completion in pending_, and a
 * later Submit or Cancel ends it through Complete, which posts the result to the main-thread
 * queue. Submit checks the input, stores the account under its normalised address in one JSON file
 * and remembers that address as the last one used. Disconnect drops that memory but leaves the
 * account entry, so its id survives; LastAccount reads the remembered account back.
 */
#include "platform/services/LocalAccountSignInService.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/storage/DataFolder.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>

namespace tp {

namespace {

using nlohmann::json;

std::string_view Trim(std::string_view s) {
    const char* space = " \t\r\n\f\v";
    auto begin = s.find_first_not_of(space);
    if (begin == std::string_view::npos) return {};
    auto end = s.find_last_not_of(space);
    return s.substr(begin, end - begin + 1);
}

bool HasControlCharacter(std::string_view s) {
    for (char ch : s) {
        // The cast to unsigned matters: with a signed char, UTF-8 bytes from 0x80 up would be
        // negative and count as control characters.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// The stored accounts; a missing or unreadable file is an empty store.
json ReadAccounts(const DataFolder& folder) {
    auto text = folder.ReadAll(LocalAccountSignInService::FILE_NAME);
    // Parsing without exceptions yields a discarded value on bad JSON, which the next line turns
    // into an empty store, so callers can index "accounts" without checks.
    json root = text ? json::parse(*text, nullptr, false) : json::object();
    if (root.is_discarded() || !root.is_object()) root = json::object();
    if (!root.contains("accounts") || !root["accounts"].is_object()) root["accounts"] = json::object();
    return root;
}

std::string StringAt(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

LocalAccountSignInService::LocalAccountSignInService(DataFolder& folder, MainThreadQueue& queue,
                                                     std::string pictureBaseUrl)
    : folder_(folder), queue_(queue), pictureBaseUrl_(std::move(pictureBaseUrl)) {}

SignInResult LocalAccountSignInService::Failure(std::string code, std::string message) {
    SignInResult result;
    result.outcome = SignInResult::Outcome::Failed;
    // Copied before the next line moves message away.
    result.failure = message;
    result.errors.push_back({std::move(code), std::move(message)});
    return result;
}

void LocalAccountSignInService::SignIn(Completion done) {
    if (!done) return;
    if (pending_) {
        // One account choice at a time, as on the phone; the one already asked for goes on.
        queue_.Post([done = std::move(done)] { done(Failure("ERROR", "A sign-in is already in progress")); });
        return;
    }
    if (configuration_.webClientId.empty()) {
        queue_.Post([done = std::move(done)] { done(Failure("DEVELOPER_ERROR", "No web client id is configured")); });
        return;
    }
    pending_ = std::move(done);
}

void LocalAccountSignInService::Complete(SignInResult result) {
    // pending_ is emptied before the callback is posted, so that callback can call SignIn again; a
    // moved-from std::function has no specified state, hence the explicit nullptr.
    Completion done = std::move(pending_);
    pending_ = nullptr;
    if (done) queue_.Post([done = std::move(done), result = std::move(result)] { done(result); });
}

void LocalAccountSignInService::Cancel() {
    if (!pending_) return;
    SignInResult result;
    result.outcome = SignInResult::Outcome::Canceled;
    Complete(std::move(result));
}

std::string LocalAccountSignInService::Submit(const std::string& name, const std::string& email) {
    if (!pending_) return "No sign-in is waiting";
    std::string_view trimmedName = Trim(name);
    if (trimmedName.empty()) return "Please enter your name";
    // The limit counts bytes, not characters: 60 bytes hold 20 characters of three UTF-8 bytes
    // each.
    if (trimmedName.size() > MAX_NAME_BYTES || HasControlCharacter(trimmedName)) return "Please enter a shorter name";
    auto address = NormalizeEmail(email);
    if (!address) return "Please enter a valid e-mail address";

    json root = ReadAccounts(folder_);
    // Indexing creates a null entry for a new address, which the next line makes an object.
    json& account = root["accounts"][*address];
    if (!account.is_object()) account = json::object();
    std::string id = StringAt(account, "id");
    // A stored id wins over a derived one, so an existing account keeps its id even if the
    // derivation changes.
    if (id.empty()) id = DeriveAccountId(*address);
    account["id"] = id;
    account["name"] = std::string(trimmedName);
    root["last"] = *address;
    // A failed write ends the sign-in as Failed, yet returns no text: the form has nothing to
    // correct, and signedIn_ keeps its earlier value.
    if (!folder_.WriteAll(FILE_NAME, root.dump(2, ' ', false, json::error_handler_t::replace))) {
        Complete(Failure("INTERNAL_ERROR", "The account could not be stored"));
        return {};
    }

    SignInResult result;
    result.outcome = SignInResult::Outcome::Succeeded;
    result.user.userId = id;
    result.user.displayName = std::string(trimmedName);
    result.user.email = *address;
    if (!pictureBaseUrl_.empty()) result.user.imageUrl = pictureBaseUrl_ + id + ".png";
    // No identity server stands behind a local account, so there is no token to hand out.
    signedIn_ = result.user;
    Complete(std::move(result));
    return {};
}

void LocalAccountSignInService::Disconnect() {
    signedIn_.reset();
    json root = ReadAccounts(folder_);
    if (!root.contains("last")) return;
    root.erase("last");
    folder_.WriteAll(FILE_NAME, root.dump(2, ' ', false, json::error_handler_t::replace));
}

std::optional<SignInUser> LocalAccountSignInService::LastAccount() const {
    json root = ReadAccounts(folder_);
    std::string address = StringAt(root, "last");
    if (address.empty()) return std::nullopt;
    // A remembered address whose entry is missing or not an object counts as no account.
    auto it = root["accounts"].find(address);
    if (it == root["accounts"].end() || !it->is_object()) return std::nullopt;
    SignInUser user;
    user.userId = StringAt(*it, "id");
    user.displayName = StringAt(*it, "name");
    user.email = address;
    return user;
}

std::optional<std::string> LocalAccountSignInService::NormalizeEmail(std::string_view email) {
    std::string_view trimmed = Trim(email);
    if (trimmed.empty() || trimmed.size() > MAX_EMAIL_BYTES || HasControlCharacter(trimmed)) return std::nullopt;
    std::string out;
    out.reserve(trimmed.size());
    for (char ch : trimmed) {
        if (ch == ' ' || ch == '\t') return std::nullopt;
        out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    }
    auto at = out.find('@');
    if (at == std::string::npos || at == 0 || out.find('@', at + 1) != std::string::npos) return std::nullopt;
    std::string_view domain = std::string_view(out).substr(at + 1);
    auto dot = domain.rfind('.');
    if (domain.empty() || dot == std::string_view::npos || dot == 0 || dot + 1 == domain.size() ||
        domain.front() == '.' || domain.find("..") != std::string_view::npos)
        return std::nullopt;
    return out;
}

std::string LocalAccountSignInService::DeriveAccountId(std::string_view normalizedEmail) {
    // 64-bit FNV-1a: stable across runs and builds, unlike std::hash.
    std::uint64_t hash = 14695981039346656037ULL;
    for (char ch : normalizedEmail) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 1099511628211ULL;
    }
    char digits[32];
    // Zero padding gives each id 21 characters: the largest 64-bit value, 18446744073709551615,
    // fills all 20 digits, and a hash of 42 becomes "1", eighteen zeros and "42".
    std::snprintf(digits, sizeof digits, "1%020llu", static_cast<unsigned long long>(hash));
    return digits;
}

}  // namespace tp
