// Arguments of console lines and owned-text builds in a debug form, beside the display form
// of plain arguments:
//
//   frame::print("rect1 is {}\n", debugform::debug(rect));    // rect1 is Rectangle { ... }
//   frame::print("rect1 is {}\n", debugform::pretty(rect));   // the pretty debug form
//   frame::Text s = frame::format("{}", debugform::debug(point));
//
// The wrappers hold a reference to the value, so they live no longer than the call they are
// made for.
#pragma once

#include "debugform/forms.hpp"
#include "frame/writer.hpp"

namespace debugform {

/// A value to be shown in the debug form.
template <class T>
struct Debug {
    const T& value;
};

/// A value to be shown in the pretty debug form.
template <class T>
struct Pretty {
    const T& value;
};

template <class T>
[[nodiscard]] Debug<T> debug(const T& value) {
    return Debug<T>{value};
}

template <class T>
[[nodiscard]] Pretty<T> pretty(const T& value) {
    return Pretty<T>{value};
}

namespace detail {
template <class T>
bool write_form(frame::Formatter& out, const T& value, bool is_pretty) {
    frame::FormatOptions options = out.options();
    options.pretty = is_pretty;
    frame::Formatter writer(out.sink(), options);
    return write_debug(writer, value);
}
}  // namespace detail

template <class T>
bool write_display(frame::Formatter& out, const Debug<T>& arg) {
    return detail::write_form(out, arg.value, false);
}

template <class T>
bool write_display(frame::Formatter& out, const Pretty<T>& arg) {
    return detail::write_form(out, arg.value, true);
}

}  // namespace debugform
