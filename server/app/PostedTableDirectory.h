#pragma once

#include "server/api/TableDirectory.h"

#include <atomic>
#include <chrono>
#include <functional>

namespace tp::server {

class LogicLoop;

// The tables' directory as the lobby's thread asks it: each call runs on the tables' own thread and the lobby waits
// for its answer there; the tables never wait for the lobby. Once the tables stop, calls answer nothing.
class PostedTableDirectory : public TableDirectory {
public:
    PostedTableDirectory(TableDirectory& tables, LogicLoop& loop) : tables_(tables), loop_(loop) {}
    void Stop() { stopped_ = true; }

    std::optional<TableAddress> FindTable(const std::string& playerId, const std::string& type,
                                          std::int64_t bootAmount) override;
    std::optional<TableAddress> JoinPrivate(const std::string& playerId, const std::string& code) override;
    std::optional<TableAddress> SeatOf(const std::string& playerId) override;
    std::vector<TableAddress> OpenTables() override;
    // These never wait: the answer comes from the tables' thread.
    void AskFindTable(const std::string& playerId, const std::string& type, std::int64_t bootAmount,
                      Answer answer) override;
    void AskJoinPrivate(const std::string& playerId, const std::string& code, Answer answer) override;
    void AskSeatOf(const std::string& playerId, Answer answer) override;

    // How long the lobby waits for a stopping tables' thread before it answers nothing.
    static constexpr std::chrono::seconds ANSWER_WAIT{2};

private:
    template <class Result>
    Result Ask(std::function<Result(TableDirectory&)> work);
    void Tell(std::function<std::optional<TableAddress>(TableDirectory&)> work, Answer answer);

    TableDirectory& tables_;
    LogicLoop& loop_;
    std::atomic<bool> stopped_{false};
};

}  // namespace tp::server
