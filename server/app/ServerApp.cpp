/*
 * Builds the server for its configured role, connects its parts and takes them down in order.
 * Create opens the database first, then either the table server or a posted view of the shared
 * directory, then the lobby's service, and the HTTPS listener last, when all that a request can
 * reach exists. Requests arrive on the listener's threads and are posted to the logic loop, where
 * the payment provider or the API service handles them.
 */
#include "server/app/ServerApp.h"

#include "server/api/ApiService.h"
#include "server/api/AssetFolder.h"
#include "server/api/Clock.h"
#include "server/api/HttpsServer.h"
#include "server/api/Logger.h"
#include "server/api/LogicLoop.h"
#include "server/api/PaymentProvider.h"
#include "server/api/SimulatedStore.h"
#include "server/app/DatabaseTableDirectory.h"
#include "server/app/OpenFilesLimit.h"
#include "server/app/PostedTableDirectory.h"
#include "server/app/TableServer.h"
#include "server/db/AccountWriter.h"
#include "server/db/SqlAccountStore.h"
#include "server/table/LiveTableDirectory.h"

namespace tp::server {

// Members are destroyed in reverse order, so each stands after the ones it is handed: api goes
// before store and assets, https before api. The struct stays at one heap address while its
// ownership moves into ServerApp, which keeps the pointers and references between its parts valid.
struct ServerApp::Impl {
    ServerConfig config;
    StderrLogger stderrLog;
    // Not owned: it points at stderrLog or at the caller's logger, which must then outlive the
    // server. The clock below follows the same rule.
    Logger* log = nullptr;
    SystemClock systemClock;
    const Clock* clock = nullptr;
    std::unique_ptr<SqlAccountStore> store;
    std::unique_ptr<AccountWriter> writer;
    std::unique_ptr<SimulatedStore> receipts;
    std::unique_ptr<PaymentProvider> provider;
    std::unique_ptr<TableServer> tables;  // unless an API process
    // An API process of a cluster asks the shared directory in the database, on a thread of its own.
    std::unique_ptr<SqlAccountStore> directoryStore;
    std::unique_ptr<DatabaseTableDirectory> sharedDirectory;
    std::unique_ptr<LogicLoop> directoryLoop;
    std::unique_ptr<PostedTableDirectory> lobbyDirectory;
    std::unique_ptr<AssetFolder> assets;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<HttpsServer> https;
    // Last, so it goes first: its queued work holds sessions of the listener and calls into the service.
    LogicLoop logic;

