// Tests of the record and tuple forms, the indenting writer, the debug forms of integers,
// booleans, optional values and variants, nesting in the pretty form, the console-line
// wrappers, and how a failing sink stops every enclosing form.
#include "debugform/forms.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "debugform/arguments.hpp"
#include "frame/console.hpp"
#include "frame/text.hpp"
#include "recording_sink.hpp"

namespace shapes {

// Types shaped like the programs' own, each with its one debug routine.
struct Rectangle {
    // Declaration order matters only to the brace initializers, as in Rectangle{10, 20}; the order
    // shown in the output comes from the field calls in write_debug.
    std::int32_t width;
    std::int32_t height;
};
// Stands in the namespace of its type so that an unqualified write_debug call, such as the one in
// value below, finds it by argument-dependent lookup.
bool write_debug(frame::Formatter& out, const Rectangle& r) {
    return debugform::begin_record(out, "Rectangle")
        .field("width", r.width)
        .field("height", r.height)
        .finish();
}

struct Point {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
};
// The fields go by position, without names, so the order of these calls is the only thing that
// tells x, y and z apart in the output.
bool write_debug(frame::Formatter& out, const Point& p) {
    return debugform::begin_tuple(out, "Point").field(p.x).field(p.y).field(p.z).finish();
}

struct User {
    std::string username;
    std::string email;
    std::int32_t sign_in_count;
    bool active;
};
// Goes through the one-call form, where names and values alternate in the argument list; Rectangle
// takes the step-by-step form, so the table exercises both.
bool write_debug(frame::Formatter& out, const User& u) {
    return debugform::write_record(out, "User", "username", u.username, "email", u.email,
                                   "sign_in_count", u.sign_in_count, "active", u.active);
}

enum class Kind { V4, V6 };
bool write_debug(frame::Formatter& out, Kind kind) {
    // Anything other than V4 is shown as V6, so a third enumerator would need a branch of its own
    // here and in the routine for Ip.
    return debugform::write_unit_variant(out, kind == Kind::V4 ? "V4" : "V6");
}

struct Address {
    Kind kind;
    std::string address;
};
bool write_debug(frame::Formatter& out, const Address& a) {
    return debugform::write_record(out, "Address", "kind", a.kind, "address", a.address);
}

// A variant with a payload.
struct Ip {
    Kind kind;
    std::string text;
};
// Unlike the routine for Kind alone, this puts the text in parentheses after the variant's name:
// Kind::V6 with "x" gives V6("x").
bool write_debug(frame::Formatter& out, const Ip& ip) {
    return debugform::write_variant(out, ip.kind == Kind::V4 ? "V4" : "V6", ip.text);
}

struct Line {
    Point from;
    std::optional<Point> to;
};
// The optional field mixes the library's form with this namespace's: a set value shows as
// Some(Point(4, 5, 6)), the inner part coming from the routine for Point above.
bool write_debug(frame::Formatter& out, const Line& l) {
    return debugform::begin_record(out, "Line").field("from", l.from).field("to", l.to).finish();
}

}  // namespace shapes

