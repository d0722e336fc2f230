// Counts heap allocations, so benchmarks can show a tick's steady state.
#pragma once

#include <cstdint>

// Allocations made by this process so far.
uint64_t Allocation_Count();
