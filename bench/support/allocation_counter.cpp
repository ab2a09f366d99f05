/*
 * Replaces global new and delete with malloc and free, adding one to a shared atomic for each
 * request, whether or not it succeeds. Allocations() reads the running total, so a caller
 * subtracts two readings to measure a span.
 */
#include "bench/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace folio::bench {
std::atomic<uint64_t> allocationCount{0};

uint64_t Allocations() {
    return allocationCount.load(std::memory_order_relaxed);
}

}  // namespace folio::bench

namespace {
void* Allocate(std::size_t size) {
    folio::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would report as bad_alloc, so an empty request
    // takes one byte.
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
