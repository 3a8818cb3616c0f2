// The line-buffering rules against a recording stream: which bytes reach the stream in which
// write, and what each kind of stream error leaves behind.
#include "frame/line_writer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using frame::LineWriter;
using frame::StreamError;
using frame::StreamResult;

// Records every write it accepts. Scripted answers (an errno, or a cap on the bytes taken) are
// used up one per write call; after them it takes everything. Every call is logged with where its
// bytes came from and what it was answered.
class RecordingStream final : public frame::Stream {
  public:
    // The defaults describe a stream that accepts whatever it is offered. In a script, {EINTR}
    // fails with that error, {0, 3} takes at most 3 bytes, and {0, 0} succeeds without taking one.
    struct Answer {
        int error = 0;
        std::size_t max_taken = SIZE_MAX;
    };
    // The pointer is kept for its address alone, to tell later whether the bytes lay in the
    // writer's buffer; the bytes themselves are copied into the list of writes.
    struct Call {
        const char* data;
        std::size_t size;
        StreamResult result;
    };

    // An answer with an error takes nothing, whatever its cap says. Refused and interrupted calls
    // still enter the log, so the log can be longer than the list of writes.
    StreamResult write(const char* data, std::size_t size) override {
        ++calls;
        Answer answer;
        if (!script.empty()) {
            answer = script.front();
            script.pop_front();
        }
        StreamResult result{0, answer.error};
        if (answer.error == 0) {
            result.taken = std::min(size, answer.max_taken);
            // A call that takes zero bytes adds no empty string, so expected lists hold only text
            // that got through.
            if (result.taken != 0) {
                writes.emplace_back(data, result.taken);
            }
        }
        log.push_back({data, size, result});
        return result;
    }

    // Sizes as offered, not as taken. Comparing these shows whether two writers made the same
    // calls, retries included, even where the accepted bytes agree.
    std::vector<std::size_t> offered_sizes() const {
        std::vector<std::size_t> sizes;
        for (const Call& call : log) {
            sizes.push_back(call.size);
        }
        return sizes;
    }

    // For tests where partial writes split the text at places that do not matter.
    std::string all() const {
        std::string joined;
        for (const auto& w : writes) {
            joined += w;
        }
        return joined;
    }

    std::deque<Answer> script;
    std::vector<std::string> writes;
    std::vector<Call> log;
    int calls = 0;
};

using Writes = std::vector<std::string>;

// The true passed to the writer turns line buffering on.
TEST(LineWriter, LineOnEmptyBufferIsOneDirectWrite) {
    RecordingStream stream;
    LineWriter writer(stream, true);
    EXPECT_FALSE(writer.write("Hello, world!\n").failed());
    EXPECT_EQ(stream.writes, Writes{"Hello, world!\n"});
    EXPECT_EQ(writer.buffered(), "");
}

// "Got: " and "1" are held back, and the line feed releases all three as one write of 7 bytes. No
// stream write may begin or end inside a line here.
TEST(LineWriter, FragmentsOfOneLineReachTheStreamTogether) {
    RecordingStream stream;
    LineWriter writer(stream, true);
    for (const char* fragment : {"Got: ", "1", "\n", "Got: ", "-2", "\n"}) {
        EXPECT_FALSE(writer.write(fragment).failed());
    }
    EXPECT_EQ(stream.writes, (Writes{"Got: 1\n", "Got: -2\n"}));
}

TEST(LineWriter, TextWithoutLineFeedWaitsForOneOrForFlush) {
    RecordingStream stream;
    LineWriter writer(stream, true);
    writer.write("no line feed yet");
    EXPECT_TRUE(stream.writes.empty());
    writer.write(" still");
    EXPECT_TRUE(stream.writes.empty());
    EXPECT_FALSE(writer.flush().failed());
    EXPECT_EQ(stream.writes, Writes{"no line feed yet still"});
}

// The split is at the last line feed, not the first: "a\nb\n" leaves as a single write of 4 bytes.
// The "c" kept behind must then come out ahead of "d\n", in the same write.
TEST(LineWriter, TextAfterTheLastLineFeedStaysBuffered) {
    RecordingStream stream;
    LineWriter writer(stream, true);
    writer.write("a\nb\nc");
    EXPECT_EQ(stream.writes, Writes{"a\nb\n"});
    EXPECT_EQ(writer.buffered(), "c");
    writer.write("d\n");
    EXPECT_EQ(stream.writes, (Writes{"a\nb\n", "cd\n"}));
}

