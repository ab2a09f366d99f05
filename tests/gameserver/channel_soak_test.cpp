// A short channel soak: a reading session through the fault proxy at a 30 % fault rate must
// answer every request exactly once and in order, and leave the server as the same session
// without faults does. FOLIO_SOAK_SEED replays a printed seed; the soak program runs the
// long version.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "tests/support/channel_soak.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;

uint64_t SoakSeed(uint64_t fallback) {
    const char* text = std::getenv("FOLIO_SOAK_SEED");
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

TEST(ChannelSoak, NothingIsLostOrDoubledAtThirtyPercentFaults) {
    ChannelSoakOptions options;
    options.seed = SoakSeed(20261224);
    options.requests = 200;
    options.faultRate = 0.3;
    options.clientTimeout = 400ms;
    options.delay = 600ms;
    options.deadline = 60s;
    const ChannelSoakResult result = RunChannelSoak(options);
    std::cout << result.Table();
    RecordProperty("seed", std::to_string(options.seed));
    EXPECT_TRUE(result.faulty.finished) << "seed " << options.seed;
    EXPECT_EQ(result.faulty.sent, options.requests);
    EXPECT_EQ(result.lost(), 0);
    EXPECT_EQ(result.faulty.duplicated, 0);
    EXPECT_EQ(result.faulty.outOfOrder, 0);
    EXPECT_EQ(result.faulty.errors, 0);
    EXPECT_EQ(result.faulty.staleWrites, 0);
    EXPECT_EQ(result.clean.staleWrites, 0);
    EXPECT_GT(result.faulty.attempts, static_cast<uint64_t>(result.faulty.sent)) << "faults happened";
    EXPECT_EQ(result.faulty.state, result.clean.state) << "seed " << options.seed;
}

}  // namespace
}  // namespace folio::testing
