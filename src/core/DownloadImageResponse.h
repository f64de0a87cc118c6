#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// One game picture: its cache key, display name and download address.
struct DownloadImageResponse : JsonRecord<DownloadImageResponse> {
    std::string image_key;
    std::string image_name;
    std::string image_url;

    static auto Fields() {
        return std::make_tuple(Field("image_key", &DownloadImageResponse::image_key),
                               Field("image_name", &DownloadImageResponse::image_name),
                               Field("image_url", &DownloadImageResponse::image_url));
    }
};

}  // namespace tp
