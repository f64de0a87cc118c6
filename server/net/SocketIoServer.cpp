#include "server/net/SocketIoServer.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/net/SocketIoPacket.h"
#include "server/net/OutgoingFrame.h"
#include "server/net/SocketIoHandler.h"
#include "server/net/SocketIoRooms.h"
#include "server/net/SocketIoSession.h"
#include "server/net/SocketIoTransport.h"
#include "server/net/WebSocketCodec.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tp::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Frame = std::shared_ptr<const OutgoingFrame>;
// Each network thread runs its own io_context, so a connection's handlers never run concurrently (no strand) and
// the executor type is concrete rather than type-erased.
using Executor = asio::io_context::executor_type;
using Socket = tcp::socket::rebind_executor<Executor>::other;
using TcpStream = beast::basic_stream<tcp, Executor, beast::unlimited_rate_policy>;
using Timer = asio::basic_waitable_timer<Clock, asio::wait_traits<Clock>, Executor>;

constexpr std::size_t MAX_REQUEST_HEADER = 8192;
// One TLS record's worth of plaintext per read; a burst of small frames arrives many to a read.
constexpr std::size_t READ_CHUNK = 16384;
constexpr char NETWORK_THREAD_NAME[] = "tp-socketio";
// Queued frames are copied into one buffer of about this size and written with one TLS write, so a burst pays
// for an SSL_write and a send per full record (16 KB) rather than per frame.
constexpr std::size_t COALESCE_BYTES = 4 * 16384;
// Idle write buffers a network thread keeps for reuse (4 MB at most).
constexpr std::size_t MAX_SPARE_BUFFERS = 64;
// Events one main-thread task hands to the handler before the connection's next task queues up behind the
// others, so a connection with a long backlog takes turns with the rest instead of holding the thread. A turn
// also ends once it has handed out this many bytes: large events cost the thread more each.
constexpr std::size_t DELIVERY_TURN = 32;
constexpr std::size_t DELIVERY_TURN_BYTES = 16 * 1024;

std::string RandomId() {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    unsigned char bytes[15];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Without the system's random source an id could be guessed; refuse to make one.
        return {};
    }
    std::string id;
    for (std::size_t i = 0; i < sizeof bytes; i += 3) {
        unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) id += ALPHABET[(value >> shift) & 63];
    }
    return id;
}

// The upgrade must name our path, Engine.IO 4 and the websocket transport, and no polling session.
bool IsEngineIoTarget(std::string_view target) {
    auto query = target.find('?');
    if (query == std::string_view::npos || target.substr(0, query) != "/socket.io/") return false;
    bool eio = false;
    bool transport = false;
    auto params = target.substr(query + 1);
    while (!params.empty()) {
        auto amp = params.find('&');
        auto param = params.substr(0, amp);
        params = amp == std::string_view::npos ? std::string_view{} : params.substr(amp + 1);
        auto eq = param.find('=');
        auto key = param.substr(0, eq);
        auto value = eq == std::string_view::npos ? std::string_view{} : param.substr(eq + 1);
        if (key == "EIO") {
            if (value != "4") return false;
            eio = true;
        } else if (key == "transport") {
            if (value != "websocket") return false;
            transport = true;
        } else if (key == "sid") {
            return false;
        }
    }
    return eio && transport;
}

// Main-thread state: the handler and the rooms. Queued work holds it weakly and does nothing once the server is gone.
struct Core {
    explicit Core(SocketIoHandler& handler) : handler(handler) {}
    SocketIoHandler& handler;
    SocketIoRooms rooms;
};

class Connection;

// Connections given frames by other threads, waiting for their network thread. The first of a burst posts one
// task that hands each its frames, so a broadcast wakes a network thread once rather than once per receiver.
struct Outbox {
    explicit Outbox(Executor executor) : executor(std::move(executor)) {}

    void Add(std::shared_ptr<Connection> connection);
    void Flush();  // network thread
    // Lets go of the connections still waiting, once no network thread runs.
    void Clear();

    Executor executor;
    std::mutex mutex;  // guards ready and scheduled
    std::vector<std::shared_ptr<Connection>> ready;
    bool scheduled = false;
    std::vector<std::shared_ptr<Connection>> flushing;  // network thread: ready as last taken, kept for its capacity
    // Network thread: write buffers of connections gone idle, for the next to coalesce, so a burst to many
    // receivers does not allocate (and fault in) a fresh buffer for each.
    std::vector<std::string> spareBuffers;
};

// What a connection hands to the main thread, kept in order. The network thread gathers what one read brings and
// hands it over with one lock, and one queued task delivers everything gathered so far, so a burst of events costs
// one main-thread task rather than one each. The network thread only checks an event; its JSON is parsed on the
// main thread, which owns the tree from birth to death (no cross-thread frees), and the raw texts of a burst share
// one buffer whose capacity goes back and forth between the threads.
struct InboxBatch {
    struct Item {
        enum class Kind { Connect, Event, Disconnect } kind;
        std::size_t begin = 0;  // the event's name, then its payload JSON (empty for an event without one), in text
        std::size_t nameSize = 0;
        std::size_t payloadSize = 0;
    };

