// Templates: the literal pieces and argument places of one console line or one owned-text
// build, written as a string literal in which {} marks an argument. The literal is split when
// the program is compiled, and a count of {} that differs from the count of arguments is a
// compile error.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "frame/display.hpp"
#include "frame/writer.hpp"

namespace frame {

namespace detail {
// Not constexpr on purpose: reaching it during constant evaluation makes the compiler name it.
void template_placeholder_count_does_not_match_the_arguments();
void template_has_a_brace_that_is_not_a_placeholder();
}  // namespace detail

/// The pieces of a template with `M` argument places: piece i comes before argument i, and
/// piece M after the last argument. Pieces may be empty.
template <std::size_t M>
struct Pieces {
    std::array<std::string_view, M + 1> piece{};
};

template <class... Args>
class Template {
  public:
    static constexpr std::size_t argument_count = sizeof...(Args);

    template <std::size_t N>
    consteval Template(const char (&text)[N]) {  // NOLINT: implicit on purpose
        std::string_view rest(text, N - 1);
        std::size_t count = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '{' && i + 1 < rest.size() && rest[i + 1] == '}') {
                if (count < argument_count) {
                    pieces_.piece[count] = rest.substr(start, i - start);
                }
                ++count;
                ++i;
                start = i + 1;
            } else if (rest[i] == '{' || rest[i] == '}') {
                detail::template_has_a_brace_that_is_not_a_placeholder();
            }
        }
        if (count != argument_count) {
            detail::template_placeholder_count_does_not_match_the_arguments();
        }
        pieces_.piece[argument_count] = rest.substr(start);
        total_ = rest.size() - 2 * argument_count;
    }

    [[nodiscard]] constexpr const Pieces<argument_count>& pieces() const { return pieces_; }
    /// The sum of the pieces' lengths in bytes.
    [[nodiscard]] constexpr std::size_t pieces_length() const { return total_; }

  private:
    Pieces<argument_count> pieces_;
    std::size_t total_ = 0;
};

/// The template type for a call with these arguments; the arguments do not take part in
/// deduction through it, so a literal converts to it.
template <class... Args>
using TemplateFor = Template<std::type_identity_t<Args>...>;

/// Writes the template's pieces and arguments in order, skipping empty pieces, and stops at the
/// first write that fails. Each argument is shown by the `write_display` that overload
/// resolution (with argument-dependent lookup) picks for it.
template <class... Args>
bool write_template(Formatter& out, const Template<Args...>& tmpl, const Args&... args) {
    const auto& pieces = tmpl.pieces().piece;
    std::size_t index = 0;
    bool ok = true;
    auto write_piece = [&](std::string_view piece) {
        if (ok && !piece.empty()) {
            ok = out.write_text(piece);
        }
    };
    (
        [&](const auto& arg) {
            write_piece(pieces[index++]);
            if (ok) {
                ok = write_display(out, arg);
            }
        }(args),
        ...);
    write_piece(pieces[index]);
    return ok;
}

}  // namespace frame
