// Global operator new/delete that count calls; only linked into the benchmark.
#include "bench/allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Replaces the global new and delete with counting wrappers over malloc and free. The array and
// sized forms forward to one counting place each, so no call counts twice.
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> frees{0};

void Free(void* p) {
    // Deleting null frees nothing and must not count, or the frees would outnumber the blocks
    // released.
    if (!p) return;
    frees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

uint64_t Allocation_Count() { return allocations.load(std::memory_order_relaxed); }
uint64_t Free_Count() { return frees.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
