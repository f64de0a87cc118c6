/*
 * Carries the lobby's questions to the loop on whose thread the wrapped directory runs. The calls
 * that return a value go through Ask, which posts the work and blocks on a future; the Ask...
 * calls go through Tell, which posts and returns at once. Both look at the stopped flag first and
 * then give an empty result without posting.
 */
#include "server/app/PostedTableDirectory.h"

#include "server/api/LogicLoop.h"

#include <future>
#include <memory>

namespace tp::server {

// The work holds copies of its arguments: a call that gave up waiting must not leave it references.
template <class Result>
Result PostedTableDirectory::Ask(std::function<Result(TableDirectory&)> work) {
    // Covers only calls that begin after Stop. One already waiting at that moment ends by its
    // answer or by the time limit below.
    if (stopped_) return Result{};
    // Shared between the caller and the posted work: after a timeout the caller is gone, and a
    // late set_value still needs a live promise.
    auto answer = std::make_shared<std::promise<Result>>();
    auto future = answer->get_future();
    // The work takes this pointer and not `this`, so late work needs the wrapped directory alive
    // but not this object.
    TableDirectory* tables = &tables_;
    loop_.Post([answer, tables, work = std::move(work)] { answer->set_value(work(*tables)); });
    // Giving up does not cancel the work, which may still run later with its result dropped. The
    // caller gets nullopt or an empty list, the same as when there is no table.
    if (future.wait_for(ANSWER_WAIT) != std::future_status::ready) return Result{};
    return future.get();
}

void PostedTableDirectory::Tell(std::function<std::optional<TableAddress>(TableDirectory&)> work, Answer answer) {
    // Here the answer runs on the caller's thread, before Tell returns; otherwise it runs on the
    // loop's thread. A callback must cope with both.
    if (stopped_) return answer(std::nullopt);
    TableDirectory* tables = &tables_;
    loop_.Post([tables, work = std::move(work), answer = std::move(answer)] { answer(work(*tables)); });
}

void PostedTableDirectory::AskFindTable(const std::string& playerId, const std::string& type,
                                        std::int64_t bootAmount, Answer answer) {
    Tell([playerId, type, bootAmount](TableDirectory& tables) { return tables.FindTable(playerId, type, bootAmount); },
         std::move(answer));
}

void PostedTableDirectory::AskJoinPrivate(const std::string& playerId, const std::string& code, Answer answer) {
    Tell([playerId, code](TableDirectory& tables) { return tables.JoinPrivate(playerId, code); }, std::move(answer));
}

void PostedTableDirectory::AskSeatOf(const std::string& playerId, Answer answer) {
    Tell([playerId](TableDirectory& tables) { return tables.SeatOf(playerId); }, std::move(answer));
}

std::optional<TableAddress> PostedTableDirectory::FindTable(const std::string& playerId, const std::string& type,
                                                            std::int64_t bootAmount) {
    return Ask<std::optional<TableAddress>>(
        [playerId, type, bootAmount](TableDirectory& tables) { return tables.FindTable(playerId, type, bootAmount); });
}

std::optional<TableAddress> PostedTableDirectory::JoinPrivate(const std::string& playerId, const std::string& code) {
    return Ask<std::optional<TableAddress>>(
        [playerId, code](TableDirectory& tables) { return tables.JoinPrivate(playerId, code); });
}

std::optional<TableAddress> PostedTableDirectory::SeatOf(const std::string& playerId) {
    return Ask<std::optional<TableAddress>>([playerId](TableDirectory& tables) { return tables.SeatOf(playerId); });
}

std::vector<TableAddress> PostedTableDirectory::OpenTables() {
    return Ask<std::vector<TableAddress>>([](TableDirectory& tables) { return tables.OpenTables(); });
}

}  // namespace tp::server
