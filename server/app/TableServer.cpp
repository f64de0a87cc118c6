#include "server/app/TableServer.h"

#include <set>
#include <sstream>

#include "platform/engine/MainThreadQueue.h"
#include "server/api/ApiService.h"
#include "server/api/Clock.h"
#include "server/api/Logger.h"
#include "server/api/LogicLoop.h"
#include "server/api/PayloadCipher.h"
#include "server/api/SessionToken.h"
#include "server/app/ClusterTableRegistry.h"
#include "server/app/DatabaseBalanceStore.h"
#include "server/app/PostedTableDirectory.h"
#include "server/app/WriterTableRegistry.h"
#include "server/db/ClusterRegistry.h"
#include "server/db/SqlAccountStore.h"
#include "server/net/SocketIoServer.h"
#include "server/rules/ShuffledDeckSource.h"
#include "server/table/BotPool.h"
#include "server/table/LiveTableDirectory.h"
#include "server/table/QueuePump.h"
#include "server/table/SocketIoTableGateway.h"
#include "server/table/SteadyTimerService.h"
#include "server/table/TableManager.h"
#include "server/db/SecureRandom.h"

namespace tp::server {
namespace {

constexpr const char* BOT_NAMES[] = {"Aarav",  "Priya", "Rohan",     "Ananya", "Vikram", "Kavya",  "Arjun",
                                     "Isha",   "Karan", "Meera",     "Rahul",  "Sneha",  "Aditya", "Pooja",
                                     "Nikhil", "Riya",  "Siddharth", "Neha",   "Varun",  "Tanvi"};
// Network work is looked at this often; it bounds the extra delay of an event on its way to the tables.
constexpr std::chrono::microseconds PUMP_PERIOD{250};
constexpr int SLICES = SocketIoTableGateway::CHECK_SLICES;

std::optional<PlayerInfo> PlayerOf(const Account& account) {
    if (account.blocked) return std::nullopt;
    return PlayerInfo{account.playerId, account.name, account.tempname, account.profile,
                      account.kind == LoginKind::Google};
}

}  // namespace

struct TableServer::Impl {
    const ServerConfig& config;
    // The tables' own thread and database connection: a lobby busy with requests delays no turn.
    std::unique_ptr<LogicLoop> loop;
    LogicLoop& logic;
    std::unique_ptr<SqlAccountStore> reader;
    SqlAccountStore& store;
    const Clock& clock;
    Logger& log;
    PayloadCipher cipher;
    SessionToken sessions;
    // The periodic session check's own, used only inside writer jobs (one lane: one thread at a time).
    std::shared_ptr<SessionToken> writerSessions = std::make_shared<SessionToken>();
    std::unique_ptr<SteadyTimerService> steady;
    TimerService* timers = nullptr;
    std::unique_ptr<ShuffledDeckSource> shuffled;
    DeckSource* decks = nullptr;
    DatabaseBalanceStore balances;
    AccountWriter* writer = nullptr;
    std::unique_ptr<WriterTableRegistry> registry;  // with a writer
    // A table process of a cluster: registered in the shared directory, where the lobby reserves its seats.
    std::unique_ptr<ClusterRegistry> cluster;
    std::unique_ptr<ClusterTableRegistry> clusterTables;
    TableProcess process;
    bool beating = false;             // a heartbeat the writer has not answered
    std::set<std::string> toppingUp;  // bots whose top-up the writer has not answered
    std::vector<std::string> botIds;
    std::unique_ptr<BotPool> bots;
    std::unique_ptr<SocketIoTableGateway> gateway;
    std::unique_ptr<TableManager> manager;
    std::unique_ptr<LiveTableDirectory> directory;
    std::unique_ptr<PostedTableDirectory> lobby;  // the directory as the lobby's thread asks it
    MainThreadQueue inbox;
    // After the gateway and the inbox: the endpoint goes first, and its queued work holds them only weakly.
    std::unique_ptr<SocketIoServer> socket;
    std::unique_ptr<QueuePump> pump;
    std::uint16_t port = 0;
    bool maintenance = false;
    TimerId tick = 0;
    std::shared_ptr<int> life = std::make_shared<int>(0);  // the queued slices of a tick hold it weakly

