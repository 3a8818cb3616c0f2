// The record program's types: a user account, a rectangle and a three-integer point, with the
// few operations the program applies to them. Each type has one debug routine that serves both
// debug forms, so a console line shows it with debugform::debug(x) or debugform::pretty(x). None
// has a display form, and no field is ever validated.
#pragma once

#include <cstdint>

#include "frame/text.hpp"
#include "frame/writer.hpp"

namespace roster {

/// A user account. Owns its two texts.
struct User {
    frame::Text username;
    frame::Text email;
    std::int32_t sign_in_count;
    bool active;
};

/// A rectangle by its two sides, in no particular unit.
struct Rectangle {
    std::int32_t width;
    std::int32_t height;
};

/// Three integers known only by their position: `Point(0, 0, 0)`.
struct Point {
    std::int32_t first;
    std::int32_t second;
    std::int32_t third;
};

/// A new, inactive user who has never signed in. Takes the e-mail address first and the name
/// second, the reverse of the field order; both texts are moved in, not copied.
[[nodiscard]] User make_user(frame::Text email, frame::Text username);

/// `width` × `height`. A product outside the signed 32-bit range fails with "attempt to
/// multiply with overflow" at the multiplication inside this routine, not at the caller.
[[nodiscard]] std::int32_t area(const Rectangle& rect);

/// Makes the rectangle square by giving it its height as width.
void make_square(Rectangle& rect);

/// The square with both sides `side`.
[[nodiscard]] Rectangle from_side(std::int32_t side);

/// `User { username: "ann", email: "a@example.com", sign_in_count: 0, active: false }`
bool write_debug(frame::Formatter& out, const User& user);
/// `Rectangle { width: 10, height: 20 }`
bool write_debug(frame::Formatter& out, const Rectangle& rect);
/// `Point(0, 0, 0)`
bool write_debug(frame::Formatter& out, const Point& point);

}  // namespace roster
