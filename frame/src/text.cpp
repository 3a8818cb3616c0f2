// The storage of owned text: every request goes to the global operator new for exactly the
// bytes wanted, so the frame's replacement reports the size this text asked for.
#include "frame/text.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "frame/display.hpp"

namespace frame {

Text::Text(std::string_view text) {
    if (!text.empty()) {
        data_ = static_cast<char*>(::operator new(text.size()));
        std::memcpy(data_, text.data(), text.size());
        size_ = text.size();
        capacity_ = text.size();
    }
}

void Text::grow_and_append(std::string_view text) {
    // A view can claim more bytes than any object holds, so the sum can pass the largest size;
    // the doubling could too, were a block of more than half of memory ever handed out. Either
    // way the request is the largest size, which no allocator meets, so the exhaustion line
    // names it rather than the small size a wrapped sum would ask for.
    constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
    std::size_t needed = 0;
    if (__builtin_add_overflow(size_, text.size(), &needed)) [[unlikely]] {
        needed = largest;
    }
    const std::size_t doubled = capacity_ <= largest / 2 ? 2 * capacity_ : largest;
    move_to(std::max(needed, doubled), text);
}

void Text::move_to(std::size_t bytes, std::string_view appended) {
    char* storage = static_cast<char*>(::operator new(bytes));
    if (size_ != 0) {
        std::memcpy(storage, data_, size_);
    }
    // The appended bytes may be this text's own, so they are copied before the old block goes.
    if (!appended.empty()) {
        std::memcpy(storage + size_, appended.data(), appended.size());
    }
    release();
    data_ = storage;
    size_ += appended.size();
    capacity_ = bytes;
}

void Text::release() noexcept {
    if (data_ != nullptr) {
        ::operator delete(data_, capacity_);
    }
}

bool write_display(Formatter& out, const Text& text) {
    return write_display(out, text.view());
}

}  // namespace frame
