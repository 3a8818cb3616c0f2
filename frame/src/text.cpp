// The storage of owned text: every request goes to the global operator new for exactly the
// bytes wanted, so the frame's replacement reports the size this text asked for.
#include "frame/text.hpp"

#include <algorithm>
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

void Text::grow_for(std::size_t more) {
    // Both sizes are of objects in memory, so neither the sum nor the doubling can wrap.
    move_to(std::max(size_ + more, 2 * capacity_));
}

void Text::move_to(std::size_t bytes) {
    char* storage = static_cast<char*>(::operator new(bytes));
    if (size_ != 0) {
        std::memcpy(storage, data_, size_);
    }
    release();
    data_ = storage;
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