    Impl(const ServerConfig& config, std::unique_ptr<SqlAccountStore> ownReader, const Clock& clock, Logger& log)
        : config(config),
          loop(std::make_unique<LogicLoop>()),
          logic(*loop),
          reader(std::move(ownReader)),
          store(*reader),
          clock(clock),
          log(log),
          cipher(config.aesKey, config.aesIv),
          balances(store, clock) {}

    std::optional<PlayerInfo> Account(const std::string& playerId) {
        auto account = store.FindByPlayerId(playerId);
        return account ? PlayerOf(*account) : std::nullopt;
    }

    bool SignedIn(const std::string& playerId, const std::string& token) {
        auto account = store.FindByPlayerId(playerId);
        if (!account || account->blocked) return false;
        const std::int64_t now = clock.NowSeconds();
        if (writer == nullptr)
            return sessions.Use(store, *account, token, now, config.sessionIdleSeconds) == SessionToken::Check::Good;
        if (sessions.Judge(account->sessionHash, account->sessionUsedAt, token, now, config.sessionIdleSeconds) !=
            SessionToken::Check::Good)
            return false;
        // The use only delays the session's expiry: the table need not wait for it to be written.
        if (now - account->sessionUsedAt >= SessionToken::TOUCH_SECONDS) {
            writer->Submit(
                logic, [playerId, now](SqlAccountStore& accounts) { return accounts.TouchSession(playerId, now); },
                [](AccountWriter::Outcome) {}, playerId);
        }
        return true;
    }

    // The once-a-tick check of a slice's sessions as a writer job: with the accounts in a database server each read
    // is a round trip, which the tables' thread must not wait for. A batch that fails ends nobody's session.
    void CheckSessions(SocketIoTableGateway::SessionList shown,
                       std::function<void(SocketIoTableGateway::SessionList)> done) {
        using List = SocketIoTableGateway::SessionList;
        writer->Run<List>(
            logic,
            [shown = std::move(shown), tokens = writerSessions, now = clock.NowSeconds(),
             idle = config.sessionIdleSeconds](SqlAccountStore& accounts) -> std::optional<List> {
                List ended;
                for (const auto& [playerId, token] : shown) {
                    auto account = accounts.FindByPlayerId(playerId);
                    if (!account || account->blocked ||
                        tokens->Judge(account->sessionHash, account->sessionUsedAt, token, now, idle) !=
                            SessionToken::Check::Good) {
                        ended.emplace_back(playerId, token);
                    } else if (now - account->sessionUsedAt >= SessionToken::TOUCH_SECONDS) {
                        accounts.TouchSession(playerId, now);
                    }
                }
                return ended;
            },
            [done = std::move(done)](std::optional<List> ended) {
                if (ended) done(std::move(*ended));
            },
            process.id);  // one lane for every check: `writerSessions` is used by one thread at a time
    }

    // A seat the cluster's lobby reserved here: its table opens under the lobby's id when it is not open yet.
    bool ReservedHere(const std::string& playerId, const std::string& tbid) {
        if (!cluster || tbid.empty()) return false;
        auto table = cluster->Reservation(store, playerId, tbid, process.id, clock.NowSeconds());
        if (!table) return false;
        TableConfig c = ConfigFor(table->type, table->bootAmount);
        c.privateTableCode = table->privateCode;
        manager->OpenNamed(table->tbid, std::move(c));
        return true;
    }

    // The heartbeat, and the take-over of processes whose heartbeat expired, once a tick.
    void Beat() {
        if (!cluster || beating) return;
        auto refunded = std::make_shared<std::int64_t>(0);
        auto work = [cluster = cluster.get(), process = process, now = clock.NowSeconds(),
                     refunded](SqlAccountStore& accounts) {
            // Gone after a stall past the expiry: another process refunded its games; it registers anew.
            if (!cluster->Heartbeat(accounts, process.id, now) && !cluster->Register(accounts, process, now))
                return false;
            *refunded = cluster->ClaimExpired(accounts, process.id, now);
            return *refunded >= 0 && cluster->DropUnclaimed(accounts, process.id, now);
        };
        auto done = [this, refunded](AccountWriter::Outcome) {
            beating = false;
            if (*refunded > 0)
                log.Write("tables: refunded " + std::to_string(*refunded) + " stake(s) of a lost table process");
        };
        if (writer == nullptr) {
            work(store);
            done(AccountWriter::Outcome::Durable);
            return;
        }
        beating = true;
        writer->Submit(logic, std::move(work), std::move(done), process.id);
    }

