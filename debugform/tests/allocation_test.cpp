// Shows that a debug write allocates nothing: this test binary links the counting allocation
// functions and writes nested values in both forms into a fixed buffer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "debugform/forms.hpp"
#include "frame/testing/allocation_counter.hpp"

namespace {

// Keeps what it is given in a buffer that exists before the write.
class BufferSink final : public frame::Sink {
  public:
    bool write_text(std::string_view text) override {
        if (text.size() > sizeof buffer_ - used_) {
            return false;
        }
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
        return true;
    }
    [[nodiscard]] std::string_view text() const { return {buffer_, used_}; }

  private:
    char buffer_[4096];
    std::size_t used_ = 0;
};

struct Account {
    std::string name;
    std::optional<std::int32_t> limit;
    std::optional<std::string> note;
};

bool write_debug(frame::Formatter& out, const Account& a) {
    return debugform::begin_record(out, "Account")
        .field("name", a.name)
        .field("limit", a.limit)
        .field("note", a.note)
        .finish();
}

TEST(DebugAllocation, DebugWritesAllocateNothing) {
    const std::optional<Account> account =
        Account{"caf\xC3\xA9 \xE3\x81\x82 \xF0\x9F\x98\x80 e\xCC\x81 \"q\"\n\xFF", 7,
                std::string(200, 'x') + "\t"};
    for (const bool pretty : {false, true}) {
        BufferSink sink;
        frame::Formatter out(sink, frame::FormatOptions{.pretty = pretty});
        const std::size_t before = frame::testing::allocation_count();
        const bool ok = debugform::write_debug(out, account) &&
                        debugform::write_debug(out, char32_t{0x301}) &&
                        debugform::write_tuple(out, "", std::int8_t{-1}, true);
        const std::size_t during = frame::testing::allocation_count() - before;
        EXPECT_TRUE(ok);
        EXPECT_EQ(during, 0u);
        EXPECT_NE(sink.text().find("Account"), std::string_view::npos);
    }
}

// The counter itself works, so a zero above means something.
TEST(DebugAllocation, CounterSeesAllocations) {
    const std::size_t before = frame::testing::allocation_count();
    auto* p = new std::string(100, 'x');
    EXPECT_GT(frame::testing::allocation_count(), before);
    delete p;
}

}  // namespace
