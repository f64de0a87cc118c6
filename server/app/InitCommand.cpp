/*
 * Sets up a server folder: certificates, server and client configuration, a support page and, on a
 * fresh install, stock pictures. Run works in dependency order, as the server certificate needs
 * the authority and the client configuration is derived from the loaded server configuration.
 * Files already there are kept, so it can be run again to fill gaps; the exception is the server
 * certificate pair, which is replaced along with its authority. The first failing step ends the
 * run, and what was written before it stays.
 */
#include "server/app/InitCommand.h"

#include <openssl/rand.h>
#include <toml++/toml.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "server/api/ServerConfig.h"
#include "server/app/CertificateMaker.h"

namespace tp::server {
namespace {

bool WriteSecretFile(const std::filesystem::path& path, const std::string& text, std::string* error) {
    // O_EXCL makes the call fail if the file exists, so a configuration with live secrets is never
    // overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The steps run in order and stop at the first failure. A short write counts as a failure too,
    // and fsync has to succeed before the file is reported as written.
    bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // Reached on failure as well, so the descriptor is closed in either case.
    if (fd >= 0) ::close(fd);
    if (!ok && error) *error = "cannot write " + path.string();
    return ok;
}

// The pictures of the game that the asset tool makes (stock profile pictures, the winning hands, the promotional
// and the login picture), for a server whose asset folder starts empty.
#ifndef TP_STOCK_PICTURES
#define TP_STOCK_PICTURES ""
#endif

// A folder that does not exist yet counts as empty, which is the normal case on a first run.
bool IsEmptyFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    return !std::filesystem::exists(folder, ec) || std::filesystem::is_empty(folder, ec);
}

// Copies the stock pictures into the asset folder; false (with the reason) when one cannot be copied.
bool CopyStockPictures(const std::filesystem::path& from, const std::filesystem::path& to, std::ostream& out,
                       std::string* error) {
    std::error_code ec;
    std::size_t count = 0;
    // Looks at the top level only; subfolders and files without the exact extension ".png" are
    // passed over.
    for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
        // skip_existing leaves a picture of the same name as it is and does not set an error for
        // it.
        std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                   std::filesystem::copy_options::skip_existing, ec);
        if (ec) {
            if (error) *error = "cannot copy " + entry.path().string() + ": " + ec.message();
            return false;
        }
        ++count;
    }
    out << "wrote " << count << " pictures into " << to.string() << "\n";
    return true;
}

// Builds the text of a new server.conf. Each call draws fresh secrets, so two calls never serve
// the same installation: the text must be written once and read back from then on.
std::string ServerConf(std::uint16_t port, const std::string& assetDir, bool stockPictures) {
    toml::table game{{"version", "1.0"}, {"start_chips", 50000000}, {"start_credits", 5}};
    // These addresses name files that CopyStockPictures will put in the asset folder, so they are
    // set only when that copy is going to happen.
    if (stockPictures) {
        const std::string assets = "https://127.0.0.1:" + std::to_string(port) + "/brisk-images/";
        game.insert("promotional_image_url", assets + "promotion.png");
        game.insert("pinky_url", assets + "login_picture.png");
    }
    // The first table port follows the API port: 8443 gives 8444. The queue limits are cast to a
    // signed 64-bit integer because that is TOML's integer type. The session limit of 7 * 86400 is
    // 604800 seconds, one week.
    toml::table conf{
        {"server", toml::table{{"bind_address", "127.0.0.1"},
                               {"api_port", port},
                               {"network_threads", 2},
                               {"database", "teenpatti.db"},
                               {"certificate", "server.crt"},
                               {"private_key", "server.key"},
                               {"asset_dir", assetDir},
                               {"public_url", "https://127.0.0.1"}}},
        {"security", toml::table{{"aes_key", InitCommand::RandomSecret(32)},
                                 {"aes_iv", InitCommand::RandomSecret(16)},
                                 {"session_idle_seconds", 7 * 86400}}},
        {"limits", toml::table{{"max_connections", 1024},
                               {"max_connections_per_address", 128},
                               {"requests_per_second", 50.0},
                               {"request_burst", 200.0},
                               {"request_timeout_seconds", 15},
                               {"idle_timeout_seconds", 60},
                               {"address_share_percent", HttpsServer::Options::DEFAULT_ADDRESS_SHARE_PERCENT},
                               {"pressure_percent", HttpsServer::Options::DEFAULT_PRESSURE_PERCENT},
                               {"pressure_grace_seconds", HttpsServer::Options::DEFAULT_PRESSURE_GRACE_SECONDS},
                               {"table_send_queue_bytes",
                                static_cast<std::int64_t>(SocketIoServerSettings::DEFAULT_MAX_OUTGOING_BYTES)},
                               {"table_event_queue_bytes",
                                static_cast<std::int64_t>(SocketIoServerSettings::DEFAULT_MAX_INBOX_BYTES)},
                               {"table_event_queue_total_bytes",
                                static_cast<std::int64_t>(SocketIoServerSettings::DEFAULT_MAX_INBOX_TOTAL_BYTES)},
                               {"trusted_proxies", toml::array{}}}},
        {"game", std::move(game)},
        {"bonus", toml::table{{"daily_interval_seconds", 14400}}},
        {"tables", toml::table{{"host", "127.0.0.1"}, {"first_port", port + 1}, {"ports", 1}}},
        {"store", toml::table{{"hmac_key", InitCommand::RandomSecret(48)}}},
        {"support", toml::table{{"mail", "support@localhost"}}},
    };
    // The explanation is written as text ahead of the table, since a toml::table holds values but
    // no comments.
    std::ostringstream out;
    out << "# teenpatti-server configuration; holds secrets, keep it private.\n"
           "# server.bind_address: an IP address, \"localhost\" (both 127.0.0.1 and ::1) or a list of these; the API\n"
           "# and the tables listen on each. public_url and tables.host are what clients are told to connect to.\n"
           "# limits: one address holds at most address_share_percent of max_connections; from pressure_percent of\n"
           "# it on, idle and slow connections make room for new ones. The table_*_queue_bytes bound what one table\n"
           "# connection may keep queued each way (see ServerConfig.h). trusted_proxies: the addresses of load\n"
           "# balancers that send a PROXY header (HAProxy: send-proxy-v2); the limits then count each client.\n"
        << conf << "\n";
    return out.str();
}

