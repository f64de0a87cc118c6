#include "server/app/OpenFilesLimit.h"

#include <sys/resource.h>

#include <fstream>

namespace tp::server {
namespace {

// An unlimited soft limit is refused for open files; the kernel's own ceiling is the most a process may hold.
std::uint64_t KernelCeiling(std::uint64_t fallback) {
    std::ifstream in("/proc/sys/fs/nr_open");
    std::uint64_t ceiling = 0;
    return in >> ceiling && ceiling > 0 ? ceiling : fallback;
}

}  // namespace

std::optional<OpenFilesLimit::Limits> OpenFilesLimit::Current() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;
    return Limits{limit.rlim_cur, limit.rlim_max};
}

std::optional<OpenFilesLimit::Limits> OpenFilesLimit::RaiseToHard() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? KernelCeiling(limit.rlim_cur) : limit.rlim_max;
    if (wanted > limit.rlim_cur) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &raised);  // on failure the old limit stays, and Current tells it
    }
    return Current();
}

std::uint64_t OpenFilesLimit::Connections(std::uint64_t limit) {
    return limit > OWN_FILES ? limit - OWN_FILES : 0;
}

}  // namespace tp::server