    // Also runs for a half-built server when Create returns early, hence the null checks, and
    // again after Stop or a signal, so the parts must accept a second Stop.
    ~Impl() {
        // Network threads first, so nothing posts to a loop that is going away; then the logic thread.
        if (https) https->Stop();
        if (tables) tables->Stop();
        // The logic thread may still be asking. With the flag set, new questions get an empty
        // answer at once and none is posted to the loop destroyed next.
        if (lobbyDirectory) lobbyDirectory->Stop();
        directoryLoop.reset();
        // The writer stops after the tables, because they were handed it and may use it until they
        // end.
        if (writer) writer->Stop();
        logic.Stop();
    }
};

ServerApp::ServerApp(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here and not in the header because unique_ptr can only delete Impl where the type is
// complete.
ServerApp::~ServerApp() = default;

std::unique_ptr<ServerApp> ServerApp::Create(const ServerConfig& config, Options options, std::string* error) {
    // Before anything opens: every connection of the lobby and the tables takes one of these files.
    const auto files = OpenFilesLimit::RaiseToHard();
    auto impl = std::make_unique<Impl>();
    // The parts below are given this copy, so the caller's configuration need not outlive Create.
    impl->config = config;
    impl->log = options.log ? options.log : &impl->stderrLog;
    impl->clock = options.clock ? options.clock : &impl->systemClock;
    impl->store = SqlAccountStore::Open(config.DatabaseLocation(), error);
    if (!impl->store) return nullptr;
    impl->writer = AccountWriter::Open(config.DatabaseLocation(), error);
    if (!impl->writer) return nullptr;
    impl->receipts = std::make_unique<SimulatedStore>(config.storeKey);
    impl->provider = std::make_unique<PaymentProvider>(impl->config, *impl->receipts);
    TableDirectory* lobby = nullptr;
    // Every role but Api runs the tables in this process, and the lobby asks them through the
    // table server's own directory.
    if (config.role != ServerConfig::Role::Api) {
        impl->tables = TableServer::Create(impl->config, *impl->clock, *impl->log,
                                           {options.tableTimers, options.tableDecks, impl->writer.get()}, error);
        if (!impl->tables) return nullptr;
        lobby = &impl->tables->LobbyDirectory();
    } else {
        impl->directoryStore = SqlAccountStore::Open(config.DatabaseLocation(), error);
        if (!impl->directoryStore) return nullptr;
        impl->sharedDirectory = std::make_unique<DatabaseTableDirectory>(
            *impl->directoryStore, *impl->clock, *impl->log, config.heartbeatExpirySeconds,
            static_cast<std::int64_t>(config.reservationSeconds));
        impl->directoryLoop = std::make_unique<LogicLoop>();
        // Started before the lobby can ask, since a blocking question waits for this thread to
        // answer.
        impl->directoryLoop->RunInBackground();
        impl->lobbyDirectory = std::make_unique<PostedTableDirectory>(*impl->sharedDirectory, *impl->directoryLoop);
        lobby = impl->lobbyDirectory.get();
    }
    // Operator commands (maintenance, blocks, sign-outs) reach every process of a cluster by polling the shared
    // database: the lobby reads the setting and the account at each request, the tables once a tick.
    if (config.role == ServerConfig::Role::Tables) {
        // A table process ends here with api and https null, which is why Port answers 0 for it
        // and the stop paths check https.
        impl->log->Write("table process " + config.processId + " on " + config.DatabaseShown());
        return std::unique_ptr<ServerApp>(new ServerApp(std::move(impl)));
    }
    impl->assets = std::make_unique<AssetFolder>(config.assetDir);
    impl->api = std::make_unique<ApiService>(
        impl->config, ApiService::Services{*impl->store, *lobby, *impl->clock, *impl->receipts, impl->assets.get(),
                                           impl->log, impl->writer.get(), &impl->logic});

    HttpsServer::Options http;
    http.bindAddresses = config.bindAddresses;
    http.port = config.apiPort;
    http.certificate = config.certificate;
    http.privateKey = config.privateKey;
    http.threads = config.networkThreads;
    http.maxConnections = config.maxConnections;
    http.maxConnectionsPerAddress = config.maxConnectionsPerAddress;
    http.addressSharePercent = config.addressSharePercent;
    http.pressurePercent = config.pressurePercent;
    http.pressureGraceSeconds = config.pressureGraceSeconds;
    http.trustedProxies = config.trustedProxies;
    http.requestsPerSecond = config.requestsPerSecond;
    http.requestBurst = config.requestBurst;
    http.requestTimeoutSeconds = config.requestTimeoutSeconds;
    http.idleTimeoutSeconds = config.idleTimeoutSeconds;
    http.maxTargetBytes = config.maxQueryBytes;
    http.maxBodyBytes = config.maxBodyBytes;
    ApiService* api = impl->api.get();
    const PaymentProvider* provider = impl->provider.get();
    LogicLoop* logic = &impl->logic;
    // The handler keeps raw pointers into Impl. They hold because the destructor stops the
    // listener and the logic loop before any member is destroyed.
    impl->https = HttpsServer::Start(
        http,
        [api, provider, logic](HttpRequest request, HttpsServer::Reply reply) {
            // The request and the reply move into the posted work, as the network thread's call
            // returns before they are used.
            logic->Post([api, provider, request = std::move(request), reply = std::move(reply)] {
                // Payment targets are picked out first; all other requests go to the API service,
                // which takes the reply along and may answer later.
                if (PaymentProvider::Owns(request.target)) return reply(provider->Handle(request));
                api->Handle(request, std::move(reply));
            });
        },
        impl->log, error);
    if (!impl->https) return nullptr;
    // The room shown is the soft limit less the server's own 64 files: a soft limit of 1024 gives
    // 960 connections.
    impl->log->Write("listening on " + config.ListenUrls("https", impl->https->Port()) +
                     (files ? " (open files " + std::to_string(files->soft) + ": room for " +
                                  std::to_string(OpenFilesLimit::Connections(files->soft)) + " connections)"
                            : " (open files: limit unknown)"));
    return std::unique_ptr<ServerApp>(new ServerApp(std::move(impl)));
}

std::uint16_t ServerApp::Port() const {
    return impl_->https ? impl_->https->Port() : 0;
}
std::uint16_t ServerApp::TablePort() const {
    return impl_->tables ? impl_->tables->Port() : 0;
}

void ServerApp::Run() {
    Impl* impl = impl_.get();
    // Stopping the logic loop lets Run return. The writer is not stopped here; that is left to the
    // destructor, or to Stop.
    impl->logic.StopOnSignals([impl] {
        impl->log->Write("stopping");
        if (impl->https) impl->https->Stop();
        if (impl->tables) impl->tables->Stop();
        impl->logic.Stop();
    });
    impl->logic.Run();
}

// Installs no signal handler, so the caller ends the server with Stop or by destroying it.
void ServerApp::RunInBackground() {
    impl_->logic.RunInBackground();
}

void ServerApp::Stop() {
    if (impl_->https) impl_->https->Stop();
    if (impl_->tables) impl_->tables->Stop();
    // Needs no null check, unlike the listener and the tables: Create never returns a server
    // without a writer.
    impl_->writer->Stop();
    impl_->logic.Stop();
}

LogicLoop& ServerApp::Logic() {
    return impl_->logic;
}
// Must not be called with Role::Api, where tables is null; the same holds for TableSide.
LiveTableDirectory& ServerApp::Tables() {
    return impl_->tables->Directory();
}
TableServer& ServerApp::TableSide() {
    return *impl_->tables;
}
SqlAccountStore& ServerApp::Accounts() {
    return *impl_->store;
}

}  // namespace tp::server
