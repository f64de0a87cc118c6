#pragma once

#include <cstdint>
#include <optional>

namespace tp::server {

// The process's limit of open files. Every connection holds one, and the usual soft limit (often 1024) is far
// below what the machine allows, so the server lifts it to the hard limit when it starts.
class OpenFilesLimit {
public:
    struct Limits {
        std::uint64_t soft = 0;
        std::uint64_t hard = 0;
    };

    // Lifts the soft limit to the hard one (to the kernel's per-process ceiling when the hard limit is unlimited);
    // the limits in force afterwards, or nullopt when they cannot be read.
    static std::optional<Limits> RaiseToHard();
    static std::optional<Limits> Current();
    // Connections a limit leaves room for once the server's own files (database and journal, listeners, event
    // queues, standard streams) are open.
    static std::uint64_t Connections(std::uint64_t limit);

    static constexpr std::uint64_t OWN_FILES = 64;
};

}  // namespace tp::server