namespace {

using debugform::testing::RecordingSink;
using debugform::testing::written;
using shapes::Kind;
using shapes::Point;

// One row of the table: a label for failure traces, a routine that writes the value, and the exact
// text expected in each of the two forms.
struct Case {
    const char* what;
    // Called many times per row, once for each form and again for each failing write, so it must
    // write the same pieces every time and keep no state between calls.
    std::function<bool(frame::Formatter&)> write;
    std::string debug;
    std::string pretty;
};

// Wraps a value in a routine of the type Case wants. The closure owns its value, because the table
// outlives the temporaries its rows are built from.
template <class T>
std::function<bool(frame::Formatter&)> value(T v) {
    return [v = std::move(v)](frame::Formatter& out) {
        using debugform::write_debug;
        // The using-declaration brings in the overloads for types such as std::int32_t and
        // std::optional<bool>, for which argument-dependent lookup would not search debugform; the
        // types in shapes are still found through their own namespace.
        return write_debug(out, v);
    };
}

const std::vector<Case>& cases() {
    using debugform::begin_record;
    using debugform::begin_tuple;
    // Built on the first call and kept until the program ends, so both tests that walk the table
    // share one copy and the returned reference stays valid.
    static const std::vector<Case> all = {
        {"record", value(shapes::Rectangle{10, 20}), "Rectangle { width: 10, height: 20 }",
         "Rectangle {\n    width: 10,\n    height: 20,\n}"},
        {"tuple", value(Point{0, 0, 0}), "Point(0, 0, 0)", "Point(\n    0,\n    0,\n    0,\n)"},
        {"record of four fields", value(shapes::User{"someone123", "a\"b@c", 1, true}),
         R"(User { username: "someone123", email: "a\"b@c", sign_in_count: 1, active: true })",
         "User {\n    username: \"someone123\",\n    email: \"a\\\"b@c\",\n"
         "    sign_in_count: 1,\n    active: true,\n}"},
        {"record without fields",
         [](frame::Formatter& out) { return begin_record(out, "Empty").finish(); }, "Empty",
         "Empty"},
        {"tuple without fields",
         [](frame::Formatter& out) { return begin_tuple(out, "Unit").finish(); }, "Unit", "Unit"},
        {"nameless tuple without fields",
         [](frame::Formatter& out) { return begin_tuple(out, "").finish(); }, "", ""},
        {"nameless tuple of one field",
         [](frame::Formatter& out) { return begin_tuple(out, "").field(5).finish(); }, "(5,)",
         "(\n    5,\n)"},
        {"nameless tuple of two fields",
         [](frame::Formatter& out) { return debugform::write_tuple(out, "", 1, 2); }, "(1, 2)",
         "(\n    1,\n    2,\n)"},
        {"record with an empty name",
         [](frame::Formatter& out) { return begin_record(out, "").field("a", 1).finish(); },
         " { a: 1 }", " {\n    a: 1,\n}"},
        {"field with an empty name",
         [](frame::Formatter& out) { return begin_record(out, "R").field("", 1).finish(); },
         "R { : 1 }", "R {\n    : 1,\n}"},
        {"None", value(std::optional<std::int32_t>{}), "None", "None"},
        {"Some", value(std::optional<std::int32_t>{5}), "Some(5)", "Some(\n    5,\n)"},
        {"Some of a text", value(std::optional<std::string>{"x"}), "Some(\"x\")",
         "Some(\n    \"x\",\n)"},
        {"owned text", value(frame::Text("say \"hi\"\n")), R"("say \"hi\"\n")",
         R"("say \"hi\"\n")"},
        {"owned text with spare room shows its bytes, not its room",
         [](frame::Formatter& out) {
             frame::Text text("ab");
             text.append("c");  // room for 4
             using debugform::write_debug;
             // The text now holds three bytes, so a routine that went by the capacity would show a
             // fourth one after the c.
             return write_debug(out, text);
         },
         R"("abc")", R"("abc")"},
        {"Some of owned text", value(std::optional<frame::Text>{"x"}), "Some(\"x\")",
         "Some(\n    \"x\",\n)"},
        {"owned text in a record",
         [](frame::Formatter& out) {
             const frame::Text text("e\u0301");
             return begin_record(out, "Note").field("text", text).finish();
         },
         R"(Note { text: "e\u{301}" })", "Note {\n    text: \"e\\u{301}\",\n}"},
        {"Some of None", value(std::optional<std::optional<bool>>{std::optional<bool>{}}),
         "Some(None)", "Some(\n    None,\n)"},
        {"two levels", value(std::optional<Point>{Point{1, 2, 3}}), "Some(Point(1, 2, 3))",
         "Some(\n    Point(\n        1,\n        2,\n        3,\n    ),\n)"},
        {"three levels",
         value(std::optional<shapes::Line>{shapes::Line{{1, 2, 3}, Point{4, 5, 6}}}),
         "Some(Line { from: Point(1, 2, 3), to: Some(Point(4, 5, 6)) })",
         "Some(\n"
         "    Line {\n"
         "        from: Point(\n"
         "            1,\n"
         "            2,\n"
         "            3,\n"
         "        ),\n"
         "        to: Some(\n"
         "            Point(\n"
         "                4,\n"
         "                5,\n"
         "                6,\n"
         "            ),\n"
         "        ),\n"
         "    },\n"
         ")"},
        {"unit variant", value(Kind::V4), "V4", "V4"},
        {"unit variant inside a record", value(shapes::Address{Kind::V4, "127.0.0.1"}),
         R"(Address { kind: V4, address: "127.0.0.1" })",
         "Address {\n    kind: V4,\n    address: \"127.0.0.1\",\n}"},
        {"variant with a payload", value(shapes::Ip{Kind::V6, "ip address v6 address"}),
         R"(V6("ip address v6 address"))", "V6(\n    \"ip address v6 address\",\n)"},
        {"text with a line feed in a record",
         [](frame::Formatter& out) {
             // The line feed is escaped before it reaches the output, so the pretty form keeps
             // this field on one line and adds no indentation inside the text.
             return begin_record(out, "Note").field("text", "two\nlines").finish();
         },
         R"(Note { text: "two\nlines" })", "Note {\n    text: \"two\\nlines\",\n}"},
        {"most negative i32", value(std::int32_t{-2147483647 - 1}), "-2147483648", "-2147483648"},
        {"most negative i8", value(std::int8_t{-128}), "-128", "-128"},
        {"largest u8", value(std::uint8_t{255}), "255", "255"},
        {"integers of every width in a record",
         [](frame::Formatter& out) {
             // The 8-bit types are usually aliases of character types, so this also checks that
             // they are shown as numbers: 200, not the byte with that value.
             return debugform::write_record(out, "Ints", "a", std::int8_t{-1}, "b",
                                            std::uint8_t{200}, "c", std::int32_t{7});
         },
         "Ints { a: -1, b: 200, c: 7 }", "Ints {\n    a: -1,\n    b: 200,\n    c: 7,\n}"},
        {"booleans",
         [](frame::Formatter& out) { return debugform::write_tuple(out, "B", true, false); },
         "B(true, false)", "B(\n    true,\n    false,\n)"},
    };
    return all;
}

