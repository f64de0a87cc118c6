#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/PostgresTestCluster.h"

namespace tp::server {

// The engines the store tests run on.
enum class Engine { Sqlite, Postgres };

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

// The test program's one PostgreSQL cluster, started at the first use and stopped when the program ends; nullptr
// (and a failure of the running test) when it cannot start.
inline test::PostgresTestCluster* SharedPostgres() {
    static std::string error;
    static std::unique_ptr<test::PostgresTestCluster> cluster = test::PostgresTestCluster::Start(&error);
    if (!cluster) ADD_FAILURE() << error;
    return cluster.get();
}

// A fresh, empty database for the running test: a file in `folder`, or a new database of the shared cluster.
inline std::string FreshDatabase(Engine engine, const std::filesystem::path& folder) {
    if (engine == Engine::Sqlite) return (folder / "test.db").string();
    auto* cluster = SharedPostgres();
    std::string url = cluster ? cluster->NewDatabaseUrl() : std::string();
    if (cluster && url.empty()) ADD_FAILURE() << "cannot create a database in the test cluster";
    return url;
}

}  // namespace tp::server