    // What an item holds in memory, for the limits of the inbox.
    static std::size_t Bytes(const Item& item) { return sizeof(Item) + item.nameSize + item.payloadSize; }

    void Add(Item::Kind kind, std::string_view name = {}, std::string_view payload = {}) {
        items.push_back({kind, text.size(), name.size(), payload.size()});
        text.append(name);
        text.append(payload);
        bytes += Bytes(items.back());
    }

    // Moves everything of other to the end of this batch and leaves other empty.
    void Take(InboxBatch& other) {
        if (items.empty()) {
            items.swap(other.items);
            text.swap(other.text);
        } else {
            for (auto item : other.items) {
                item.begin += text.size();
                items.push_back(item);
            }
            text.append(other.text);
        }
        bytes += other.bytes;
        other.Clear();
    }

    void Clear() {
        items.clear();
        text.clear();
        bytes = 0;
    }

    std::vector<Item> items;
    std::string text;
    std::size_t bytes = 0;
};

// A connection's events on their way to the main thread. The network thread adds to batch; the main thread takes
// it whole into delivering and hands out a turn of events per task, and lets the connection read again once its
// backlog has shrunk.
struct Inbox {
    std::mutex mutex;  // guards batch, bytes, scheduled and paused
    InboxBatch batch;
    std::size_t bytes = 0;  // read and not yet handled, delivering included
    bool scheduled = false;
    bool paused = false;  // the connection stopped reading until it is resumed
    std::weak_ptr<Connection> connection;

    InboxBatch delivering;  // main thread only
    std::size_t next = 0;   // the first item of delivering not yet handed out
};

// What every connection shares with the server; it outlives the io_context that runs the connections.
struct Shared {
    Shared(MainThreadQueue& queue, SocketIoServerSettings settings) : queue(queue), settings(std::move(settings)) {}

    bool AcquireAddress(const std::string& address) {
        std::lock_guard lock(mutex);
        auto& count = perAddress[address];
        if (count >= settings.maxConnectionsPerAddress) {
            if (count == 0) perAddress.erase(address);
            return false;
        }
        ++count;
        return true;
    }

    void ReleaseAddress(const std::string& address) {
        std::lock_guard lock(mutex);
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    }

    MainThreadQueue& queue;
    SocketIoServerSettings settings;
    ssl::context tls{ssl::context::tls_server};
    std::weak_ptr<Core> core;
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> inboxBytes{0};  // over every inbox, as Inbox::bytes

    std::mutex mutex;  // guards the two maps below
    std::unordered_map<std::string, std::size_t> perAddress;
    std::unordered_map<const Connection*, std::weak_ptr<Connection>> live;
    std::vector<std::unique_ptr<Outbox>> outboxes;  // one per network thread, set before the first connection
};

class Connection : public SocketIoTransport, public std::enable_shared_from_this<Connection> {
public:
    Connection(Socket&& socket, std::shared_ptr<Shared> shared, Outbox& outbox, std::string address)
        : shared_(std::move(shared)),
          outbox_(outbox),
          address_(std::move(address)),
          ws_(TcpStream(std::move(socket)), shared_->tls),
          heartbeat_(ws_.get_executor()),
          connectTimer_(ws_.get_executor()),
          closeTimer_(ws_.get_executor()),
          codec_(shared_->settings.maxPayload) {
        ++shared_->connections;
    }

    ~Connection() override {
        PostDisconnect();
        {
            std::lock_guard lock(shared_->mutex);
            shared_->live.erase(this);
        }
        shared_->ReleaseAddress(address_);
        --shared_->connections;
    }

    void Run() {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->live[this] = weak_from_this();
        }
        inbox_->connection = weak_from_this();
        beast::get_lowest_layer(ws_).expires_after(shared_->settings.handshakeTimeout);
        Tls().async_handshake(ssl::stream_base::server,
            [self = shared_from_this()](boost::system::error_code ec) { self->OnTls(ec); });
    }

    // Frames from other threads wait in sent_ and reach the network thread through its outbox, so a broadcast
    // costs each receiver a lock and an append rather than a task of its own.
    void Send(Frame frame) override {
        if (!Reserve(frame->Wire().size())) return;
        {
            std::lock_guard lock(sentMutex_);
            sent_.push_back(std::move(frame));
            if (sendScheduled_) return;
            sendScheduled_ = true;
        }
        outbox_.Add(shared_from_this());
    }

    // Network thread: the frames other threads have sent since the last call go into the write queue.
    void TakeSent() {
        {
            std::lock_guard lock(sentMutex_);
            taken_.swap(sent_);
            sendScheduled_ = false;
        }
        for (auto& frame : taken_) {
            if (Open()) {
                writes_.push_back(std::move(frame));
            } else {
                unsentBytes_ -= frame->Wire().size();
            }
        }
        taken_.clear();
        if (!writing_) WriteNext();
    }

    void Close() override {
        asio::post(ws_.get_executor(), [self = shared_from_this()] { self->CloseGracefully(); });
    }

    void Terminate() {
        asio::post(ws_.get_executor(), [self = shared_from_this()] { self->End(); });
    }

    // The main thread has caught up with this connection's events: read on if reading had stopped for them.
    void Resume() {
        asio::post(ws_.get_executor(), [self = shared_from_this()] {
            if (!self->readPaused_ || self->phase_ == Phase::Ended) return;
            self->readPaused_ = false;
            self->Read();
        });
    }

