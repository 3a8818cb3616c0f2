// Ownership of the address types, seen from the allocator: this test binary replaces the global
// allocation functions with ones that count requests and log releases, then hands text to
// `make_v6` and releases address records as the program does.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "tagbox/tagbox.hpp"

namespace {
std::size_t allocations = 0;
// Filled only while a test watches it, so the log's own growth is not logged.
std::vector<const void*>* releases = nullptr;

void* counted(std::size_t bytes) {
    ++allocations;
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) {
        return p;
    }
    throw std::bad_alloc();
}

void logged_free(void* p) noexcept {
    if (releases != nullptr && p != nullptr) {
        std::vector<const void*>* log = std::exchange(releases, nullptr);
        log->push_back(p);
        releases = log;
    }
    std::free(p);
}
}  // namespace

void* operator new(std::size_t bytes) {
    return counted(bytes);
}
void* operator new[](std::size_t bytes) {
    return counted(bytes);
}
void operator delete(void* p) noexcept {
    logged_free(p);
}
void operator delete[](void* p) noexcept {
    logged_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    logged_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    logged_free(p);
}

namespace {

using tagbox::IpAddr;
using tagbox::IpAddrKind;

// Longer than any text kept inside the string object itself, so each lives on the heap.
const std::string kind_text = "ip address v6 address, long enough for the heap";
const std::string address_text = "ip address v4, long enough for the heap as well";

TEST(MakeV6, TakesOverTheTextWithoutCopying) {
    std::string text = kind_text;
    const char* storage = text.data();
    const std::size_t before = allocations;
    const IpAddrKind kind = tagbox::make_v6(std::move(text));
    EXPECT_EQ(allocations, before);
    const auto& v6 = std::get<IpAddrKind::V6>(kind.variant());
    EXPECT_EQ(v6.text.data(), storage);
    EXPECT_EQ(v6.text, kind_text);
}

TEST(IpAddrRelease, KindGoesBeforeAddress) {
    std::vector<const void*> log;
    log.reserve(8);
    const void* kind_storage = nullptr;
    const void* address_storage = nullptr;
    {
        const IpAddr addr(IpAddrKind::V6{kind_text}, address_text);
        kind_storage = std::get<IpAddrKind::V6>(addr.kind.variant()).text.data();
        address_storage = addr.address.data();
        releases = &log;
    }
    releases = nullptr;
    EXPECT_EQ(log, (std::vector<const void*>{kind_storage, address_storage}));
}
}  // namespace
