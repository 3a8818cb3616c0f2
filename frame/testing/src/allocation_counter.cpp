// Counting replacements of the global allocation functions, for tests only. Linked as an object
// library so the replacements are always part of the test binary that asks for them.
#include <cstdlib>
#include <new>

#include "frame/testing/allocation_counter.hpp"

namespace {

std::size_t allocations = 0;

void* counted(std::size_t bytes) {
    ++allocations;
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

std::size_t frame::testing::allocation_count() noexcept {
    return allocations;
}

void* operator new(std::size_t bytes) {
    return counted(bytes);
}
void* operator new[](std::size_t bytes) {
    return counted(bytes);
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
