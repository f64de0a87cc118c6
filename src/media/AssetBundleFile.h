#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/AssetBundle.h"

namespace tp {

// The file form of an asset bundle: one JSON document (UTF-8), served from the bundle folder and kept as is in
// the bundle cache.
//
//   {
//     "format": "tp-asset-bundle",
//     "version": 1,
//     "main": "heart",                                  name of the main object, one of "objects"
//     "objects": [
//       {"name": "heart", "width": 128, "height": 128,  box in canvas units (> 0)
//        "fps": 12, "loop": true,                       frames per second (> 0), repeat
//        "frames": ["heart_0.png", "heart_1.png"]}      files of "files", at least one
//     ],
//     "files": {"heart_0.png": "<Base64 of the PNG>", …}
//   }
//
// File names are plain names (no path separator, no ".."), every file is a PNG, and every frame names a file.
class AssetBundleFile {
public:
    static constexpr std::string_view FORMAT = "tp-asset-bundle";
    static constexpr int VERSION = 1;

    // The bundle, or nullptr with `error` saying what is wrong.
    static std::shared_ptr<AssetBundle> Parse(const std::string& address, std::string_view text, std::string* error);
    static std::string Write(const std::string& mainObject, const std::vector<BundleObject>& objects,
                             const std::map<std::string, std::string>& files);
};

}  // namespace tp
