/*
 * Turns the JSON text of an asset bundle into a bundle object and back. Parse works in dependency
 * order: first the header fields, then the files, then the objects whose frames refer to those
 * files, and last the main object, which must be one of them. The first broken rule ends it with a
 * reason and no bundle, so a caller never gets a partly filled one. Write builds the same layout
 * but checks none of these rules, so its caller must pass data that Parse will accept.
 */
#include "media/AssetBundleFile.h"

#include <nlohmann/json.hpp>

#include "media/PictureCache.h"
#include "platform/crypto/Base64.h"

namespace tp {

namespace {

using nlohmann::json;

// Lets each check refuse in a single return statement; a caller that does not want the reason
// passes null.
std::shared_ptr<AssetBundle> Refuse(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return nullptr;
}

// Fails on a missing key, a value that is no number, zero and negative numbers. `out` may already
// hold the rejected number then, so it counts only when the result is true.
bool PositiveNumber(const json& object, const char* key, float& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return false;
    out = it->get<float>();
    return out > 0.0f;
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundleFile::Parse(const std::string& address, std::string_view text,
                                                    std::string* error) {
    // The false turns exceptions off: broken text gives a discarded value, which the next line
    // tests.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Refuse(error, "not a JSON object");
    if (doc.value("format", "") != FORMAT) return Refuse(error, "not an asset bundle");
    // The type is tested before get<int>, so 1.0 or "1" is refused instead of being converted or
    // throwing.
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != VERSION)
        return Refuse(error, "unsupported bundle version");
    if (!doc.contains("main") || !doc["main"].is_string()) return Refuse(error, "no main object");
    if (!doc.contains("files") || !doc["files"].is_object()) return Refuse(error, "no files");
    if (!doc.contains("objects") || !doc["objects"].is_array()) return Refuse(error, "no objects");

    // Filled before the objects are read, because each frame name is looked up here.
    std::map<std::string, std::string> files;
    for (const auto& [name, value] : doc["files"].items()) {
        if (!PictureCache::IsSafeKey(name)) return Refuse(error, "bad file name: " + name);
        if (!value.is_string()) return Refuse(error, "file is not Base64 text: " + name);
        auto bytes = Base64::Decode(value.get<std::string>());
        if (!bytes) return Refuse(error, "file is not Base64 text: " + name);
        // A PNG starts with these eight bytes. Searching backwards from position 0 can match only
        // at the very start, so this is a prefix test that does not scan the whole picture.
        if (bytes->rfind(std::string("\x89PNG\r\n\x1a\n", 8), 0) != 0) return Refuse(error, "file is not a PNG: " + name);
        files.emplace(name, std::move(*bytes));
    }

    std::vector<BundleObject> objects;
    for (const json& o : doc["objects"]) {
        if (!o.is_object() || !o.contains("name") || !o["name"].is_string()) return Refuse(error, "object without name");
        BundleObject object;
        object.name = o["name"].get<std::string>();
        if (!PositiveNumber(o, "width", object.width) || !PositiveNumber(o, "height", object.height) ||
            !PositiveNumber(o, "fps", object.framesPerSecond))
            return Refuse(error, "object without size or pace: " + object.name);
        // Looping is the default: a missing "loop", or one that is not a boolean, gives true
        // instead of an error.
        object.loop = o.contains("loop") && o["loop"].is_boolean() ? o["loop"].get<bool>() : true;
        if (!o.contains("frames") || !o["frames"].is_array() || o["frames"].empty())
            return Refuse(error, "object without frames: " + object.name);
        for (const json& frame : o["frames"]) {
            // The string test must come first, since get<std::string> throws on other types. The
            // same file may appear in several frames.
            if (!frame.is_string() || files.count(frame.get<std::string>()) == 0)
                return Refuse(error, "frame names no file of the bundle: " + object.name);
            object.frames.push_back(frame.get<std::string>());
        }
        objects.push_back(std::move(object));
    }

    const std::string main = doc["main"].get<std::string>();
    bool hasMain = false;
    // Checked after the loop because the main object may stand anywhere in the list. An empty list
    // passes the loop and is refused here.
    for (const BundleObject& o : objects) hasMain = hasMain || o.name == main;
    if (!hasMain) return Refuse(error, "main object missing: " + main);
    return std::make_shared<AssetBundle>(address, main, std::move(objects), std::move(files));
}

std::string AssetBundleFile::Write(const std::string& mainObject, const std::vector<BundleObject>& objects,
                                   const std::map<std::string, std::string>& files) {
    json doc;
    doc["format"] = FORMAT;
    doc["version"] = VERSION;
    doc["main"] = mainObject;
    // Set explicitly so that a bundle without objects is written as [] and not as null, which
    // Parse would refuse as "no objects". The files below start as {} for the same reason.
    doc["objects"] = json::array();
    for (const BundleObject& o : objects) {
        doc["objects"].push_back({{"name", o.name},
                                  {"width", o.width},
                                  {"height", o.height},
                                  {"fps", o.framesPerSecond},
                                  {"loop", o.loop},
                                  {"frames", o.frames}});
    }
    doc["files"] = json::object();
    // Base64 is needed because JSON text must be valid UTF-8, which raw PNG bytes are not; dump
    // would throw on them.
    for (const auto& [name, bytes] : files) doc["files"][name] = Base64::Encode(bytes);
    return doc.dump();
}

}  // namespace tp
