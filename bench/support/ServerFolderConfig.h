#pragma once

#include "server/api/ServerConfig.h"

#include <filesystem>
#include <iostream>
#include <optional>

namespace tp::server::bench {

// The configuration of a benchmark's server folder, as its helper processes read it (the keys stay off their
// command lines); nullopt, with the reason on standard error, when it cannot be read.
inline std::optional<ServerConfig> ReadServerFolderConfig(const std::filesystem::path& folder) {
    auto loaded = ServerConfig::Load(folder / "server.conf");
    if (!loaded.config) std::cerr << loaded.error << "\n";
    return loaded.config;
}

}  // namespace tp::server::bench
