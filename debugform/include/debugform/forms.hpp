// The record form and the tuple form that every type's debug routine is built from, the
// indenting writer behind the pretty debug form, and the debug routines of the standard and
// fundamental types. A type gets its debug form by one overload found by argument-dependent
// lookup, serving both forms:
//
//   bool write_debug(frame::Formatter& out, const Rectangle& r) {
//       return debugform::begin_record(out, "Rectangle")
//           .field("width", r.width)
//           .field("height", r.height)
//           .finish();
//   }
//
// prints `Rectangle { width: 10, height: 20 }`, or with the writer's pretty flag set
//
//   Rectangle {
//       width: 10,
//       height: 20,
//   }
//
// with no line feed after the closing bracket. Every routine reports false once a write to the
// sink has failed, and writes nothing after that write. Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "debugform/text.hpp"
#include "frame/display.hpp"
#include "frame/writer.hpp"

namespace debugform {

// The routines of standard and fundamental types come first: the templates below find them by
// ordinary lookup where they are defined, since argument-dependent lookup cannot see into this
// namespace for an int or a std::optional.

/// Integers and booleans print as in the display form, in both forms: -128, 255, true.
inline bool write_debug(frame::Formatter& out, std::int8_t value) {
    return frame::write_display(out, value);
}
inline bool write_debug(frame::Formatter& out, std::uint8_t value) {
    return frame::write_display(out, value);
}
inline bool write_debug(frame::Formatter& out, std::int32_t value) {
    return frame::write_display(out, value);
}
inline bool write_debug(frame::Formatter& out, bool value) {
    return frame::write_display(out, value);
}

/// "None", or the tuple "Some" around the value: `Some(5)`.
template <class T>
bool write_debug(frame::Formatter& out, const std::optional<T>& value);

/// A sink that passes text on to `inner` with four blanks at the start of every line. The
/// pretty debug form gives each field a fresh one over the enclosing sink, so a value nested
/// n levels deep gets 4 * n blanks.
class IndentWriter final : public frame::Sink {
  public:
    explicit IndentWriter(frame::Sink& inner_sink) : inner(inner_sink) {}

    /// Writes nothing for empty text; the pending indentation waits for the next text.
    bool write_text(std::string_view text) override;
    bool write_char(char32_t c) override;

    frame::Sink& inner;
    /// The next text written begins a line.
    bool at_line_start = true;
};

/// A record with named fields being written: `Name { a: 1, b: 2 }`. Made by `begin_record`.
struct RecordForm {
    frame::Formatter& writer;
    /// Set by the first write of this record that fails; never cleared.
    bool failed;
    /// Set by the first `field` call, also when its writes are skipped after a failure.
    bool has_fields;

    /// Adds the field `name: value`; `value` is written by its `write_debug`.
    template <class T>
    RecordForm& field(std::string_view name, const T& value);

    /// Closes the record; one without fields stays its bare name. Gives false when any write
    /// of the record failed.
    [[nodiscard]] bool finish();

  private:
    // The pieces before a field's value; in the pretty form `nested` is the field's writer.
    bool open_field(std::string_view name);
    bool open_pretty_field(frame::Formatter& nested, std::string_view name);
};

/// A tuple record being written: `Name(1, 2)`, or `(5,)` when nameless with one field. Made by
/// `begin_tuple`.
struct TupleForm {
    /// `field` calls made so far, skipped ones included.
    std::size_t field_count;
    frame::Formatter& writer;
    /// Set by the first write of this tuple that fails; never cleared.
    bool failed;
    /// The tuple's name is empty.
    bool nameless;

    /// Adds the next positional field.
    template <class T>
    TupleForm& field(const T& value);

    /// Closes the tuple; one without fields stays its bare name. Gives false when any write
    /// of the tuple failed.
    [[nodiscard]] bool finish();

  private:
    bool open_field();
    bool open_pretty_field();
};

/// Writes the record's name and starts its fields.
[[nodiscard]] RecordForm begin_record(frame::Formatter& out, std::string_view name);
/// Writes the tuple's name (empty for a nameless tuple) and starts its fields.
[[nodiscard]] TupleForm begin_tuple(frame::Formatter& out, std::string_view name);

namespace detail {
/// Writes a field's value and the ",\n" that ends a field of the pretty form.
template <class T>
bool write_pretty_value(frame::Formatter& nested, const T& value) {
    return write_debug(nested, value) && nested.write_text(",\n");
}
}  // namespace detail

template <class T>
RecordForm& RecordForm::field(std::string_view name, const T& value) {
    if (!failed) {
        if (writer.pretty()) {
            IndentWriter indent(writer.sink());
            frame::Formatter nested = writer.nested(indent);
            failed =
                !(open_pretty_field(nested, name) && detail::write_pretty_value(nested, value));
        } else {
            failed = !(open_field(name) && write_debug(writer, value));
        }
    }
    has_fields = true;
    return *this;
}

template <class T>
TupleForm& TupleForm::field(const T& value) {
    if (!failed) {
        if (writer.pretty()) {
            if (open_pretty_field()) {
                IndentWriter indent(writer.sink());
                frame::Formatter nested = writer.nested(indent);
                failed = !detail::write_pretty_value(nested, value);
            } else {
                failed = true;
            }
        } else {
            failed = !(open_field() && write_debug(writer, value));
        }
    }
    ++field_count;
    return *this;
}

template <class T>
bool write_debug(frame::Formatter& out, const std::optional<T>& value) {
    if (!value.has_value()) {
        return out.write_text("None");
    }
    return begin_tuple(out, "Some").field(*value).finish();
}

/// A variant without a payload: its name alone, in both forms (`V4`).
inline bool write_unit_variant(frame::Formatter& out, std::string_view name) {
    return name.empty() || out.write_text(name);
}

/// A tuple in one call: `write_tuple(out, "Point", x, y, z)` prints `Point(1, 2, 3)`.
template <class... Values>
bool write_tuple(frame::Formatter& out, std::string_view name, const Values&... values) {
    TupleForm form = begin_tuple(out, name);
    (form.field(values), ...);
    return form.finish();
}

/// A variant with a payload, as the tuple of its values under the variant's name:
/// `V6("::1")`.
template <class First, class... Rest>
bool write_variant(frame::Formatter& out, std::string_view name, const First& first,
                   const Rest&... rest) {
    return write_tuple(out, name, first, rest...);
}

namespace detail {
inline void add_fields(RecordForm&) {}

template <class T, class... Rest>
void add_fields(RecordForm& form, std::string_view name, const T& value, const Rest&... rest) {
    form.field(name, value);
    add_fields(form, rest...);
}
}  // namespace detail

/// A record in one call, names and values alternating:
/// `write_record(out, "Rectangle", "width", w, "height", h)`.
template <class... NamesAndValues>
bool write_record(frame::Formatter& out, std::string_view name,
                  const NamesAndValues&... names_and_values) {
    static_assert(sizeof...(NamesAndValues) % 2 == 0, "each field needs a name and a value");
    RecordForm form = begin_record(out, name);
    detail::add_fields(form, names_and_values...);
    return form.finish();
}

}  // namespace debugform
