// folio-server killed with SIGKILL during a write load and restarted on the same database:
// the database stays sound, acknowledged writes survive, and the readers' resends get
// correct answers. FOLIO_SOAK_SEED replays a printed seed; the soak program runs more kills.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "tests/support/server_crash_soak.h"

namespace folio::testing {
namespace {

TEST(ServerCrash, KilledDuringSavesAndPurchasesItLosesAndDoublesNothing) {
    ServerCrashOptions options;
    options.serverProgram = FOLIO_SERVER_PROGRAM;
    const char* seed = std::getenv("FOLIO_SOAK_SEED");
    options.seed = seed != nullptr && *seed != '\0' ? std::strtoull(seed, nullptr, 10) : 20261225;
    options.clients = 3;
    options.kills = 5;
    options.savesPerClient = 60;
    options.deadline = std::chrono::seconds(60);
    const ServerCrashResult result = RunServerCrashSoak(options);
    std::cout << result.Table();
    EXPECT_TRUE(result.passed()) << result.Table();
    EXPECT_EQ(result.kills, options.kills);
    EXPECT_EQ(result.acknowledgedSaves, options.clients * options.savesPerClient);
}

}  // namespace
}  // namespace folio::testing