private:
    enum class Phase { Handshake, AwaitConnect, Connected, Closing, Ended };

    // Beast answers the upgrade; after it the frames are ours, read and written straight on the TLS stream.
    beast::ssl_stream<TcpStream>& Tls() { return ws_.next_layer(); }

    bool Open() const { return phase_ == Phase::AwaitConnect || phase_ == Phase::Connected; }

    void OnTls(boost::system::error_code ec) {
        if (ec) return End();
        parser_.emplace();
        parser_->header_limit(MAX_REQUEST_HEADER);
        parser_->body_limit(0);
        http::async_read(Tls(), buffer_, *parser_,
            [self = shared_from_this()](boost::system::error_code ec2, std::size_t) { self->OnRequest(ec2); });
    }

    void OnRequest(boost::system::error_code ec) {
        if (ec) return End();
        auto& request = parser_->get();
        auto target = request.target();
        if (!websocket::is_upgrade(request) || !IsEngineIoTarget(std::string_view(target.data(), target.size()))) {
            return Reject(request.version());
        }
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = shared_->settings.handshakeTimeout;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        ws_.async_accept(request, [self = shared_from_this()](boost::system::error_code ec2) { self->OnAccepted(ec2); });
    }

    void Reject(unsigned version) {
        auto response = std::make_shared<http::response<http::string_body>>(http::status::bad_request, version);
        response->set(http::field::content_type, "text/plain");
        response->keep_alive(false);
        response->body() = "Bad Request";
        response->prepare_payload();
        http::async_write(Tls(), *response,
            [self = shared_from_this(), response](boost::system::error_code, std::size_t) {
                self->Tls().async_shutdown([self](boost::system::error_code) { self->End(); });
            });
    }

    void OnAccepted(boost::system::error_code ec) {
        if (ec) return End();
        auto sid = RandomId();
        if (sid.empty()) return End();
        const auto& settings = shared_->settings;
        phase_ = Phase::AwaitConnect;
        Queue(OutgoingFrame::Text(
            "0{\"sid\":\"" + sid + "\",\"upgrades\":[],\"pingInterval\":" + std::to_string(settings.pingInterval.count()) +
            ",\"pingTimeout\":" + std::to_string(settings.pingTimeout.count()) +
            ",\"maxPayload\":" + std::to_string(settings.maxPayload) + "}"));
        SchedulePing();
        connectTimer_.expires_after(settings.connectTimeout);
        connectTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec2) {
            if (!ec2 && self->phase_ == Phase::AwaitConnect) self->End();
        });
        windowStart_ = Clock::now();
        // Whatever came right behind the upgrade request is already the first frames.
        auto early = buffer_.cdata();
        auto space = codec_.Prepare(early.size());
        std::memcpy(space.data(), early.data(), early.size());
        codec_.Commit(early.size());
        buffer_ = beast::flat_buffer();
        parser_.reset();
        OnRead({}, 0);
    }

    void Read() {
        auto space = codec_.Prepare(READ_CHUNK);
        Tls().async_read_some(asio::buffer(space.data(), space.size()),
            [self = shared_from_this()](boost::system::error_code ec, std::size_t bytes) { self->OnRead(ec, bytes); });
    }

    // Takes every whole frame of what arrived, hands the main thread what they brought at once, and reads on
    // unless the main thread is too far behind with this connection's events.
    void OnRead(boost::system::error_code ec, std::size_t bytes) {
        if (ec) return End();
        if (phase_ == Phase::Ended) return;
        readTime_ = Clock::now();
        codec_.Commit(bytes);
        bool more = TakeFrames();
        bool room = Flush();
        if (!more || phase_ == Phase::Ended) return;
        if (room) {
            Read();
        } else {
            readPaused_ = true;
        }
    }

    // False once nothing more is to be read: the stream broke, or the peer's close frame came.
    bool TakeFrames() {
        for (;;) {
            auto frame = codec_.Next();
            switch (frame.kind) {
                case WebSocketCodec::Kind::NeedMore:
                    return true;
                case WebSocketCodec::Kind::Error:
                    Fail(frame.code);
                    return false;
                case WebSocketCodec::Kind::Close:
                    OnPeerClose(frame.code);
                    return false;
                case WebSocketCodec::Kind::Pong:
                    break;
                case WebSocketCodec::Kind::Ping:
                    if (Admit()) {
                        auto pong = OutgoingFrame::Make(WebSocketCodec::PONG, frame.data);
                        if (Reserve(pong->Wire().size())) Push(std::move(pong));
                    }
                    break;
                case WebSocketCodec::Kind::Binary:
                    if (Open()) Violation();
                    break;
                case WebSocketCodec::Kind::Text:
                    if (Admit()) Handle(frame.data);
                    break;
            }
            if (phase_ == Phase::Ended) return false;
        }
    }

    // Whether a frame from the peer is to be handled: not once closing (frames still in flight are read past), and
    // not beyond the flood limit, which closes the link.
    bool Admit() {
        if (!Open()) return false;
        if (CountFrame()) return true;
        Violation();
        return false;
    }

    // Frames of one read share its time: close enough for a window of a second, and no clock read per frame.
    bool CountFrame() {
        if (readTime_ - windowStart_ >= shared_->settings.frameWindow) {
            windowStart_ = readTime_;
            framesInWindow_ = 0;
        }
        return ++framesInWindow_ <= shared_->settings.maxFramesPerWindow;
    }

    void Handle(std::string_view frame) {
        if (frame == "3") return OnPong();
        if (phase_ == Phase::AwaitConnect) {
            if (frame != "40" && !IsConnectWithAuth(frame)) return Violation();
            return Accept();
        }
        if (frame == "6") return;
        if (frame == "41" || frame == "1") return CloseGracefully();
        std::string_view payload;
        auto name = SocketIoPacket::DecodeEventName(frame, &payload);
        if (!name) return Violation();
        outgoing_.Add(InboxBatch::Item::Kind::Event, *name, payload);
    }

    static bool IsConnectWithAuth(std::string_view frame) {
        if (frame.substr(0, 3) != "40{") return false;
        auto auth = nlohmann::json::parse(frame.begin() + 2, frame.end(), nullptr, false);
        return auth.is_object();
    }

    void Accept() {
        auto sid = RandomId();
        if (sid.empty()) return End();
        phase_ = Phase::Connected;
        connectTimer_.cancel();
        session_ = std::make_shared<SocketIoSession>(sid, address_, weak_from_this());
        Queue(OutgoingFrame::Text("40{\"sid\":\"" + sid + "\"}"));
        outgoing_.Add(InboxBatch::Item::Kind::Connect);
    }

    void PostDisconnect() {
        if (!session_ || disconnectPosted_) return;
        disconnectPosted_ = true;
        outgoing_.Add(InboxBatch::Item::Kind::Disconnect);
        Flush();
    }

    // Hands what this connection gathered to its inbox, and queues the delivery unless one is already waiting.
    // False when this connection's backlog, or everyone's, is past its limit: reading stops until Resume.
    bool Flush() {
        if (outgoing_.items.empty()) return true;
        const auto& settings = shared_->settings;
        const std::size_t added = outgoing_.bytes;
        bool room = true;
        {
            std::lock_guard lock(inbox_->mutex);
            inbox_->batch.Take(outgoing_);
            inbox_->bytes += added;
            const std::size_t total = shared_->inboxBytes += added;
            if (inbox_->bytes > settings.maxInboxBytes || total > settings.maxInboxTotalBytes) {
                inbox_->paused = true;
                room = false;
            }
            if (inbox_->scheduled) return room;
            inbox_->scheduled = true;
        }
        PostDelivery(shared_, session_, inbox_);
        return room;
    }

    static void PostDelivery(std::shared_ptr<Shared> shared, std::shared_ptr<SocketIoSession> session,
                             std::shared_ptr<Inbox> inbox) {
        auto& queue = shared->queue;
        queue.Post([shared = std::move(shared), session = std::move(session), inbox = std::move(inbox)] {
            try {
                DeliverTurn(shared, session, *inbox);
            } catch (...) {
                // The queue reports the failure; the connection's later events still come.
                SettleTurn(shared, session, inbox);
                throw;
            }
            SettleTurn(shared, session, inbox);
        });
    }

    // One turn of a connection's events on the main thread; what is left waits behind the other connections.
    static void DeliverTurn(const std::shared_ptr<Shared>& shared, const std::shared_ptr<SocketIoSession>& session,
                            Inbox& inbox) {
        auto& delivering = inbox.delivering;
        if (inbox.next == delivering.items.size()) {
            inbox.next = 0;
            delivering.Clear();
            if (delivering.text.capacity() > shared->settings.maxInboxBytes) {
                // A burst past the limit grew the buffers; give them back rather than keep them per connection.
                delivering = InboxBatch();
            }
            std::lock_guard lock(inbox.mutex);
            delivering.Take(inbox.batch);
        }
        auto core = shared->core.lock();
        const std::size_t end = std::min(delivering.items.size(), inbox.next + DELIVERY_TURN);
        std::size_t bytes = 0;
        std::string name;
        while (inbox.next < end && bytes < DELIVERY_TURN_BYTES) {
            const auto& item = delivering.items[inbox.next++];
            bytes += InboxBatch::Bytes(item);
            if (core) DeliverItem(*core, session, delivering.text, item, name);
        }
    }

    // Counts the turn's events off the limits, queues the next turn when more wait, and lets the connection read
    // again once its backlog is down to half its limit (or empty while everyone's is still past the total).
    static void SettleTurn(const std::shared_ptr<Shared>& shared, const std::shared_ptr<SocketIoSession>& session,
                           const std::shared_ptr<Inbox>& inbox) {
        const auto& settings = shared->settings;
        std::size_t pending = 0;
        for (std::size_t i = inbox->next; i < inbox->delivering.items.size(); ++i) {
            pending += InboxBatch::Bytes(inbox->delivering.items[i]);
        }
        bool again = false;
        bool resume = false;
        {
            std::lock_guard lock(inbox->mutex);
            const std::size_t handled = inbox->bytes - inbox->batch.bytes - pending;
            inbox->bytes -= handled;
            const std::size_t total = shared->inboxBytes -= handled;
            again = pending > 0 || !inbox->batch.items.empty();
            inbox->scheduled = again;
            if (inbox->paused && inbox->bytes <= settings.maxInboxBytes / 2 &&
                (total <= settings.maxInboxTotalBytes || inbox->bytes == 0)) {
                inbox->paused = false;
                resume = true;
            }
        }
        if (again) PostDelivery(shared, session, inbox);
        if (resume) {
            if (auto connection = inbox->connection.lock()) connection->Resume();
        }
    }

    static void DeliverItem(Core& core, const std::shared_ptr<SocketIoSession>& session, std::string_view text,
                            const InboxBatch::Item& item, std::string& name) {
        switch (item.kind) {
            case InboxBatch::Item::Kind::Connect:
                core.handler.OnConnect(session);
                break;
            case InboxBatch::Item::Kind::Event: {
                auto event = text.substr(item.begin, item.nameSize + item.payloadSize);
                name.assign(event.substr(0, item.nameSize));
                // Checked on the network thread already, so the parse cannot fail.
                nlohmann::json payload;
                if (item.payloadSize > 0) payload = SocketIoPacket::ParseCheckedPayload(event.substr(item.nameSize));
                core.handler.OnEvent(session, name, payload);
                break;
            }
            case InboxBatch::Item::Kind::Disconnect:
                core.rooms.LeaveAll(session);
                core.handler.OnDisconnect(session);
                break;
        }
    }

    // The next ping goes out one interval after the last pong; a ping left unanswered for pingTimeout ends the link.
    void SchedulePing() {
        heartbeat_.expires_after(shared_->settings.pingInterval);
        heartbeat_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            if (ec || !self->Open()) return;
            self->Queue(OutgoingFrame::Text("2"));
            self->awaitingPong_ = true;
            self->heartbeat_.expires_after(self->shared_->settings.pingTimeout);
            self->heartbeat_.async_wait([self](boost::system::error_code ec2) {
                if (!ec2 && self->awaitingPong_) self->End();
            });
        });
    }

    void OnPong() {
        if (!awaitingPong_) return;
        awaitingPong_ = false;
        SchedulePing();
    }

    // Counts a frame against the cap of unsent bytes. A client that far behind has stopped reading: it is dropped,
    // and its frames with it, as on any lost connection.
    bool Reserve(std::size_t size) {
        if (unsentBytes_.fetch_add(size) + size <= shared_->settings.maxOutgoingBytes) return true;
        unsentBytes_ -= size;
        if (!overflowed_.exchange(true)) {
            asio::post(ws_.get_executor(), [self = shared_from_this()] { self->End(); });
        }
        return false;
    }

    // A frame of the connection's own (open packet, connect answer, ping).
    void Queue(Frame frame) {
        if (!Open() || !Reserve(frame->Wire().size())) return;
        Push(std::move(frame));
    }

    // Queues a frame already counted by Reserve.
    void Push(Frame frame) {
        writes_.push_back(std::move(frame));
        if (!writing_) WriteNext();
    }

    // Everything queued so far (whole frames, up to COALESCE_BYTES) goes out in one write; the frames stay queued
    // until it ends. A frame alone goes to TLS straight from its shared buffer; several are copied into one buffer,
    // which TLS cuts into full records.
    void WriteNext() {
        if (writes_.empty()) {
            writing_ = false;
            // An idle connection keeps no write buffer: its network thread keeps a few for the next burst.
            if (coalesced_.capacity() > 0) {
                auto& spare = outbox_.spareBuffers;
                if (spare.size() < MAX_SPARE_BUFFERS) spare.push_back(std::move(coalesced_));
                coalesced_ = std::string();
            }
            if (phase_ == Phase::Closing) StartClose();
            return;
        }
        writing_ = true;
        std::size_t bytes = writes_.front()->Wire().size();
        inFlight_ = 1;
        while (inFlight_ < writes_.size() && bytes + writes_[inFlight_]->Wire().size() <= COALESCE_BYTES) {
            bytes += writes_[inFlight_++]->Wire().size();
        }
        asio::const_buffer out;
        if (inFlight_ == 1) {
            auto wire = writes_.front()->Wire();
            out = asio::const_buffer(wire.data(), wire.size());
        } else {
            auto& spare = outbox_.spareBuffers;
            if (coalesced_.capacity() == 0 && !spare.empty()) {
                coalesced_ = std::move(spare.back());
                spare.pop_back();
            }
            coalesced_.clear();
            coalesced_.reserve(COALESCE_BYTES);
            for (std::size_t i = 0; i < inFlight_; ++i) coalesced_.append(writes_[i]->Wire());
            out = asio::const_buffer(coalesced_.data(), coalesced_.size());
        }
        asio::async_write(Tls(), out, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
            self->OnWritten(ec);
        });
    }

    void OnWritten(boost::system::error_code ec) {
        if (ec) {
            writing_ = false;
            return End();
        }
        bool wroteClose = false;
        for (; inFlight_ > 0; --inFlight_) {
            wroteClose = wroteClose || writes_.front()->Opcode() == WebSocketCodec::CLOSE;
            unsentBytes_ -= writes_.front()->Wire().size();
            writes_.pop_front();
        }
        if (!wroteClose) return WriteNext();
        // Nothing goes after the close frame; the link ends once the peer's close has come too.
        writing_ = false;
        closeSent_ = true;
        if (closeReceived_) Teardown();
    }

    // Our own close, or the client leaving: the queued frames go out first, then the close handshake.
    void CloseGracefully() {
        if (!Open()) {
            if (phase_ == Phase::Handshake) End();
            return;
        }
        if (phase_ == Phase::Connected) {
            Queue(OutgoingFrame::Text("41"));
            Queue(OutgoingFrame::Text("1"));
        }
        BeginClose(websocket::close_code::normal);
    }

    // A frame this protocol does not allow: what was still waiting to be sent is dropped and the link is closed.
    void Violation() {
        if (!Open()) return;
        DropUnsent();
        BeginClose(websocket::close_code::policy_error);
    }

    // A frame outside the WebSocket rules: the stream cannot be read on, so our close frame is the last word.
    void Fail(std::uint16_t code) {
        closeReceived_ = true;
        if (!Open()) {
            if (closeSent_ || !closeStarted_) End();
            return;
        }
        DropUnsent();
        BeginClose(static_cast<websocket::close_code>(code));
    }

    // The peer's close frame: answered with the same code (queued frames are dropped), or it completes ours.
    void OnPeerClose(std::uint16_t code) {
        closeReceived_ = true;
        if (Open()) {
            DropUnsent();
            return BeginClose(code == websocket::close_code::no_status ? websocket::close_code::normal
                                                                       : static_cast<websocket::close_code>(code));
        }
        if (closeSent_) Teardown();
    }

    void DropUnsent() {
        while (writes_.size() > inFlight_) {
            unsentBytes_ -= writes_.back()->Wire().size();
            writes_.pop_back();
        }
    }

    void BeginClose(websocket::close_code code) {
        closeCode_ = code;
        phase_ = Phase::Closing;
        heartbeat_.cancel();
        connectTimer_.cancel();
        // A peer that never answers our close does not hold the connection.
        closeTimer_.expires_after(shared_->settings.handshakeTimeout);
        closeTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            if (!ec) self->End();
        });
        if (!writing_) StartClose();
    }

    void StartClose() {
        if (closeStarted_) return;
        closeStarted_ = true;
        auto code = static_cast<std::uint16_t>(closeCode_);
        const char payload[] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
        auto frame = OutgoingFrame::Make(WebSocketCodec::CLOSE, std::string_view(payload, sizeof payload));
        unsentBytes_ += frame->Wire().size();
        Push(std::move(frame));
    }

    void Teardown() {
        Tls().async_shutdown([self = shared_from_this()](boost::system::error_code) { self->End(); });
    }

    void End() {
        if (phase_ == Phase::Ended) return;
        phase_ = Phase::Ended;
        heartbeat_.cancel();
        connectTimer_.cancel();
        closeTimer_.cancel();
        beast::get_lowest_layer(ws_).close();
        PostDisconnect();
    }

    std::shared_ptr<Shared> shared_;
    Outbox& outbox_;  // of this connection's network thread; Shared owns it
    std::string address_;
    websocket::stream<beast::ssl_stream<TcpStream>> ws_;
    Timer heartbeat_;
    Timer connectTimer_;
    Timer closeTimer_;
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    InboxBatch outgoing_;  // gathered during one read, flushed to inbox_ at its end
    beast::flat_buffer buffer_;  // the upgrade request
    std::optional<http::request_parser<http::empty_body>> parser_;
    WebSocketCodec codec_;
    std::mutex sentMutex_;  // guards sent_ and sendScheduled_
    std::vector<Frame> sent_;
    bool sendScheduled_ = false;
    std::vector<Frame> taken_;  // network thread: sent_ as last taken, kept for its capacity
    std::atomic<std::size_t> unsentBytes_{0};  // in sent_ and writes_
    std::atomic<bool> overflowed_{false};
    bool readPaused_ = false;  // no read is pending: the inbox was full
    std::deque<Frame> writes_;
    std::size_t inFlight_ = 0;  // frames at the front of writes_ in the current write
    std::string coalesced_;      // their copy, when the write has more than one
    bool writing_ = false;
    bool awaitingPong_ = false;
    bool closeStarted_ = false;
    bool closeSent_ = false;
    bool closeReceived_ = false;
    bool disconnectPosted_ = false;
    websocket::close_code closeCode_ = websocket::close_code::normal;
    Phase phase_ = Phase::Handshake;
    Clock::time_point windowStart_;
    Clock::time_point readTime_;
    std::size_t framesInWindow_ = 0;
    std::shared_ptr<SocketIoSession> session_;
};