TEST(DebugForms, DebugAndPrettyForms) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // Compares the text alone, since written drops the routine's result; that an undisturbed
        // write also reports success is asserted in FailingWriteStopsEveryEnclosingForm.
        EXPECT_EQ(written(c.write, false), c.debug);
        EXPECT_EQ(written(c.write, true), c.pretty);
    }
}

TEST(DebugForms, StepsAndOneCallFormsAgree) {
    const auto steps = [](frame::Formatter& out) {
        return debugform::begin_record(out, "R").field("a", 1).field("b", "x").finish();
    };
    const auto one_call = [](frame::Formatter& out) {
        return debugform::write_record(out, "R", "a", 1, "b", "x");
    };
    for (const bool pretty : {false, true}) {
        // Holds the two ways against each other rather than against a literal, so a change to the
        // layout must reach both.
        EXPECT_EQ(written(steps, pretty), written(one_call, pretty));
    }
}

// The first failing write ends the whole value: for every k, a sink that fails at its k-th
// write keeps exactly the k - 1 writes before it, sees no write after it, and every routine
// reports failure.
TEST(DebugForms, FailingWriteStopsEveryEnclosingForm) {
    for (const Case& c : cases()) {
        for (const bool pretty : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (pretty ? ", pretty" : ", debug"));
            // A first run without failures records every write; its count bounds the loop below,
            // and its pieces are the reference for the runs that fail.
            RecordingSink whole;
            frame::Formatter whole_out(whole, frame::FormatOptions{.pretty = pretty});
            ASSERT_TRUE(c.write(whole_out));
            // Stops at the number of writes the whole value takes, because with a larger k the
            // sink would never fail and the routine would rightly return true.
            for (std::size_t k = 1; k <= whole.attempts; ++k) {
                SCOPED_TRACE("failing write " + std::to_string(k));
                RecordingSink sink(k);
                frame::Formatter out(sink, frame::FormatOptions{.pretty = pretty});
                EXPECT_FALSE(c.write(out));
                // The sink refuses only its k-th write and would accept a later one, so a form
                // that carried on after the failure would show up here as k + 1 attempts or more.
                EXPECT_EQ(sink.attempts, k);
                // The successful pieces before the failure: none for k = 1, and the first two for
                // k = 3.
                const std::vector<std::string> before(
                    whole.writes.begin(),
                    whole.writes.begin() + static_cast<std::ptrdiff_t>(k - 1));
                EXPECT_EQ(sink.writes, before);
            }
        }
    }
}

TEST(DebugForms, FailedFormKeepsCountingFields) {
    RecordingSink tuple_sink(1);
    frame::Formatter tuple_out(tuple_sink, frame::FormatOptions{});
    // The sink refuses its first write, the name, so the form has already failed before it gets a
    // field.
    debugform::TupleForm tuple = debugform::begin_tuple(tuple_out, "T");
    EXPECT_TRUE(tuple.failed);
    // Each call returns the form itself, so the chain updates tuple: the count reaches 2 although
    // neither field is sent to the sink.
    tuple.field(1).field(2);
    EXPECT_EQ(tuple.field_count, 2u);
    EXPECT_FALSE(tuple.finish());
    EXPECT_EQ(tuple_sink.attempts, 1u);

    RecordingSink record_sink(1);
    frame::Formatter record_out(record_sink, frame::FormatOptions{.pretty = true});
    debugform::RecordForm record = debugform::begin_record(record_out, "R");
    EXPECT_FALSE(record.has_fields);
    // The flag changes even though the name could not be written, just as the tuple's count does;
    // the single attempt checked below shows that nothing more was sent.
    record.field("a", 1);
    EXPECT_TRUE(record.has_fields);
    EXPECT_FALSE(record.finish());
    EXPECT_EQ(record_sink.attempts, 1u);
}