    TableConfig ConfigFor(const std::string& type, int64_t boot) const {
        TableConfig c = TableConfig::ForType(type, boot);
        c.maxTimer = config.turnSeconds;
        c.ssmaxTimer = config.sideShowSeconds;
        c.variationTimer = config.variationSeconds;
        c.timerGrace = config.timerGraceSeconds;
        c.startDelay = config.startDelaySeconds;
        c.nextGameDelay = config.nextGameDelaySeconds;
        c.botFillTo = config.botFillTo;
        c.botJoinDelay = config.botJoinSeconds;
        c.botMinDelay = config.botMinSeconds;
        c.botMaxDelay = config.botMaxSeconds;
        c.botsSteady = config.botsSteady;
        if (config.botCount == 0) c.botsEnabled = false;
        return c;
    }

    // The bot accounts live in the database under unguessable login ids, so nobody can sign in as one.
    bool LoadBots(std::string* error) {
        std::vector<PlayerInfo> infos;
        // Each table process of a cluster has bots of its own: one bot never sits at tables of two processes.
        const std::string key = cluster ? std::string(BOTS_KEY) + ":" + config.processId : std::string(BOTS_KEY);
        if (auto listed = store.Setting(key)) {
            std::istringstream in(*listed);
            for (std::string id; std::getline(in, id, ',');) {
                if (id.empty()) continue;
                auto account = store.FindByPlayerId(id);
                if (account) {
                    botIds.push_back(id);
                    infos.push_back(*PlayerOf(*account));
                }
            }
        }
        while (static_cast<int>(botIds.size()) < config.botCount) {
            auto external = SecureRandom::Hex(16);
            if (!external) {
                if (error) *error = "no random source for the bot accounts";
                return false;
            }
            const char* name = BOT_NAMES[botIds.size() % std::size(BOT_NAMES)];
            auto account = store.Create({LoginKind::Guest, "bot-" + *external, name, config.botChips, 0});
            if (!account) {
                if (error) *error = "cannot make the bot accounts";
                return false;
            }
            botIds.push_back(account->playerId);
            infos.push_back(*PlayerOf(*account));
        }
        std::string list;
        for (const auto& id : botIds)
            list += (list.empty() ? "" : ",") + id;
        if (!store.SetSetting(key, list)) {
            if (error) *error = "cannot record the bot accounts";
            return false;
        }
        infos.resize(std::min<std::size_t>(infos.size(), static_cast<std::size_t>(config.botCount)));
        bots = std::make_unique<BotPool>(std::move(infos));
        return true;
    }

    // Bots low on chips are topped up between games. With a writer the balances are read in its job, not here:
    // on a database server each read is a round trip, and there is one per bot every tick.
    void TopUpBots(std::size_t slice) {
        std::vector<std::string> free;
        for (std::size_t i = slice; i < botIds.size() && static_cast<int>(i) < config.botCount; i += SLICES) {
            const auto& id = botIds[i];
            if (manager->TableOf(id) != nullptr || toppingUp.count(id)) continue;  // never under a running game
            if (writer != nullptr) {
                free.push_back(id);
                continue;
            }
            auto balance = store.BalanceOf(id);
            if (balance && balance->chips < config.botChips / 2)
                store.Adjust(id, config.botChips - balance->chips, 0, "bot top-up", clock.NowSeconds());
        }
        if (free.empty()) return;
        // Once: the next tick may come before this one is durable.
        toppingUp.insert(free.begin(), free.end());
        writer->Submit(
            logic,
            [free, full = config.botChips, now = clock.NowSeconds()](SqlAccountStore& accounts) {
                for (const auto& id : free) {
                    auto balance = accounts.BalanceOf(id);
                    if (balance && balance->chips < full / 2) accounts.Adjust(id, full - balance->chips, 0, "bot top-up", now);
                }
                return true;
            },
            [this, free](AccountWriter::Outcome) {
                for (const auto& id : free) toppingUp.erase(id);
            },
            process.id);
    }

    void FollowMaintenance() {
        auto until = store.Setting(ApiService::MAINTENANCE_KEY);
        std::int64_t end = 0;
        if (until) {
            try {
                end = std::stoll(*until);
            } catch (...) {
                end = 0;
            }
        }
        const bool on = end > clock.NowSeconds();
        if (on == maintenance) return;
        maintenance = on;
        log.Write(on ? "tables: maintenance on" : "tables: maintenance off");
        manager->SetMaintenance(on);
    }