void Outbox::Add(std::shared_ptr<Connection> connection) {
    {
        std::lock_guard lock(mutex);
        ready.push_back(std::move(connection));
        if (scheduled) return;
        scheduled = true;
    }
    asio::post(executor, [this] { Flush(); });
}

void Outbox::Flush() {
    {
        std::lock_guard lock(mutex);
        flushing.swap(ready);
        scheduled = false;
    }
    for (auto& connection : flushing) connection->TakeSent();
    flushing.clear();
}

void Outbox::Clear() {
    std::vector<std::shared_ptr<Connection>> left;
    {
        std::lock_guard lock(mutex);
        left.swap(ready);
    }
    flushing.clear();
}

class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(std::vector<std::unique_ptr<asio::io_context>>& contexts, std::shared_ptr<Shared> shared)
        : contexts_(contexts), shared_(std::move(shared)), acceptor_(*contexts.front()) {}

    std::uint16_t Listen(const std::string& address, std::uint16_t port, std::string& error) {
        boost::system::error_code ec;
        auto ip = asio::ip::make_address(address, ec);
        if (ec) {
            error = "bad listen address: " + address;
            return 0;
        }
        tcp::endpoint endpoint(ip, port);
        acceptor_.open(endpoint.protocol(), ec);
        if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
        // An IPv6 address takes that family alone, so an IPv4 address on the same port can be bound beside it.
        if (!ec && ip.is_v6()) acceptor_.set_option(asio::ip::v6_only(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            error = "listen on " + address + ": " + ec.message();
            return 0;
        }
        return acceptor_.local_endpoint().port();
    }

    void Accept() {
        // New connections are dealt round-robin over the network threads.
        const std::size_t thread = next_++ % contexts_.size();
        acceptor_.async_accept(contexts_[thread]->get_executor(),
            [self = shared_from_this(), thread](boost::system::error_code ec, Socket socket) {
                if (ec == asio::error::operation_aborted || !self->acceptor_.is_open()) return;
                if (!ec) self->Admit(std::move(socket), *self->shared_->outboxes[thread]);
                self->Accept();
            });
    }

    void Close() {
        asio::post(acceptor_.get_executor(), [self = shared_from_this()] {
            boost::system::error_code ec;
            self->acceptor_.close(ec);
        });
    }

private:
    void Admit(Socket socket, Outbox& outbox) {
        boost::system::error_code ec;
        auto remote = socket.remote_endpoint(ec);
        if (ec) return;
        auto address = remote.address().to_string();
        if (!shared_->AcquireAddress(address)) return;  // the socket closes as it goes out of scope
        // Game events are small and latency-bound: no waiting to coalesce them.
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Connection>(std::move(socket), shared_, outbox, address)->Run();
    }

    std::vector<std::unique_ptr<asio::io_context>>& contexts_;
    std::shared_ptr<Shared> shared_;
    tcp::acceptor acceptor_;
    std::size_t next_ = 0;
};

}  // namespace

