#pragma once

#include <memory>
#include <string>

namespace tp::test {

// A private PostgreSQL cluster for one test program: initdb into a fresh temporary folder, a server on a free
// 127.0.0.1 port with trust auth (loopback only), stopped and deleted when the object ends, and also when the test
// program dies (a guard process watches it). Runs tests/support/pg_cluster.sh.
class PostgresTestCluster {
public:
    // nullptr with the reason in `error` when PostgreSQL is missing or does not start.
    static std::unique_ptr<PostgresTestCluster> Start(std::string* error);
    ~PostgresTestCluster();
    PostgresTestCluster(const PostgresTestCluster&) = delete;
    PostgresTestCluster& operator=(const PostgresTestCluster&) = delete;

    // The URL of the database made at the start.
    const std::string& Url() const { return url_; }
    // A new empty database of its own; empty on failure.
    std::string NewDatabaseUrl();
    // Stops the server, keeping its data and port, and starts it again: a database briefly unreachable.
    bool Pause();
    bool Resume();

private:
    PostgresTestCluster(std::string folder, std::string url, int guard, int guardPid)
        : folder_(std::move(folder)), url_(std::move(url)), guard_(guard), guardPid_(guardPid) {}
    std::string UrlOf(const std::string& database) const;

    std::string folder_;
    std::string url_;
    int guard_;  // write end of the guard's standard input; closing it stops and deletes the cluster
    int guardPid_;
    int databases_ = 0;
};

}  // namespace tp::test
