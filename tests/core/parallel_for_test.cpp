/*
 * Checks that ParallelFor runs each index exactly once and hands a failure in one piece back to
 * the caller.
 */
#include "core/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace folio {
namespace {

TEST(ParallelFor, EveryPieceRunsOnceWhateverTheThreads) {
    for (unsigned threads : {0u, 1u, 3u, 16u}) {
        // With no pieces the body must not run at all, as there is no counter to raise.
        for (size_t count : {size_t{0}, size_t{1}, size_t{5}, size_t{1000}}) {
            std::vector<std::atomic<int>> runs(count);
            ParallelFor(count, threads, [&](size_t i) { ++runs[i]; });
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(runs[i], 1) << "piece " << i << " of " << count << " on " << threads << " threads";
            }
        }
    }
}

TEST(ParallelFor, AFailureIsRaisedOnceEveryOtherPieceHasRun) {
    std::atomic<int> ran{0};
    EXPECT_THROW(ParallelFor(200, 4,
                             [&](size_t i) {
                                 if (i == 7) {
                                     throw std::runtime_error("piece 7");
                                 }
                                 ++ran;
                             }),
                 std::runtime_error);
    // All 200 pieces but the throwing one have counted by now, because the exception is held back
    // until they are done.
    EXPECT_EQ(ran, 199);
}

}  // namespace
}  // namespace folio
