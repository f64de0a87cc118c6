#pragma once

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "server/api/ServerConfig.h"
#include "server/app/InitCommand.h"

namespace tp::server::bench {

// A fresh server folder (keys, certificates, configuration) under the temporary folder; its configuration.
inline ServerConfig FreshServerFolder(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::ostringstream out;
    std::string error;
    if (!InitCommand::Run(dir, 8443, out, &error)) throw std::runtime_error(error);
    return *ServerConfig::Load(dir / "server.conf").config;
}

}  // namespace tp::server::bench
