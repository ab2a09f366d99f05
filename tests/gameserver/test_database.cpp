/*
 * Hands each caller the location of a new database: a file path inside the folder it passes, or
 * the URL of a database just created on a shared cluster. The cluster sits in a global behind a
 * mutex, and a gtest environment registered during static initialisation destroys it after the
 * tests.
 */
#include "tests/gameserver/test_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "tests/support/postgres_cluster.h"

namespace folio::testing {

namespace {

std::mutex g_clusterMutex;
std::unique_ptr<PostgresCluster> g_cluster;

PostgresCluster& TheCluster() {
    std::lock_guard lock(g_clusterMutex);
    if (!g_cluster) {
        g_cluster = std::make_unique<PostgresCluster>();
    }
    return *g_cluster;
}

// Stops the cluster, if one was started, when the test program ends.
class ClusterEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        std::lock_guard lock(g_clusterMutex);
        g_cluster.reset();
    }
};

// Registered before main runs, so gtest already knows the environment when the tests start; gtest
// owns the pointer and deletes it.
[[maybe_unused]] const auto* g_environment =
    ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

}  // namespace

bool TestsUsePostgres() {
    const char* choice = std::getenv("FOLIO_TEST_DATABASE");
    return choice && std::string_view(choice) == "postgresql";
}

TestDatabase NewPostgresDatabase() {
    static std::atomic<int> counter{0};
    PostgresCluster& cluster = TheCluster();
    // A cluster with a reason cannot be used, so the reason becomes the skip text and no database
    // is created.
    if (!cluster.reason.empty()) {
        return {"", cluster.reason};
    }
    const std::string name = "folio_test_" + std::to_string(++counter);
    cluster.Admin("CREATE DATABASE " + name);
    return {cluster.Url(name), ""};
}

TestDatabase NewTestDatabase(const std::filesystem::path& dir) {
    if (TestsUsePostgres()) {
        return NewPostgresDatabase();
    }
    return {(dir / "server.db").string(), ""};
}

void PostgresAdmin(const std::string& sql) {
    TheCluster().Admin(sql);
}

}  // namespace folio::testing
