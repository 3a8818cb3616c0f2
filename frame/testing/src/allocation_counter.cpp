// Counting replacements of the global allocation functions, for tests only. Linked as an object
// library so the replacements are always part of the test binary that asks for them.
#include "frame/testing/allocation_counter.hpp"

#include <cstdlib>
#include <new>
#include <utility>

namespace frame::testing {

namespace {

std::size_t allocations = 0;
ReleaseLog* active_log = nullptr;

void* counted(std::size_t bytes) {
    ++allocations;
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

std::size_t allocation_count() noexcept {
    return allocations;
}

ReleaseLog::ReleaseLog() {
    // Room up front, so that recording rarely allocates; a growth that does is not recorded.
    released_.reserve(64);
    active_log = this;
}

ReleaseLog::~ReleaseLog() {
    active_log = nullptr;
}

void record_release(const void* block) noexcept {
    if (active_log != nullptr && block != nullptr) {
        ReleaseLog* log = std::exchange(active_log, nullptr);
        log->released_.push_back(block);
        active_log = log;
    }
}

}  // namespace frame::testing

namespace {

void release(void* p) noexcept {
    frame::testing::record_release(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t bytes) {
    return frame::testing::counted(bytes);
}
void* operator new[](std::size_t bytes) {
    return frame::testing::counted(bytes);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
