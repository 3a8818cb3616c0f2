// Ownership of the address types, seen from the allocator: this test binary links the counting
// allocation functions, which also log releases, then hands text to `make_v6` and releases
// address records as the program does.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/testing/allocation_counter.hpp"
#include "frame/text.hpp"
#include "tagbox/tagbox.hpp"

namespace {

using tagbox::IpAddr;
using tagbox::IpAddrKind;

constexpr std::string_view kind_text = "ip address v6 address";
constexpr std::string_view address_text = "ip address v4";

TEST(MakeV6, TakesOverTheTextWithoutCopying) {
    frame::Text text(kind_text);
    const char* storage = text.data();
    const std::size_t before = frame::testing::allocation_count();
    const IpAddrKind kind = tagbox::make_v6(std::move(text));
    EXPECT_EQ(frame::testing::allocation_count(), before);
    const auto& v6 = std::get<IpAddrKind::V6>(kind.variant());
    EXPECT_EQ(v6.text.data(), storage);
    EXPECT_EQ(v6.text, kind_text);
}

TEST(IpAddrRelease, KindGoesBeforeAddress) {
    std::optional<frame::testing::ReleaseLog> log;
    const void* kind_storage = nullptr;
    const void* address_storage = nullptr;
    {
        const IpAddr addr(IpAddrKind::V6{frame::Text(kind_text)}, frame::Text(address_text));
        kind_storage = std::get<IpAddrKind::V6>(addr.kind.variant()).text.data();
        address_storage = addr.address.data();
        log.emplace();
    }
    EXPECT_EQ(log->released(), (std::vector<const void*>{kind_storage, address_storage}));
}
}  // namespace
