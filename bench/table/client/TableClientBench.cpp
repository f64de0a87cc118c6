// The client's side of the table: one server message from the WebSocket frame's text to its handler done, on the
// messages one player heard in real games with the server's bots (recorded_table_messages.jsonl, made by
// record_table_messages), and one frame of the table scene with five seats in the middle of their animations.
// Both run headless in the real "TableScene", whose connection is the scripted link; the messages go the way the
// Socket.IO client hands them over: the frame's event is checked (SocketIoClient), its "data" taken
// (SocketIoTableSocket), queued and handled (NetworkManager: decrypt, read the record, dispatch).
#include "platform/engine/Node.h"
#include "platform/net/SocketIoPacket.h"
#include "platform/ui/SceneDrawer.h"
#include "scenes/ClientContext.h"
#include "scenes/TableScene.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/ScriptedTableSocket.h"
#include "table/SocketIoTableSocket.h"
#include "tests/core/CoreTestSupport.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace tp {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The recorded player.
constexpr const char* ME = "5f2b9c0e7a1d4e3b8c6a9f10";
constexpr double FRAME = 1.0 / 60.0;

struct Recorded {
    std::string kind;
    size_t entries = 0;
    std::string frame;  // the WebSocket text frame as the server sends it
};

// The recording as frames sealed with the session's key. The player's own leave_table would end the scene, so the
// replay keeps the player seated from one recorded table to the next.
std::vector<Recorded> LoadFrames() {
    std::vector<Recorded> frames;
    std::ifstream in(TP_RECORDING);
    for (std::string line; std::getline(in, line);) {
        auto message = nlohmann::json::parse(line);
        const auto& entries = message["response"];
        const std::string kind = message["responseMessage"];
        if ((kind == "leave_table" || kind == "outoff_chips") && !entries.empty() && entries[0]["playerId"] == ME)
            continue;
        auto sealed = EncDec::AESEncrypt(line, test::TEST_KEY, test::TEST_IV);
        frames.push_back({kind, entries.size(), SocketIoPacket::EncodeEvent("tableResponse", {{"data", *sealed}})});
    }
    return frames;
}

// The table scene on a headless engine with a session, joined through the scripted link.
struct TableRig : test::SessionFixture {
    ClientContext context;
    NetworkManager* network = nullptr;
    ScriptedTableSocket* link = nullptr;

    TableRig() {
        GameManager& s = Create();
        s.localPlayerID = ME;
        s.host = "127.0.0.1";
        s.port = "9";
        context.core = services;
        engine.Scenes().RegisterScene(TableScene::NAME, [this](Engine& e) {
            TableScene::Build(e, context);
            // The scripted link instead of the network, before the connection starts.
            network = e.FindObjectOfType<NetworkManager>(true);
            if (network == nullptr) return;
            auto scripted = std::make_unique<ScriptedTableSocket>();
            link = scripted.get();
            network->socket = std::move(scripted);
        });
        engine.Scenes().LoadScene(TableScene::NAME);
        engine.Step(FRAME);
        if (link == nullptr) return;
        link->Open();
        engine.Step(FRAME);
    }

    // Seats that show a player: the handlers did their work.
    int SeatsShown() const {
        int shown = 0;
        for (const auto& seat : network->players->_players) {
            const Node* panel = seat.playerPanelObject.Get();
            shown += panel != nullptr && panel->ActiveInHierarchy() && !seat.playerID.empty();
        }
        return shown;
    }

    // Everything the client does with one frame's text until the handler is done.
    void Handle(const std::string& frame) {
        Queue(frame);
        network->OnQueueResponse();
    }
    // What the link does with a frame: checked on the network thread, its payload text handed to the main thread,
    // the "data" taken there and queued.
    void Queue(const std::string& frame) {
        std::string_view payload;
        if (!SocketIoPacket::DecodeEventName(frame, &payload)) return;
        const std::string posted(payload);
        network->OnTableResponse(SocketIoTableSocket::DataOf(posted));
    }
};

// Each recorded message once per iteration, in the recorded order, timed alone; a frame of the engine runs between
// messages (not timed), so the animations the handlers start move on as they would.
void RecordedMessage(benchmark::State& state) {
    const auto frames = LoadFrames();
    TableRig rig;
    if (frames.empty() || rig.network == nullptr) {
        state.SkipWithError("no recording or no table scene");
        return;
    }
    size_t next = 0, handled = 0, largestCount = 0;
    double total = 0, largestTotal = 0, slowest = 0;
    for (auto _ : state) {
        const auto& m = frames[next];
        next = (next + 1) % frames.size();
        const auto start = SteadyClock::now();
        rig.Handle(m.frame);
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        state.SetIterationTime(seconds);
        ++handled;
        total += seconds;
        slowest = std::max(slowest, seconds);
        if (m.kind == "new_players_connected" && m.entries == 5) {
            largestTotal += seconds;
            ++largestCount;
        }
        rig.engine.Step(FRAME);
    }
    state.counters["messages"] = double(frames.size());
    state.counters["avg_us"] = total / double(handled) * 1e6;
    state.counters["five_seats_us"] = largestCount ? largestTotal / double(largestCount) * 1e6 : 0;
    state.counters["slowest_us"] = slowest * 1e6;
}
BENCHMARK(RecordedMessage)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The largest recorded message alone (new_players_connected with five seats), handled again and again.
void LargestMessage(benchmark::State& state) {
    const auto frames = LoadFrames();
    TableRig rig;
    auto largest = std::max_element(frames.begin(), frames.end(),
                                    [](const auto& a, const auto& b) { return a.frame.size() < b.frame.size(); });
    if (largest == frames.end() || rig.network == nullptr) {
        state.SkipWithError("no recording or no table scene");
        return;
    }
    // The table as it was when the message came: everything before it.
    for (auto it = frames.begin(); it != largest; ++it) {
        rig.Handle(it->frame);
        rig.engine.Step(FRAME);
    }
    for (auto _ : state)
        rig.Handle(largest->frame);
    if (rig.SeatsShown() != 5) state.SkipWithError("the table does not show five seats");
    state.counters["bytes"] = double(largest->frame.size());
    state.counters["entries"] = double(largest->entries);
}
BENCHMARK(LargestMessage)->Unit(benchmark::kMicrosecond);

// One frame of the table scene (the engine's step and the draw list) while a game at five seats runs: the
// recorded messages come one every few frames, so cards, chips, timers and badges are always on the move.
void TableFrame(benchmark::State& state) {
    const auto frames = LoadFrames();
    TableRig rig;
    if (frames.empty() || rig.network == nullptr) {
        state.SkipWithError("no recording or no table scene");
        return;
    }
    // From the first message that shows five seats on.
    size_t first = 0;
    while (first < frames.size() && !(frames[first].kind == "new_players_connected" && frames[first].entries == 5))
        ++first;
    for (size_t i = 0; i <= first && i < frames.size(); ++i) {
        rig.Handle(frames[i].frame);
        rig.engine.Step(FRAME);
    }
    if (rig.SeatsShown() != 5) {
        state.SkipWithError("the table does not show five seats");
        return;
    }
    size_t next = first + 1, frameCount = 0;
    size_t commands = 0;
    for (auto _ : state) {
        // About the pace of the holds: a message every twelfth frame.
        if (++frameCount % 12 == 0) {
            if (next >= frames.size()) next = first;
            rig.Queue(frames[next++].frame);
        }
        rig.engine.Step(FRAME);
        DrawList list = SceneDrawer::Build(rig.engine, {1280, 720}, nullptr);
        commands = list.commands.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["draw_commands"] = double(commands);
}
BENCHMARK(TableFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tp
