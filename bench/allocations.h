// Counts heap allocations, so benchmarks can show a tick's steady state.
#pragma once

#include <cstdint>

// Allocations made by this process so far, and those of them since freed.
uint64_t Allocation_Count();
uint64_t Free_Count();
