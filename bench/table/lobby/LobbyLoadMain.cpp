// The lobby saturated by durable writes, as a process of its own so its TLS clients do not share the server's
// process and cores' accounting: lobby_load SERVER_FOLDER PORT KIND CLIENTS PREFIX, KIND "logins" or "spins".
// Prints "READY" once its clients are signed in; a line on its input starts the load, the next line (or the end
// of the input) stops it, and it prints "RESULT requests failures seconds p99_ms".
#include "bench/support/LobbyLoad.h"
#include "bench/support/ServerFolderConfig.h"

#include <atomic>
#include <future>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using tp::server::bench::LobbyLoad;
    if (argc != 6) {
        std::cerr << "usage: lobby_load SERVER_FOLDER PORT KIND CLIENTS PREFIX\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    auto config = tp::server::bench::ReadServerFolderConfig(folder);
    if (!config) return 1;
    const std::string kind = argv[3];
    if (kind != "logins" && kind != "spins") {
        std::cerr << "KIND is logins or spins\n";
        return 2;
    }
    const LobbyLoad::Target target{static_cast<std::uint16_t>(std::stoi(argv[2])), folder / "ca.crt", config->aesKey,
                                   config->aesIv};
    LobbyLoad load(target, kind == "logins" ? LobbyLoad::Kind::Logins : LobbyLoad::Kind::Spins, std::stoi(argv[4]),
                   argv[5]);
    std::string error;
    if (!load.Prepare(&error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << "READY" << std::endl;
    std::string line;
    if (!std::getline(std::cin, line)) return 0;
    std::atomic<bool> stop{false};
    auto run = std::async(std::launch::async, [&] { return load.Run(INT64_MAX, &stop); });
    std::getline(std::cin, line);
    stop = true;
    auto result = run.get();
    std::cout << "RESULT " << result.requests << " " << result.failures << " " << result.seconds << " "
              << result.Percentile(0.99) << std::endl;
    return 0;
}