// Each element of texts is passed in a call of its own, so a case can split a line across several
// writes; result is everything that arrives, joined.
struct IndentCase {
    std::vector<std::string> texts;
    std::string result;
};

TEST(IndentWriter, IndentsEveryLine) {
    // Indentation belongs to lines, not to calls: in the case "a", "b\n", "c", the b continues an
    // open line and gets none, while c starts a new one. A final line feed leaves no trailing
    // spaces, since the next indentation is only written with the next text.
    const IndentCase cases[] = {
        {{"a"}, "    a"},
        {{"a\nb"}, "    a\n    b"},
        {{"a\n", "b\n"}, "    a\n    b\n"},
        {{"a", "b\n", "c"}, "    ab\n    c"},
        {{"\n\n"}, "    \n    \n"},
        {{""}, ""},
        // The pending indentation waits for the first text that is not empty.
        {{"a\n", "", "b"}, "    a\n    b"},
    };
    for (const IndentCase& c : cases) {
        RecordingSink inner;
        // A new writer for each case, because it remembers between calls whether it stands at the
        // start of a line; it begins there, so the first text is indented.
        debugform::IndentWriter indent(inner);
        for (const std::string& text : c.texts) {
            EXPECT_TRUE(indent.write_text(text));
        }
        EXPECT_EQ(inner.text, c.result);
    }
}

// Texts longer than 32 bytes take another path to their line feeds than short ones; each line
// must still go out as a piece of its own behind its indentation. The sink gives up after far
// more writes than any case needs, so a scan that stops advancing fails instead of hanging.
TEST(IndentWriter, LongTextsAreCutAtEveryLineFeed) {
    // At 40 bytes, either run alone is past the 32 at which the search for line feeds changes.
    const std::string a(40, 'a');
    const std::string b(40, 'b');
    struct LongCase {
        std::string text;
        std::vector<std::string> writes;
    };
    // The expected pieces pin down the cuts as well as the text: a line goes out together with its
    // line feed, and its indentation is a separate write before it.
    const LongCase cases[] = {
        {a + "\n" + b, {"    ", a + "\n", "    ", b}},
        {a + b + "\n", {"    ", a + b + "\n"}},
        {"\n" + a + b, {"    ", "\n", "    ", a + b}},
        {a + "\n\n" + b + "\n", {"    ", a + "\n", "    ", "\n", "    ", b + "\n"}},
        {"x\n" + a + "\ny", {"    ", "x\n", "    ", a + "\n", "    ", "y"}},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingSink inner(100);
        debugform::IndentWriter indent(inner);
        EXPECT_TRUE(indent.write_text(c.text));
        EXPECT_EQ(inner.writes, c.writes);
        // Only a text that ends in a line feed leaves the next indentation pending. Reading back()
        // relies on no case being empty.
        EXPECT_EQ(indent.at_line_start, c.text.back() == '\n');
    }
}

TEST(IndentWriter, CharacterIsTextOfOneCharacter) {
    RecordingSink inner;
    debugform::IndentWriter indent(inner);
    EXPECT_TRUE(indent.write_char(U'\u00e9'));
    // The line is already open after the first character, so the line feed goes out without
    // indentation and makes the writer ready to indent again.
    EXPECT_TRUE(indent.write_char(U'\n'));
    EXPECT_TRUE(indent.at_line_start);
    EXPECT_EQ(inner.writes, (std::vector<std::string>{"    ", "\u00e9", "\n"}));
}

TEST(IndentWriter, StopsAtFirstFailure) {
    RecordingSink inner(2);  // fails on "a\n", after the indentation
    debugform::IndentWriter indent(inner);
    EXPECT_FALSE(indent.write_text("a\nb"));
    // The indentation is the first attempt and the refused line the second; a third would mean the
    // writer went on to the line with b.
    EXPECT_EQ(inner.attempts, 2u);
    EXPECT_EQ(inner.text, "    ");
}

TEST(DebugArguments, ConsoleTemplatesShowBothDebugForms) {
    const shapes::Rectangle rect{30, 50};
    EXPECT_EQ(frame::format("rect1 is {}", debugform::debug(rect)),
              "rect1 is Rectangle { width: 30, height: 50 }");
    // The outermost closing bracket is followed directly by the rest of the line.
    EXPECT_EQ(frame::format("a {}, b {}!", debugform::pretty(Point{1, 2, 3}), 7),
              "a Point(\n    1,\n    2,\n    3,\n), b 7!");
    // A quote inside the text is escaped within the added quotes, and the pretty form of a plain
    // boolean is the same single word as its debug form.
    EXPECT_EQ(frame::format("{} {}", debugform::debug("q\""), debugform::pretty(true)),
              "\"q\\\"\" true");
}

}  // namespace
