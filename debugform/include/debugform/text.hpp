// The debug form of text and of single characters: quoted, with every character that would be
// invisible, would break the line or would be read as part of its neighbour written as an
// escape, so that the printed form shows exactly which characters the value holds.
//
//   "tab\there"   "say \"hi\""   "e\u{301}"   'a'   '\''   '"'
#pragma once

#include <string>
#include <string_view>

#include "frame/text.hpp"
#include "frame/writer.hpp"

namespace debugform {

/// Writes `text` in double quotes. Escaped: U+0000 as \0, tab as \t, line feed as \n, carriage
/// return as \r, '"' as \", '\' as \\, and every other character that has Grapheme_Extend or is
/// not printable as \u{hex} (lower-case digits, no leading zeros). Runs of characters that need
/// no escape go to the sink as one text; each escape goes out character by character.
///
/// Bytes that are not UTF-8: each maximal ill-formed subpart (a byte that cannot start a
/// sequence, or the longest start of a sequence that is cut short or goes wrong) is shown as
/// the numeric escape \u{fffd}, while a real U+FFFD REPLACEMENT CHARACTER, being printable,
/// shows as itself; so the two stay apart. "\xE2\x82" shows as one \u{fffd}, "\xC0\xAF" (an
/// overlong '/') as two, an encoded surrogate "\xED\xA0\x80" as three. The output is always
/// valid UTF-8, and nothing past the end of `text` is ever read.
bool write_debug(frame::Formatter& out, std::string_view text);

inline bool write_debug(frame::Formatter& out, const std::string& text) {
    return write_debug(out, std::string_view(text));
}

inline bool write_debug(frame::Formatter& out, const frame::Text& text) {
    return write_debug(out, text.view());
}

inline bool write_debug(frame::Formatter& out, const char* text) {
    return write_debug(out, std::string_view(text));
}

/// Writes `c` in single quotes, escaped as in text except that '\'' is escaped and '"' is not.
/// A value that is no Unicode scalar value (a surrogate, or past U+10FFFF) is not printable and
/// shows as its numeric escape: '\u{d800}'.
bool write_debug(frame::Formatter& out, char32_t c);

/// A char could be a byte of UTF-8 or a small number; say which by converting it.
bool write_debug(frame::Formatter& out, char c) = delete;

}  // namespace debugform
