// The fixed pieces of the record and tuple forms and the indenting writer. The pieces are
// chosen by the writer's pretty flag alone; the values between them are written by the
// templates in forms.hpp.
#include "debugform/forms.hpp"

namespace debugform {

namespace {

// An empty name writes nothing, so it cannot fail.
bool write_name(frame::Formatter& out, std::string_view name) {
    return name.empty() || out.write_text(name);
}

// The length of `text` up to and including its first line feed, or all of it. What passes
// through here is mostly a few bytes (a name, ": ", ",\n", a number), for which a plain loop
// finds the line feed sooner than a library call does.
std::size_t line_length(std::string_view text) {
    if (text.size() > 32) {
        const std::size_t line_feed = text.find('\n');
        return line_feed == std::string_view::npos ? text.size() : line_feed + 1;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            return i + 1;
        }
    }
    return text.size();
}

}  // namespace

bool IndentWriter::write_text(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = line_length(text);
        const std::string_view piece = text.substr(0, length);
        if (at_line_start && !inner.write_text("    ")) {
            return false;
        }
        at_line_start = piece.back() == '\n';
        if (!inner.write_text(piece)) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

bool IndentWriter::write_char(char32_t c) {
    char bytes[4];
    return write_text(std::string_view(bytes, frame::encode_utf8(c, bytes)));
}

RecordForm begin_record(frame::Formatter& out, std::string_view name) {
    return RecordForm{out, !write_name(out, name), false};
}

bool RecordForm::open_field(std::string_view name) {
    return writer.write_text(has_fields ? ", " : " { ") && write_name(writer, name) &&
           writer.write_text(": ");
}

bool RecordForm::open_pretty_field(frame::Formatter& nested, std::string_view name) {
    return (has_fields || writer.write_text(" {\n")) && write_name(nested, name) &&
           nested.write_text(": ");
}

bool RecordForm::finish() {
    if (!has_fields || failed) {
        return !failed;
    }
    failed = !writer.write_text(writer.pretty() ? "}" : " }");
    return !failed;
}

TupleForm begin_tuple(frame::Formatter& out, std::string_view name) {
    return TupleForm{0, out, !write_name(out, name), name.empty()};
}

bool TupleForm::open_field() {
    return writer.write_text(field_count == 0 ? "(" : ", ");
}

bool TupleForm::open_pretty_field() {
    return field_count != 0 || writer.write_text("(\n");
}

bool TupleForm::finish() {
    if (field_count == 0 || failed) {
        return !failed;
    }
    if (field_count == 1 && nameless && !writer.pretty() && !writer.write_text(",")) {
        failed = true;
        return false;
    }
    failed = !writer.write_text(")");
    return !failed;
}

}  // namespace debugform