// Sizes at the buffer's edge: what goes through the buffer and what goes straight to the stream.
TEST(LineWriter, BufferEdges) {
    // These lengths sit around a buffer of 1024 bytes: one short of it, exactly its size, and more
    // than twice its size.
    const std::string k1023(1023, 'x');
    const std::string k1024(1024, 'y');
    const std::string k2049(2049, 'z');
    struct Case {
        const char* name;
        std::vector<std::string> fragments;
        Writes expected;
        std::string left_buffered;
    };
    // A fragment that exactly fills the free space is stored without a write-out, while one of
    // 1024 bytes or more skips the buffer. In the fifth case 1000 bytes leave room for 24, so the
    // line of 50 forces out the 1000 first and then leaves in a write of its own.
    const Case cases[] = {
        {"1023 then a line feed fills the buffer exactly", {k1023, "\n"}, {k1023 + "\n"}, ""},
        {"1024 without line feed goes straight out", {k1024}, {k1024}, ""},
        {"2049 without line feed goes straight out", {k2049}, {k2049}, ""},
        {"buffered text goes out before a long fragment", {"ab", k1024}, {"ab", k1024}, ""},
        {"a line that no longer fits pushes the buffer out first",
         {std::string(1000, 'p'), std::string(49, 'q') + "\n"},
         {std::string(1000, 'p'), std::string(49, 'q') + "\n"},
         ""},
        {"a long line with a short tail", {k2049 + "\ntail"}, {k2049 + "\n"}, "tail"},
        {"1023 then one byte fits exactly and waits", {k1023, "!"}, {}, k1023 + "!"},
    };
    // Each case gets a fresh stream and writer, so nothing left buffered by one case reaches the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStream stream;
        LineWriter writer(stream, true);
        for (const std::string& fragment : c.fragments) {
            EXPECT_FALSE(writer.write(fragment).failed());
        }
        EXPECT_EQ(stream.writes, c.expected);
        EXPECT_EQ(writer.buffered(), c.left_buffered);
    }
}

TEST(LineWriter, InterruptedWritesAreRepeated) {
    RecordingStream stream;
    // The direct path: the first call is interrupted, the second takes "Hel", the third is
    // interrupted, and the fourth, past the script's end, takes the remaining 11 bytes. EINTR must
    // neither surface as an error nor lose the position.
    stream.script = {{EINTR}, {0, 3}, {EINTR}};
    LineWriter writer(stream, true);
    EXPECT_FALSE(writer.write("Hello, world!\n").failed());
    EXPECT_EQ(stream.all(), "Hello, world!\n");

    RecordingStream buffered_stream;
    LineWriter buffered(buffered_stream, true);
    buffered.write("abc");
    // The same for bytes that go out from the buffer: after the interruption one byte, "a", is
    // taken, then another interruption, then "bcdef\n".
    buffered_stream.script = {{EINTR}, {0, 1}, {EINTR}};
    EXPECT_FALSE(buffered.write("def\n").failed());
    EXPECT_EQ(buffered_stream.all(), "abcdef\n");
}

TEST(LineWriter, ZeroByteWritesHaveTheirFixedErrors) {
    char text[64];
    {
        RecordingStream stream;
        // An accepted write of no bytes has to end in an error, since repeating it might never
        // make progress. The empty buffer makes this the direct path, which has its own message.
        stream.script = {{0, 0}};
        LineWriter writer(stream, true);
        const StreamError e = writer.write("direct\n");
        // Copied into the caller's buffer, where the print failure builds its message on it.
        const std::string_view described = e.describe(text, sizeof text);
        EXPECT_EQ(described, "failed to write whole buffer");
        EXPECT_EQ(described.data(), text);
    }
    {
        RecordingStream stream;
        LineWriter writer(stream, true);
        writer.write("buffered");
        // Here text is already buffered, so the line feed joins it and the failure comes from
        // writing out the buffer, with the other message.
        stream.script = {{0, 0}};
        const StreamError e = writer.write("\n");
        const std::string_view described = e.describe(text, sizeof text);
        EXPECT_EQ(described, "failed to write the buffered data");
        EXPECT_EQ(described.data(), text);
        // The line feed was stored before the write-out was tried, so it stays along with the
        // text.
        EXPECT_EQ(writer.buffered(), "buffered\n");
    }
}

// The numbers and wording expected here are those of Linux.
TEST(LineWriter, OsErrorsShowTheSystemTextAndCode) {
    char text[128];
    EXPECT_EQ(StreamError::os(EPIPE).describe(text, sizeof text), "Broken pipe (os error 32)");
    EXPECT_EQ(StreamError::os(ENOSPC).describe(text, sizeof text),
              "No space left on device (os error 28)");
}

