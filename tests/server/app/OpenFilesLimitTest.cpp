// The server binary lifts its own open-files limit to the hard limit at start and says in its start-up line how
// many connections that leaves room for. Run as a child that starts with a low soft limit; the kernel's view of
// the child (/proc/PID/limits) is what counts.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "server/app/InitCommand.h"

namespace tp::server::test {
namespace {

#ifndef TP_SERVER_BINARY
#error "TP_SERVER_BINARY must name the teenpatti-server executable"
#endif

struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string output;

    ~Child() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        if (out >= 0) close(out);
    }
    // Reads the child's output until a line holds `text`, the child ends or the time is up.
    bool WaitFor(const std::string& text, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (output.find(text) == std::string::npos || output.find('\n', output.find(text)) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char chunk[4096];
            auto n = read(out, chunk, sizeof chunk);
            if (n <= 0) return false;
            output.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    }
};

// The server started with these limits; both streams go to one pipe.
void Start(Child& child, const std::filesystem::path& config, rlim_t soft, rlim_t hard) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const std::string binary = TP_SERVER_BINARY, configText = config.string();
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        rlimit low{soft, hard};
        if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(90);
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(binary.c_str(), binary.c_str(), "--config", configText.c_str(), static_cast<char*>(nullptr));
        _exit(91);
    }
    close(pipeFds[1]);
    child.out = pipeFds[0];
}

// A port that is free with the next one (the table server's), so that runs side by side do not meet.
std::uint16_t FreePortPair() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        int a = socket(AF_INET, SOCK_STREAM, 0), b = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        std::uint16_t port = 0;
        if (bind(a, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            getsockname(a, reinterpret_cast<sockaddr*>(&address), &size) == 0 && ntohs(address.sin_port) < 65535) {
            address.sin_port = htons(static_cast<std::uint16_t>(ntohs(address.sin_port) + 1));
            if (bind(b, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                port = static_cast<std::uint16_t>(ntohs(address.sin_port) - 1);
        }
        close(a);
        close(b);
        if (port != 0) return port;
    }
    return 0;
}

// "Max open files  SOFT  HARD  files" of the process.
std::pair<std::string, std::string> OpenFilesOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Max open files", 0) != 0) continue;
        std::istringstream fields(line.substr(std::string("Max open files").size()));
        std::string soft, hard;
        fields >> soft >> hard;
        return {soft, hard};
    }
    return {};
}

TEST(OpenFilesLimitTest, TheServerLiftsItsSoftLimitToTheHardOneAndSaysHowManyConnectionsItHolds) {
    rlimit ours{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &ours), 0);
    const auto dir = std::filesystem::path(TP_BINARY_DIR) / "tmp" / "server-app" / "OpenFilesLimit";
    std::filesystem::remove_all(dir);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(InitCommand::Run(dir, FreePortPair(), out, &error, {}, {})) << error;
    const auto conf = dir / "server.conf";

    struct Case {
        rlim_t soft, hard;
    };
    // The hard limit as this process has it, and one the child lowers itself (a hard limit may always go down).
    const rlim_t hard = ours.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(ours.rlim_max, 4096);
    for (Case c : {Case{256, ours.rlim_max}, Case{200, std::max<rlim_t>(hard - 7, 201)}}) {
        SCOPED_TRACE("soft " + std::to_string(c.soft) + ", hard " + std::to_string(c.hard));
        Child child;
        Start(child, conf, c.soft, c.hard);
        ASSERT_TRUE(child.WaitFor("listening on https://", std::chrono::seconds(30))) << child.output;
        auto [soft, hardText] = OpenFilesOf(child.pid);
        EXPECT_EQ(soft, hardText);
        if (c.hard != RLIM_INFINITY) {
            EXPECT_EQ(hardText, std::to_string(c.hard));
            EXPECT_NE(child.output.find("(open files " + std::to_string(c.hard) + ": room for " +
                                        std::to_string(c.hard - 64) + " connections)"),
                      std::string::npos)
                << child.output;
        }
    }
}

}  // namespace
}  // namespace tp::server::test
