#pragma once
// Runs independent pieces of one job side by side: the calling thread takes a share and
// `threads - 1` more threads (as many as the system gives) the rest, and all have finished when
// the call returns. The first exception a piece raises is raised again here once every thread
// has stopped.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace folio {

// The hardware threads this process may run on (at least 1), at most `cap`.
inline unsigned UsableThreads(unsigned cap) {
    unsigned threads = std::thread::hardware_concurrency();
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        threads = static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    return std::clamp(threads, 1u, std::max(cap, 1u));
}

// Calls piece(i) once for every i in [0, count), on up to `threads` threads.
template <class Piece>
void ParallelFor(size_t count, unsigned threads, Piece&& piece) {
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) {
            try {
                piece(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    const size_t helpers = std::min<size_t>(count, std::max(threads, 1u)) - (count > 0 ? 1 : 0);
    // Plain threads, joined below (std::jthread is missing from some standard libraries this
    // code is built with, Android's among them).
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running (and this one) take the rest
        }
    }
    work();  // does not throw: each piece's failure is kept
    for (std::thread& helper : pool) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace folio