TEST(LineWriter, FailedWriteOutKeepsTheUnwrittenBytesInOrder) {
    RecordingStream stream;
    LineWriter writer(stream, true);
    writer.write("first ");
    // The whole line, "first line\n", is in the buffer when the write-out starts. The stream takes
    // "fi" and then fails, so exactly the other 9 bytes must remain, in order and without
    // repeating the two already sent.
    stream.script = {{0, 2}, {EPIPE}};
    const StreamError e = writer.write("line\n");
    ASSERT_TRUE(e.failed());
    EXPECT_EQ(e.code(), EPIPE);
    EXPECT_EQ(stream.writes, Writes{"fi"});
    EXPECT_EQ(writer.buffered(), "rst line\n");

    // The buffer ends in a line feed: the next fragment first retries the write-out.
    EXPECT_FALSE(writer.write("next").failed());
    EXPECT_EQ(stream.writes, (Writes{"fi", "rst line\n"}));
    EXPECT_EQ(writer.buffered(), "next");

    // The clean-up's write-out is one more try; its error leaves the bytes where they were.
    stream.script = {{EPIPE}};
    EXPECT_TRUE(writer.flush().failed());
    EXPECT_EQ(writer.buffered(), "next");
    EXPECT_FALSE(writer.flush().failed());
    EXPECT_EQ(stream.writes.back(), "next");
}

// With false there is no waiting for a line feed: two fragments make two writes, and the final
// flush has nothing to send yet still succeeds.
TEST(LineWriter, UnbufferedWriterHandsEveryFragmentOnAtOnce) {
    RecordingStream stream;
    LineWriter writer(stream, false);
    writer.write("no line feed");
    writer.write("\n");
    EXPECT_EQ(stream.writes, (Writes{"no line feed", "\n"}));
    EXPECT_FALSE(writer.flush().failed());
}

// The rules written out as plainly as possible, over a std::string buffer, to check the writer's
// quicker paths against.
class ReferenceWriter {
  public:
    // Only the stream's address is kept, so the stream must outlive this object.
    explicit ReferenceWriter(frame::Stream& stream) : stream_(&stream) {}

    // Everything up to the last line feed is sent now, and the tail after it is stored. If sending
    // fails, the method returns before storing the tail, so the tail is not kept. A line sent
    // directly loses its unsent rest on an error, whereas one that went through the buffer stays
    // there.
    StreamError write(std::string_view fragment) {
        const std::size_t last = fragment.rfind('\n');
        if (last != std::string_view::npos) {
            const std::string_view line = fragment.substr(0, last + 1);
            if (buffer_.empty()) {
                if (StreamError e = direct(line); e.failed()) {
                    return e;
                }
            } else {
                if (StreamError e = add(line); e.failed()) {
                    return e;
                }
                if (StreamError e = flush(); e.failed()) {
                    return e;
                }
            }
            return add(fragment.substr(last + 1));
        }
        // A successful flush empties the buffer and tails hold no line feed, so a line feed at the
        // end means an earlier write-out failed. It is retried before new text is added; if it
        // fails again, the new fragment is not stored.
        if (!buffer_.empty() && buffer_.back() == '\n') {
            if (StreamError e = flush(); e.failed()) {
                return e;
            }
        }
        return add(fragment);
    }

    // Sends until the buffer is empty, making no call at all when it already is. An interruption
    // repeats the same call.
    StreamError flush() {
        while (!buffer_.empty()) {
            const StreamResult r = stream_->write(buffer_.data(), buffer_.size());
            if (r.error == EINTR) {
                continue;
            }
            if (r.error != 0) {
                return StreamError::os(r.error);
            }
            if (r.taken == 0) {
                return StreamError::buffered_data();
            }
            // Only accepted bytes are removed, after each call, so an error on a later call leaves
            // precisely the unsent ones at the front.
            buffer_.erase(0, r.taken);
        }
        return {};
    }

    const std::string& buffered() const { return buffer_; }

  private:
    // Text that is larger than the free space forces a flush first; an exact fit does not. With
    // 1023 bytes stored, one more byte fills the buffer without any stream call.
    StreamError add(std::string_view text) {
        const std::size_t free_space = LineWriter::capacity - buffer_.size();
        if (text.size() < free_space) {
            buffer_ += text;
            return {};
        }
        if (text.size() > free_space) {
            if (StreamError e = flush(); e.failed()) {
                return e;
            }
        }
        // The buffer is empty whenever this holds: either it was just flushed, or the free space
        // equals the full capacity. Going past it therefore cannot put new text ahead of older
        // text.
        if (text.size() >= LineWriter::capacity) {
            return direct(text);
        }
        buffer_ += text;
        return {};
    }

    // Sends text without storing it. On an error the caller learns only the error, and the bytes
    // not yet taken are not kept for a retry.
    StreamError direct(std::string_view text) {
        while (!text.empty()) {
            const StreamResult r = stream_->write(text.data(), text.size());
            if (r.error == EINTR) {
                continue;
            }
            if (r.error != 0) {
                return StreamError::os(r.error);
            }
            if (r.taken == 0) {
                return StreamError::whole_buffer();
            }
            text.remove_prefix(r.taken);
        }
        return {};
    }

    frame::Stream* stream_;
    std::string buffer_;
};

