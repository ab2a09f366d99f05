#pragma once
// Counts heap allocations of the whole program. Add allocation_counter.cpp to a benchmark
// program's sources: it replaces the global allocation functions.

#include <cstdint>

namespace folio::bench {

uint64_t Allocations();

}  // namespace folio::bench
