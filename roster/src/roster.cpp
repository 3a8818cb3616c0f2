// The record program's operations and debug routines. The area's multiplication names its own
// line here when it overflows: the caller cannot choose the sides' product, only the rectangle.
#include "roster/roster.hpp"

#include <utility>

#include "debugform/forms.hpp"
#include "frame/checked.hpp"

namespace roster {

User make_user(frame::Text email, frame::Text username) {
    return User{
        .username = std::move(username),
        .email = std::move(email),
        .sign_in_count = 0,
        .active = false,
    };
}

std::int32_t area(const Rectangle& rect) {
    return frame::multiply_i32(rect.width, rect.height);
}

void make_square(Rectangle& rect) {
    rect.width = rect.height;
}

Rectangle from_side(std::int32_t side) {
    return Rectangle{.width = side, .height = side};
}

bool write_debug(frame::Formatter& out, const User& user) {
    return debugform::write_record(out, "User", "username", user.username, "email", user.email,
                                   "sign_in_count", user.sign_in_count, "active", user.active);
}

bool write_debug(frame::Formatter& out, const Rectangle& rect) {
    return debugform::write_record(out, "Rectangle", "width", rect.width, "height", rect.height);
}

bool write_debug(frame::Formatter& out, const Point& point) {
    return debugform::write_tuple(out, "Point", point.first, point.second, point.third);
}

}  // namespace roster