// Random fragments (short ones with line feeds anywhere, some near and past the buffer's size,
// and in some rounds long runs without any line feed) against scripted stream answers, a few per
// write call: the writer and the reference must make the same stream calls, report the same
// errors and keep the same bytes buffered. The answers include partial writes and errors back to
// back, so a write-out that is cut short and then fails does occur, and is counted to prove it.
TEST(LineWriter, AgreesWithTheRulesOnRandomFragments) {
    // The fixed seed makes every run use the same sequence, so a reported round and step can be
    // reproduced.
    std::mt19937 random(20261221);
    // Gives 0 to n - 1; n must be positive, as the remainder by zero is undefined.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto random_answer = [&] {
        RecordingStream::Answer answer;
        switch (pick(8)) {
            case 0:
                answer.error = EINTR;
                break;
            case 1:
                // EAGAIN stands beside EPIPE because only EINTR is repeated; both of these must be
                // reported.
                answer.error = pick(2) == 0 ? EPIPE : EAGAIN;
                break;
            case 2:
                answer.max_taken = 0;
                break;
            case 3:
            case 4:
                // Caps run from 1 to 20 bytes or from 1 to 1100, so cuts fall both early in a
                // write and near the buffer's full size.
                answer.max_taken = static_cast<std::size_t>(1 + pick(pick(2) == 0 ? 20 : 1100));
                break;
            default:
                break;
        }
        return answer;
    };
    // One line feed in this many bytes; 0: none at all.
    const int line_feed_odds[] = {2, 6, 40, 400, 0};
    int cut_then_failed_write_outs = 0;
    for (int round = 0; round < 400; ++round) {
        const int odds = line_feed_odds[pick(5)];
        RecordingStream stream;
        RecordingStream reference_stream;
        LineWriter writer(stream, true);
        ReferenceWriter reference(reference_stream);
        // The counting below takes this address and the capacity that follows it as the writer's
        // storage for the whole round.
        const char* const buffer = writer.buffered().data();
        for (int step = 0; step < 40; ++step) {
            // Seven in ten fragments have 0 to 39 bytes, two in ten have 990 to 1049, around the
            // buffer's size, and one in ten has up to 2099.
            const int kind = pick(10);
            const std::size_t size = kind < 7   ? static_cast<std::size_t>(pick(40))
                                     : kind < 9 ? static_cast<std::size_t>(990 + pick(60))
                                                : static_cast<std::size_t>(pick(2100));
            std::string fragment(size, 'a');
            for (char& c : fragment) {
                // The test for zero odds must come first, or pick would divide by zero.
                c = static_cast<char>(odds != 0 && pick(odds) == 0 ? '\n' : 'a' + pick(26));
            }
            std::deque<RecordingStream::Answer> script;
            for (int n = pick(4); n > 0; --n) {
                script.push_back(random_answer());
            }
            // Both streams get equal copies, and assigning replaces answers left unused by the
            // previous step, so each step starts with the two in agreement.
            stream.script = script;
            reference_stream.script = script;
            const std::size_t first_call = stream.log.size();
            const StreamError got = writer.write(fragment);
            const StreamError expected = reference.write(fragment);
            // The assertions stop the test at the first difference, because later steps would only
            // compare states that have already drifted apart.
            ASSERT_EQ(got.kind(), expected.kind()) << "round " << round << " step " << step;
            ASSERT_EQ(got.code(), expected.code());
            ASSERT_EQ(stream.writes, reference_stream.writes);
            ASSERT_EQ(stream.offered_sizes(), reference_stream.offered_sizes());
            ASSERT_EQ(writer.buffered(), reference.buffered());
            // Starting one past the first new call keeps both calls of a pair inside this step's
            // write.
            for (std::size_t i = first_call + 1; i < stream.log.size(); ++i) {
                const RecordingStream::Call& cut = stream.log[i - 1];
                const RecordingStream::Call& failed = stream.log[i];
                // Separates write-outs of the buffer from direct writes, whose bytes lie in the
                // fragment.
                const bool from_buffer =
                    cut.data >= buffer && cut.data < buffer + LineWriter::capacity;
                // Counts a partial write followed by a real error exactly where it stopped: 11
                // bytes offered, 2 taken, then a failure at the address 2 further on. This expects
                // the writer to advance through its storage between calls; if it moved the rest to
                // the front, nothing would be counted.
                if (from_buffer && cut.result.error == 0 && cut.result.taken != 0 &&
                    cut.result.taken < cut.size && failed.data == cut.data + cut.result.taken &&
                    failed.result.error != 0 && failed.result.error != EINTR) {
                    ++cut_then_failed_write_outs;
                }
            }
        }
    }
    // Without this check the test could pass while never reaching the case it was built for.
    EXPECT_GT(cut_then_failed_write_outs, 0);
}

}  // namespace