struct SocketIoServer::Impl {
    Impl(MainThreadQueue& queue, SocketIoHandler& handler, SocketIoServerSettings settings)
        : core(std::make_shared<Core>(handler)), shared(std::make_shared<Shared>(queue, std::move(settings))) {
        shared->core = core;
    }

    bool LoadIdentity() {
        auto& tls = shared->tls;
        const auto& settings = shared->settings;
        boost::system::error_code ec;
        tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                            ssl::context::single_dh_use, ec);
        SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
        if (!settings.certificateChainFile.empty()) {
            tls.use_certificate_chain_file(settings.certificateChainFile, ec);
        } else {
            tls.use_certificate_chain(asio::buffer(settings.certificateChainPem), ec);
        }
        if (ec) {
            lastError = "certificate: " + ec.message();
            return false;
        }
        if (!settings.privateKeyFile.empty()) {
            tls.use_private_key_file(settings.privateKeyFile, ssl::context::pem, ec);
        } else {
            tls.use_private_key(asio::buffer(settings.privateKeyPem), ssl::context::pem, ec);
        }
        if (ec) {
            lastError = "private key: " + ec.message();
            return false;
        }
        return true;
    }

    void Stop() {
        if (listeners.empty()) return;
        for (auto& listener : listeners) listener->Close();
        std::vector<std::weak_ptr<Connection>> connections;
        {
            std::lock_guard lock(shared->mutex);
            for (auto& [key, connection] : shared->live) connections.push_back(connection);
        }
        for (auto& weak : connections) {
            if (auto connection = weak.lock()) connection->Terminate();
        }
        // Ended connections free themselves as their aborted handlers run; give them a moment, then stop anyway.
        for (int i = 0; i < 200 && shared->connections.load() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        guards.clear();
        for (auto& context : contexts) context->stop();
        for (auto& thread : threads) thread.join();
        threads.clear();
        listeners.clear();
        for (auto& outbox : shared->outboxes) outbox->Clear();
    }

    std::shared_ptr<Core> core;
    std::shared_ptr<Shared> shared;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<Executor>> guards;  // keep idle threads waiting for connections
    std::vector<std::shared_ptr<Listener>> listeners;
    std::vector<std::thread> threads;
    std::string lastError;
};