    // Every session and every bot is looked at once a tick, a slice at a time: each slice queues the next behind
    // the work that came meanwhile, so that no pass over all of them holds the tables up.
    void Tick() {
        tick = 0;
        CheckSlice(0, std::weak_ptr<int>(life));
        FollowMaintenance();
        directory->Refresh();
        Beat();
        tick = timers->After(TICK_SECONDS, [this] { Tick(); });
    }
    void CheckSlice(int slice, std::weak_ptr<int> alive) {
        gateway->EndSignedOut(slice);
        TopUpBots(static_cast<std::size_t>(slice));
        if (++slice == SLICES) return;
        logic.Post([this, slice, alive] {
            if (alive.lock()) CheckSlice(slice, alive);
        });
    }
};

TableServer::TableServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TableServer::~TableServer() {
    Stop();
    impl_->loop.reset();  // joins the tables' thread: what follows runs on this one
    if (impl_->tick != 0) impl_->timers->Cancel(impl_->tick);
    impl_->life.reset();  // slices still queued do nothing
    // The tables go before the services they were given.
    impl_->manager.reset();
}

std::unique_ptr<TableServer> TableServer::Create(const ServerConfig& config, const Clock& clock, Logger& log,
                                                 Options options, std::string* error) {
    auto reader = SqlAccountStore::Open(config.DatabaseLocation(), error);
    if (!reader) return nullptr;
    auto impl = std::make_unique<Impl>(config, std::move(reader), clock, log);
    Impl* self = impl.get();
    SqlAccountStore& store = impl->store;
    LogicLoop& logic = impl->logic;
    LogicLoop* loop = &logic;
    auto post = [loop](std::function<void()> task) { loop->Post(std::move(task)); };
    impl->writer = options.writer;
    if (options.writer != nullptr) {
        impl->balances.UseWriter(options.writer, post);
        impl->registry = std::make_unique<WriterTableRegistry>(*options.writer, logic, store);
    }

    if (config.role == ServerConfig::Role::Tables) {
        impl->cluster = std::make_unique<ClusterRegistry>(config.heartbeatExpirySeconds,
                                                          static_cast<std::int64_t>(config.reservationSeconds));
        impl->balances.SetOwner(config.processId);
    }
    // Stakes of games a restart cut short go back to their players before any table opens; in a cluster only this
    // process's own, as the others' games still run.
    if (impl->cluster) {
        const std::int64_t refunded = impl->cluster->RefundOwn(store, config.processId, clock.NowSeconds());
        if (refunded < 0) {
            if (error) *error = "tables: cannot give back the stakes of interrupted games";
            return nullptr;
        }
        if (refunded > 0) log.Write("tables: refunded " + std::to_string(refunded) + " stake(s) of interrupted games");
    } else if (auto open = impl->balances.OpenPots(); !open.empty()) {
        impl->balances.RefundOpenPots();
        log.Write("tables: refunded " + std::to_string(open.size()) + " stake(s) of interrupted games");
    }
    if (!impl->LoadBots(error)) return nullptr;

    if (options.timers == nullptr) impl->steady = std::make_unique<SteadyTimerService>(post);
    impl->timers = options.timers != nullptr ? options.timers : impl->steady.get();
    if (options.decks == nullptr) {
        impl->shuffled = config.deckSeed ? std::make_unique<ShuffledDeckSource>(*config.deckSeed)
                                         : std::make_unique<ShuffledDeckSource>();
    }
    impl->decks = options.decks != nullptr ? options.decks : impl->shuffled.get();

    auto accounts = [self](const std::string& id) { return self->Account(id); };
    SocketIoTableGateway::Services gateway;
    gateway.encrypt = [self](const std::string& plain) { return self->cipher.Encrypt(plain); };
    gateway.decrypt = [self](const std::string& text) { return self->cipher.Decrypt(text); };
    gateway.accounts = accounts;
    gateway.assigned = [self](const std::string& id, const std::string& tbid) {
        return self->directory->Assigned(id, tbid) || self->ReservedHere(id, tbid);
    };
    gateway.seated = [self](const std::string& id, const Table&) { self->directory->Seated(id); };
    gateway.signedIn = [self](const std::string& id, const std::string& token) { return self->SignedIn(id, token); };
    if (impl->writer != nullptr) {
        gateway.checkSessions = [self](SocketIoTableGateway::SessionList shown,
                                       std::function<void(SocketIoTableGateway::SessionList)> done) {
            self->CheckSessions(std::move(shown), std::move(done));
        };
    }
    gateway.signedOutTitle = SessionToken::REFUSAL_TITLE;
    gateway.signedOutBody = SessionToken::REFUSAL_BODY;
    impl->gateway = std::make_unique<SocketIoTableGateway>(std::move(gateway));
    impl->manager = std::make_unique<TableManager>(
        *impl->timers, *impl->gateway, impl->balances, *impl->decks, impl->bots.get(),
        [self](const std::string& type, int64_t boot) { return self->ConfigFor(type, boot); });
    impl->gateway->Attach(*impl->manager);
    TableRegistry* tableRegistry = impl->registry ? static_cast<TableRegistry*>(impl->registry.get()) : &store;
    if (impl->cluster) {
        impl->manager->SetIdPrefix(ClusterRegistry::TablePrefix(config.processId));
        if (options.writer == nullptr) {
            if (error) *error = "tables: a cluster's table process needs the account writer";
            return nullptr;
        }
        impl->clusterTables = std::make_unique<ClusterTableRegistry>(
            *options.writer, logic, store, *impl->cluster, *impl->manager, clock, config.processId, config.tableProto);
        tableRegistry = impl->clusterTables.get();
    }
    impl->directory =
        std::make_unique<LiveTableDirectory>(*impl->manager, *impl->timers, config.tableHost, config.tableProto,
                                             accounts, tableRegistry, config.reservationSeconds);

    SocketIoServerSettings settings;
    settings.certificateChainFile = config.certificate.string();
    settings.privateKeyFile = config.privateKey.string();
    settings.threads = static_cast<std::size_t>(std::max(1, config.networkThreads));
    settings.maxConnectionsPerAddress = static_cast<std::size_t>(std::max(1, config.maxConnectionsPerAddress));
    settings.maxOutgoingBytes = config.tableSendQueueBytes;
    settings.maxInboxBytes = config.tableEventQueueBytes;
    settings.maxInboxTotalBytes = config.tableEventQueueTotalBytes;
    impl->socket = std::make_unique<SocketIoServer>(impl->inbox, *impl->gateway, settings);
    // A free API port (tests) means a free table port too: the table port's default follows the API port.
    impl->port = impl->socket->Start(config.bindAddresses, config.apiPort == 0 ? 0 : config.firstTablePort);
    if (impl->port == 0) {
        if (error) *error = "table server: " + impl->socket->LastError();
        return nullptr;
    }
    impl->directory->SetPort(std::to_string(config.tablePublicPort != 0 ? config.tablePublicPort : impl->port));
    if (impl->cluster) {
        impl->process = {config.processId, config.tableHost,
                         std::to_string(config.tablePublicPort != 0 ? config.tablePublicPort : impl->port),
                         config.tableProto, config.tableCapacity};
        if (!impl->cluster->Register(store, impl->process, clock.NowSeconds())) {
            if (error) *error = "tables: cannot register in the database";
            return nullptr;
        }
    }
    Logger* logger = &log;
    impl->pump = std::make_unique<QueuePump>(impl->inbox, post, PUMP_PERIOD, [logger](std::exception_ptr) {
        logger->Write("tables: an event handler failed");
    });
    impl->FollowMaintenance();
    impl->tick = impl->timers->After(TICK_SECONDS, [self] { self->Tick(); });
    impl->lobby = std::make_unique<PostedTableDirectory>(*impl->directory, logic);
    log.Write("tables listening on " + config.ListenUrls("wss", impl->port));
    logic.RunInBackground("tp-tables");
    return std::unique_ptr<TableServer>(new TableServer(std::move(impl)));
}

std::uint16_t TableServer::Port() const {
    return impl_->port;
}
LiveTableDirectory& TableServer::Directory() {
    return *impl_->directory;
}
TableDirectory& TableServer::LobbyDirectory() {
    return *impl_->lobby;
}
LogicLoop& TableServer::Loop() {
    return impl_->logic;
}
TableManager& TableServer::Manager() {
    return *impl_->manager;
}

void TableServer::Stop() {
    if (impl_->lobby) impl_->lobby->Stop();
    if (impl_->socket) impl_->socket->Stop();
    if (impl_->pump) impl_->pump->Stop();
    if (impl_->steady) impl_->steady->Stop();
    impl_->logic.Stop();
}

}  // namespace tp::server
