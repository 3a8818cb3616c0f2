// Owned text: one value owns one UTF-8 byte sequence, and asks the allocator for exactly the
// bytes it needs, so a failed request names the text's own length:
//
//   frame::Text first("Hello, world! 1");   // one request of 15 bytes
//   frame::Text copy = first;               // another 15, for the copy
//   frame::Text moved = std::move(first);   // nothing: the storage changes hands
//   frame::Text empty("");                  // nothing at all
//
// Its bytes come from a literal, whose array says where they end, or from a view; never from a
// pointer, which may point nowhere or at bytes with no zero after them, so `Text t = nullptr;`,
// `t == p` and `t.append(p)` do not compile.
//
// No terminator byte, no room kept inside the object, nothing shared between values. Storage
// comes from the global operator new, so running out of memory ends the process through the
// frame's exhaustion line with the exact request in it.
//
// Appending past the room it has grows it to the larger of what is needed and twice the room
// it had. Doubling keeps a text built by many small appends at a constant cost per byte; taking
// what is needed when that is more means a text that starts empty and gets one append asks for
// exactly its length, as a made-once text does. A need past the largest size asks for the
// largest size, so that the exhaustion line names it rather than a wrapped sum.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "frame/writer.hpp"

namespace frame {

namespace detail {

/// A literal's characters, or any char array's: up to its first zero and never past its end.
template <std::size_t N>
constexpr std::string_view up_to_zero(const char (&text)[N]) noexcept {
    const std::string_view whole(text, N);
    return whole.substr(0, whole.find('\0'));
}

/// What std::string_view would take as the address of bytes ended by a zero: a pointer,
/// nullptr, or a number (0 and NULL are null pointer constants). Nothing says where such bytes
/// end, or that there are any, so owned text refuses them when the program is compiled.
template <class T>
concept not_text = std::is_pointer_v<std::remove_cvref_t<T>> ||
    std::is_null_pointer_v<std::remove_cvref_t<T>> || std::is_integral_v<std::remove_cvref_t<T>>;

template <class T>
inline constexpr bool refused_as_text = false;

template <class T>
constexpr void refuse_as_text() {
    static_assert(refused_as_text<T>,
                  "owned text is never made from a pointer, nullptr or a number: give it a "
                  "string literal, or a std::string_view that says where the bytes end");
}

}  // namespace detail

/// Owned UTF-8 text whose storage is exactly what its operations below say they request.
class Text {
  public:
    /// Empty text, holding no storage.
    Text() noexcept = default;
    /// A copy of a literal, or of any char array, up to its first zero, which is not copied.
    template <std::size_t N>
    Text(const char (&text)[N]) : Text(detail::up_to_zero(text)) {}  // NOLINT: implicit on purpose
    /// Refused: `Text t = nullptr;` and `Text t(pointer);` do not compile. Implicit, so that a
    /// conversion meets the refusal too instead of some other way round it.
    template <detail::not_text T>
    Text(T&&) {  // NOLINT: implicit on purpose
        detail::refuse_as_text<T>();
    }
    /// A copy of the viewed bytes: one request of exactly `text.size()` bytes, none when empty.
    explicit Text(std::string_view text);

    /// Requests exactly `other.size()` bytes, whatever room `other` has.
    Text(const Text& other) : Text(other.view()) {}
    /// Takes over the storage; `other` is left empty. Requests nothing.
    Text(Text&& other) noexcept { take(other); }
    /// Makes the exact copy first, then releases what this text held.
    Text& operator=(const Text& other) {
        if (this != &other) {
            *this = Text(other);
        }
        return *this;
    }
    /// Releases what this text held and takes over `other`'s storage. Requests nothing.
    Text& operator=(Text&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~Text() { release(); }

    /// Adds bytes at the end; they may be this text's own (`t.append(t)`). When they do not
    /// fit, one request makes the room the larger of what is needed and twice what it was.
    void append(std::string_view text) {
        if (text.size() > capacity_ - size_) {
            grow_and_append(text);
        } else if (!text.empty()) {
            std::memcpy(data_ + size_, text.data(), text.size());
            size_ += text.size();
        }
    }
    /// A literal's characters, or a char array's, up to its first zero.
    template <std::size_t N>
    void append(const char (&text)[N]) {
        append(detail::up_to_zero(text));
    }
    /// Refused, as making text from a pointer is.
    template <detail::not_text T>
    void append(T&&) {
        detail::refuse_as_text<T>();
    }

    /// Makes room for `bytes` in all, with one request of exactly that many, unless the text
    /// already has that much.
    void reserve(std::size_t bytes) {
        if (bytes > capacity_) {
            move_to(bytes);
        }
    }

    [[nodiscard]] std::string_view view() const noexcept { return {data_, size_}; }
    operator std::string_view() const noexcept { return view(); }  // NOLINT: implicit on purpose

    /// The first byte; null while the text holds no storage. Not followed by a zero byte.
    [[nodiscard]] const char* data() const noexcept { return data_; }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    /// The bytes the storage has room for.
    [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }

    /// Byte for byte; compares with views and other texts alike.
    friend bool operator==(const Text& text, std::string_view other) noexcept {
        return text.view() == other;
    }
    /// With a literal's characters, or a char array's, up to its first zero.
    template <std::size_t N>
    friend bool operator==(const Text& text, const char (&other)[N]) noexcept {
        return text.view() == detail::up_to_zero(other);
    }
    /// Refused, as making text from a pointer is.
    template <detail::not_text T>
    friend bool operator==(const Text&, T&&) {
        detail::refuse_as_text<T>();
        return false;
    }

  private:
    void grow_and_append(std::string_view text);
    void move_to(std::size_t bytes, std::string_view appended = {});
    void release() noexcept;
    void take(Text& other) noexcept {
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// The display form of owned text: its bytes unchanged.
bool write_display(Formatter& out, const Text& text);

}  // namespace frame
