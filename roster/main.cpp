// The record program: builds three users in three ways, a point and a rectangle, and shows
// them in seven console lines, the composite values in the pretty debug form. The values are
// released in reverse order of creation when `main` returns, or when a console line fails.
#include <cstdint>
#include <utility>

#include "debugform/arguments.hpp"
#include "frame/console.hpp"
#include "frame/run.hpp"
#include "frame/text.hpp"
#include "roster/roster.hpp"

namespace roster {

void main() {
    frame::print("Hello, world!\n");

    const User user1{
        .username = "some_name",
        .email = "some_name@example.com",
        .sign_in_count = 0,
        .active = false,
    };
    frame::print("Hello {} from {}\n", user1.username, user1.email);

    // Named first, so the address is made before the name, in the order they are written: the
    // compiler may make a call's arguments in any order (this one makes them right to left).
    frame::Text user2_email = "new_user@example.com";
    frame::Text user2_username = "newUser";
    const User user2 = make_user(std::move(user2_email), std::move(user2_username));
    // Only the count and the flag come from user2; it stays whole for the next line.
    const User user3{
        .username = "user3",
        .email = "user3@example.com",
        .sign_in_count = user2.sign_in_count,
        .active = user2.active,
    };
    frame::print("user 3 -> {}, user 2 -> {}\n", user3.sign_in_count, user2.sign_in_count);

    const Point new_point{0, 0, 0};
    frame::print("new_point -> {}, user3 -> {}\n", debugform::pretty(new_point),
                 debugform::pretty(user3));

    Rectangle rect{.width = 10, .height = 20};
    frame::print(" rect -> {}\n", debugform::pretty(rect));

    // Computed only once line 5 is out, so an overflow here leaves exactly five lines.
    const std::int32_t rect_area = area(rect);
    frame::print("rect area -> {}\n", debugform::pretty(rect_area));

    make_square(rect);
    frame::print("make rectangle into a square -> {}\n", debugform::pretty(rect));
}

}  // namespace roster

int main() {
    frame::run_program(roster::main);
}
