// Counting replacements of the global allocation functions, for tests only. Linked as an object
// library so the replacements are always part of the test binary that asks for them.
#include "frame/testing/allocation_counter.hpp"

#include <cstdlib>
#include <new>

namespace frame::testing {

namespace {

std::size_t allocations = 0;
ReleaseLog* active_release_log = nullptr;
RequestLog* active_request_log = nullptr;
// Set while a log stores an entry, so that the memory the store itself takes goes unrecorded.
bool keeping_books = false;

}  // namespace

// The block comes in as non-const: GCC reads a const pointer to memory just obtained from
// malloc as handing on bytes that were never written, and warns.
void record_request(std::size_t bytes, void* block) noexcept {
    if (active_request_log != nullptr && !keeping_books) {
        keeping_books = true;
        active_request_log->requests_.push_back(Request{bytes, block});
        keeping_books = false;
    }
}

namespace {

void* counted(std::size_t bytes) {
    ++allocations;
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    record_request(bytes, p);
    return p;
}

}  // namespace

std::size_t allocation_count() noexcept {
    return allocations;
}

ReleaseLog::ReleaseLog() {
    // Room up front, so that recording rarely allocates.
    releases_.reserve(64);
    active_release_log = this;
}

ReleaseLog::~ReleaseLog() {
    active_release_log = nullptr;
}

std::vector<const void*> ReleaseLog::released() const {
    keeping_books = true;
    std::vector<const void*> blocks;
    blocks.reserve(releases_.size());
    for (const Release& release : releases_) {
        blocks.push_back(release.block);
    }
    keeping_books = false;
    return blocks;
}

std::vector<Release> ReleaseLog::releases() const {
    keeping_books = true;
    std::vector<Release> copy = releases_;
    keeping_books = false;
    return copy;
}

void record_release(const void* block, std::optional<std::size_t> bytes) noexcept {
    if (active_release_log != nullptr && block != nullptr && !keeping_books) {
        keeping_books = true;
        active_release_log->releases_.push_back(Release{block, bytes});
        keeping_books = false;
    }
}

RequestLog::RequestLog() {
    requests_.reserve(64);
    active_request_log = this;
}

RequestLog::~RequestLog() {
    active_request_log = nullptr;
    // Given back here rather than after this body, so that a live release log does not see it.
    keeping_books = true;
    std::vector<Request>().swap(requests_);
    keeping_books = false;
}

std::vector<Request> RequestLog::requests() const {
    keeping_books = true;
    std::vector<Request> copy = requests_;
    keeping_books = false;
    return copy;
}

std::vector<std::size_t> RequestLog::sizes() const {
    keeping_books = true;
    std::vector<std::size_t> sizes;
    sizes.reserve(requests_.size());
    for (const Request& request : requests_) {
        sizes.push_back(request.bytes);
    }
    keeping_books = false;
    return sizes;
}

}  // namespace frame::testing

namespace {

void release(void* p, std::optional<std::size_t> bytes = std::nullopt) noexcept {
    frame::testing::record_release(p, bytes);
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
// The size is kept, so that a test can hold it against the request: the frame's own release
// ignores it, and a wrong one would go unseen there.
void operator delete(void* p, std::size_t bytes) noexcept {
    release(p, bytes);
}
void operator delete[](void* p, std::size_t bytes) noexcept {
    release(p, bytes);
}
