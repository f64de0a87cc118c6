/*
 * Gives a test program its own PostgreSQL server by driving pg_cluster.sh. Start makes a temporary
 * folder, spawns the script in watch mode with its standard input on a pipe, and only then runs
 * the script's start command, whose printed URL becomes the base of the database URLs. The folder
 * path ties watch, start, pause and resume to the same cluster. The object owns the pipe's write
 * end; its destructor closes that end and waits for the guard to finish.
 */
#include "support/PostgresTestCluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

namespace tp::test {
namespace {

std::string Script() {
    return std::string(TP_SOURCE_DIR) + "/tests/support/pg_cluster.sh";
}

// Runs the script and returns its standard output (trimmed); false when it fails. Its messages go to stderr.
bool RunScript(const std::vector<std::string>& args, std::string* output) {
    // Our own folder names and words, never input, each quoted.
    std::string command = "'";
    command.append(Script()).append("'");
    for (const auto& arg : args)
        command.append(" '").append(arg).append("'");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    // The output is read to its end first, so the script can't block on a full pipe. The status is
    // 0 only for a normal exit with code 0, so death by a signal and a pclose error (-1) count as
    // failures too.
    int status = pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    // Filled on failure as well: Start appends this text to its error message.
    if (output) *output = text;
    return status == 0;
}

}  // namespace

std::unique_ptr<PostgresTestCluster> PostgresTestCluster::Start(std::string* error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tp-pg-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
    // buffer.
    if (!mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a temporary folder";
        return nullptr;
    }
    const std::string folder = pattern;
    // The guard starts first, so that even a failed start leaves nothing behind.
    int fds[2];
    // Close-on-exec keeps the write end out of the guard and of later children. A copy held there
    // would keep the pipe open, and the guard would never see the end of its input.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::filesystem::remove_all(folder);
        if (error) *error = "cannot make a pipe";
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string script = Script();
    std::vector<char*> argv = {script.data(), const_cast<char*>("watch"), const_cast<char*>(folder.c_str()), nullptr};
    pid_t guardPid = 0;
    int spawned = posix_spawn(&guardPid, script.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        std::filesystem::remove_all(folder);
        if (error) *error = "cannot run " + script;
        return nullptr;
    }
    // From here the object owns the descriptor and the process id, so the failure return below
    // cleans up through the destructor.
    std::unique_ptr<PostgresTestCluster> cluster(new PostgresTestCluster(folder, "", fds[1], guardPid));
    std::string url;
    // rfind with position 0 tests only for the prefix.
    if (!RunScript({"start", folder}, &url) || url.rfind("postgresql://", 0) != 0) {
        if (error)
            *error = "cannot start a PostgreSQL cluster with " + script +
                     " (is the postgresql package installed? the test set-up installs it): " + url;
        return nullptr;
    }
    cluster->url_ = url;
    return cluster;
}

PostgresTestCluster::~PostgresTestCluster() {
    // Must come before waitpid: the end of input is what makes the guard finish, so waiting first
    // would hang.
    close(guard_);
    int status = 0;
    waitpid(guardPid_, &status, 0);
}

std::string PostgresTestCluster::UrlOf(const std::string& database) const {
    return url_.substr(0, url_.rfind('/') + 1) + database;
}

std::string PostgresTestCluster::NewDatabaseUrl() {
    // The counter moves on even when the creation fails, so a name is not tried twice.
    std::string name = "test" + std::to_string(++databases_);
    PGconn* conn = PQconnectdb(UrlOf("postgres").c_str());
    bool made = false;
    if (PQstatus(conn) == CONNECTION_OK) {
        // The name is ours: "test" and a counter.
        PGresult* result = PQexec(conn, ("CREATE DATABASE " + name).c_str());
        made = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    PQfinish(conn);
    return made ? UrlOf(name) : std::string();
}

bool PostgresTestCluster::Pause() {
    return RunScript({"pause", folder_}, nullptr);
}

bool PostgresTestCluster::Resume() {
    return RunScript({"resume", folder_}, nullptr);
}

}  // namespace tp::test