// The page About and Terms open, in the asset folder the server serves; a page of the operator's own stays.
bool WriteSupportPage(const ServerConfig& config, std::ostream& out, std::string* error) {
    // The page goes into the folder from the loaded configuration, which may lie outside the
    // server folder. That folder must already exist, because opening a file does not create it.
    const std::filesystem::path page = config.assetDir / "support.txt";
    if (std::filesystem::exists(page)) return true;
    std::ofstream file(page, std::ios::binary);
    file << "Teen Patti\n\n"
            "Terms and privacy: the game keeps your player id, name, chips and the device id it was played on, only to\n"
            "run your account. Chips have no money value and cannot be paid out.\n\n"
            "Support: write to "
         << config.supportMail << " and give your player id (Settings, ID).\n";
    // Failing to open the file and failing to write to it both leave the stream in a failed state,
    // so one test covers them.
    if (!file) {
        if (error) *error = "cannot write " + page.string();
        return false;
    }
    out << "wrote " << page.string() << "\n";
    return true;
}

// Builds the client's side from the loaded server configuration, so addresses, port and AES values
// agree with what the server uses. The result holds the AES key, which is why Run writes it with
// WriteSecretFile.
std::string ClientConf(const ServerConfig& config, const std::filesystem::path& caFile, bool stockPictures) {
    std::string base = config.publicUrl;
    // Kept as a string, both for the api_port entry and for joining into the addresses below.
    std::string port = std::to_string(config.apiPort);
    toml::table conf{
        {"base_url", base},
        {"api_port", port},
        {"asset_url", config.assetUrl},
        {"aes_key", config.aesKey},
        {"aes_iv", config.aesIv},
        {"ca_file", caFile.string()},
        {"probe_url", base + ":" + port + "/getVersion"},
        // The payment provider stand-in; its signing key stays in the server's configuration.
        {"payment_url", base + ":" + port + "/pay/"},
        // The desktop push stand-in runs only with an app id; a local one needs nothing more.
        {"push_app_id", "local-push"},
        // The settings' support mail and the page of About and Terms.
        {"support_mail", config.supportMail},
        {"privacy_url", config.supportPageUrl},
    };
    if (stockPictures) {
        // The winning hands the loading screen shows, from the stock pictures of the asset folder.
        for (int n = 1; n <= 5; ++n) {
            // Gives picture_url1 to picture_url5, pointing at hand_1.png to hand_5.png. The name
            // is appended without a separator, so assetUrl has to end in a slash.
            conf.insert("picture_url" + std::to_string(n), config.assetUrl + "hand_" + std::to_string(n) + ".png");
        }
    }
    std::ostringstream out;
    out << "# teenpatti client configuration for the local server; holds secrets, keep it private.\n"
        << conf << "\n";
    return out.str();
}

}  // namespace

// Returns exactly the asked number of letters and digits, or an empty string if the generator
// fails; a caller has to check for the latter.
std::string InitCommand::RandomSecret(std::size_t length) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // sizeof counts the closing zero byte, so one is taken off, leaving 62 characters.
    constexpr unsigned SIZE = sizeof ALPHABET - 1;
    std::string out;
    while (out.size() < length) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) return {};
        // 256 % 62 is 8, so bytes from 248 up are drawn again. Without this, 248 to 255 would wrap
        // onto the first eight letters and make them more frequent.
        if (byte >= 256 - 256 % SIZE) continue;  // keeps every character equally likely
        // Byte 63 gives index 1, the letter B.
        out += ALPHABET[byte % SIZE];
    }
    return out;
}