SocketIoServer::SocketIoServer(MainThreadQueue& queue, SocketIoHandler& handler, SocketIoServerSettings settings)
    : impl_(std::make_unique<Impl>(queue, handler, std::move(settings))) {}

SocketIoServer::~SocketIoServer() {
    impl_->Stop();
    impl_->core.reset();
}

std::uint16_t SocketIoServer::Start(const std::string& address, std::uint16_t port) {
    return Start(std::vector<std::string>{address}, port);
}

std::uint16_t SocketIoServer::Start(const std::vector<std::string>& addresses, std::uint16_t port) {
    if (!impl_->listeners.empty() || !impl_->contexts.empty()) {
        impl_->lastError = "already started once";
        return 0;
    }
    if (addresses.empty()) {
        impl_->lastError = "no listen address";
        return 0;
    }
    if (!impl_->LoadIdentity()) return 0;
    auto count = std::max<std::size_t>(1, impl_->shared->settings.threads);
    for (std::size_t i = 0; i < count; ++i) {
        impl_->contexts.push_back(std::make_unique<asio::io_context>(1));
        impl_->guards.push_back(asio::make_work_guard(*impl_->contexts.back()));
        impl_->shared->outboxes.push_back(std::make_unique<Outbox>(impl_->contexts.back()->get_executor()));
    }
    std::vector<std::shared_ptr<Listener>> listeners;
    std::uint16_t bound = port;
    for (const auto& address : addresses) {
        // The first address may pick a free port; the others take the same one.
        auto listener = std::make_shared<Listener>(impl_->contexts, impl_->shared);
        bound = listener->Listen(address, bound, impl_->lastError);
        if (bound == 0) break;
        listeners.push_back(std::move(listener));
    }
    if (bound == 0) {
        listeners.clear();
        impl_->guards.clear();
        impl_->shared->outboxes.clear();
        impl_->contexts.clear();
        return 0;
    }
    impl_->listeners = listeners;
    for (auto& listener : listeners) listener->Accept();
    for (std::size_t i = 0; i < count; ++i) {
        impl_->threads.emplace_back([context = impl_->contexts[i].get()] {
            // Named, so a look at the process (top -H, a profiler, a benchmark) tells these threads apart.
            pthread_setname_np(pthread_self(), NETWORK_THREAD_NAME);
            for (;;) {
                try {
                    context->run();
                    return;
                } catch (...) {
                    // One failing handler must not take the network thread down with it.
                }
            }
        });
    }
    return bound;
}

void SocketIoServer::Stop() { impl_->Stop(); }

const std::string& SocketIoServer::LastError() const { return impl_->lastError; }

SocketIoRooms& SocketIoServer::Rooms() { return impl_->core->rooms; }

std::size_t SocketIoServer::ConnectionCount() const { return impl_->shared->connections.load(); }

std::size_t SocketIoServer::PendingEventBytes() const { return impl_->shared->inboxBytes.load(); }

}  // namespace tp::server