std::filesystem::path InitCommand::StockPictures() { return TP_STOCK_PICTURES; }

// The port and asset folder matter only while server.conf does not exist; afterwards the values in
// that file win.
bool InitCommand::Run(const std::filesystem::path& dirIn, std::optional<std::uint16_t> port, std::ostream& out,
                      std::string* error, const std::filesystem::path& assets, const std::filesystem::path& stock) {
    std::error_code ec;
    // A relative name, which keeps the default asset folder inside the server folder; a folder
    // given by the caller is stored as an absolute path instead.
    std::string assetDir = "brisk-images";
    if (!assets.empty()) {
        // Checked before anything is written, so a mistyped folder leaves nothing half made.
        auto folder = std::filesystem::weakly_canonical(std::filesystem::absolute(assets), ec);
        if (ec || !std::filesystem::is_directory(folder)) {
            if (error) *error = "the asset folder " + assets.string() + " does not exist";
            return false;
        }
        assetDir = folder.string();
    }
    std::filesystem::create_directories(dirIn, ec);
    if (ec) {
        if (error) *error = "cannot make " + dirIn.string() + ": " + ec.message();
        return false;
    }
    // canonical needs an existing path, so it comes after the folder is made. The absolute result
    // is also what puts a full ca_file path into client.conf.
    std::filesystem::path dir = std::filesystem::canonical(dirIn, ec);
    if (ec) {
        if (error) *error = "cannot open " + dirIn.string();
        return false;
    }
    auto present = [&](const char* name) { return std::filesystem::exists(dir / name); };
    auto wrote = [&](const char* name) { out << "wrote " << (dir / name).string() << "\n"; };

    // Key and certificate only work as a pair, so if either is missing both are made anew.
    if (!present("ca.key") || !present("ca.crt")) {
        if (!CertificateMaker::MakeAuthority(dir / "ca.key", dir / "ca.crt", error)) return false;
        wrote("ca.crt");
        // A new authority makes the old server certificate useless.
        std::filesystem::remove(dir / "server.crt", ec);
        std::filesystem::remove(dir / "server.key", ec);
    }
    // Also true right after a new authority was made, because the old pair has just been removed.
    if (!present("server.key") || !present("server.crt")) {
        if (!CertificateMaker::MakeServer(dir / "ca.key", dir / "ca.crt", dir / "server.key", dir / "server.crt",
                                          error))
            return false;
        wrote("server.crt");
    }
    // Has to be decided before server.conf is written, since its absence marks a first install.
    // The result then steers three later steps: the addresses in server.conf, those in client.conf
    // and the copying itself. If assetDir is absolute, the / operator drops dir and yields
    // assetDir alone.
    const bool stocked = !stock.empty() && std::filesystem::is_directory(stock, ec) && !present("server.conf") &&
                         IsEmptyFolder(dir / assetDir);
    if (!present("server.conf")) {
        std::string text = ServerConf(port.value_or(8443), assetDir, stocked);
        // RandomSecret gives an empty string when it fails, which shows up in the text as an empty
        // aes_key; the run then stops before the file is created.
        if (text.find("aes_key = ''") != std::string::npos || !WriteSecretFile(dir / "server.conf", text, error))
            return false;
        wrote("server.conf");
    }
    // Read back from disk even when just written, so a file edited by the operator and a new one
    // take the same path, and a broken one stops the run here.
    auto loaded = ServerConfig::Load(dir / "server.conf");
    if (!loaded.config) {
        if (error) *error = (dir / "server.conf").string() + ": " + loaded.error;
        return false;
    }
    // An existing client.conf stays as it is, so later edits to server.conf do not reach it;
    // deleting it makes the next run write a new one.
    if (!present("client.conf")) {
        if (!WriteSecretFile(dir / "client.conf", ClientConf(*loaded.config, dir / "ca.crt", stocked), error)) return false;
        wrote("client.conf");
    }
    // Comes before the support page and the pictures, which both need the folder. One that already
    // exists is no error.
    std::filesystem::create_directories(loaded.config->assetDir, ec);
    if (ec) {
        if (error) *error = "cannot make " + loaded.config->assetDir.string();
        return false;
    }
    if (!WriteSupportPage(*loaded.config, out, error)) return false;
    // The pictures come last. As server.conf exists by now, a run repeated after a failed copy no
    // longer counts as a first install and does not copy them.
    return !stocked || CopyStockPictures(stock, loaded.config->assetDir, out, error);
}

}  // namespace tp::server
