// The cost of the text debug form: 1 MiB of ASCII text and 1 MiB of mixed scripts (Latin with
// accents, CJK, emoji, combining marks) written in the debug form, beside a plain copy of the
// same bytes into the same sink; then 1 MiB of each script's sentences alone. The counter
// "vs_copy" is the debug form's throughput as a share of the copy's, "copy_GBps" the copy's, and
// "table_bytes" the size of all the Unicode tables.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "debugform/text.hpp"
#include "debugform/unicode.hpp"
#include "frame/writer.hpp"

namespace {

constexpr std::size_t text_size = 1 << 20;

// Copies into a buffer that is large enough for any output here; reset before each write.
class BufferSink final : public frame::Sink {
  public:
    explicit BufferSink(std::size_t capacity) : buffer_(capacity) {}
    bool write_text(std::string_view text) override {
        if (text.size() > buffer_.size() - used_) {
            return false;
        }
        std::memcpy(buffer_.data() + used_, text.data(), text.size());
        used_ += text.size();
        return true;
    }
    void reset() { used_ = 0; }
    [[nodiscard]] std::size_t used() const { return used_; }

  private:
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

// Pieces chosen by a fixed pseudo-random sequence, each followed by a blank, up to `size`
// bytes; it ends on a whole piece, so no character is cut.
std::string make_text(const std::vector<std::string_view>& pieces, std::size_t size) {
    std::string text;
    text.reserve(size);
    std::uint32_t state = 12345;
    while (true) {
        state = state * 1103515245u + 12345u;
        const std::string_view piece = pieces[(state >> 16) % pieces.size()];
        if (text.size() + piece.size() + 1 > size) {
            break;
        }
        text += piece;
        text += ' ';
    }
    text.resize(size, ' ');
    return text;
}

const std::string& ascii_text() {
    static const std::string text =
        make_text({"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "Rectangle",
                   "width:", "height:", "30,", "50.", "user@example.com", "(sign_in_count)",
                   "[active]", "x+y=z;"},
                  text_size);
    return text;
}

// Sentences, each mostly in one script, grouped by script; the mixed text draws from all groups
// in this order, as text in several languages would.
const std::vector<std::string_view> latin = {
    "Le caf\u00e9 de la rue Saint-Honor\u00e9 ouvre \u00e0 7 h, m\u00eame le dimanche.",
    "Stra\u00dfe, Gr\u00f6\u00dfe und \u00dcberma\u00df: s\u00fc\u00dfe \u00c4pfel."};
const std::vector<std::string_view> cjk = {
    "\u6771\u4eac\u90fd\u306e\u4eba\u53e3\u306f\u7d04\u5343\u56db\u767e\u4e07"
    "\u4eba\u3067\u3001\u65e5\u672c\u3067\u6700\u3082\u591a\u3044\u3002",
    "\u5317\u4eac\u662f\u4e2d\u534e\u4eba\u6c11\u5171\u548c\u56fd\u7684\u9996"
    "\u90fd\u3002",
    "\ud55c\uad6d\uc5b4 \ubb38\uc7a5\ub3c4 \uc870\uae08 \uc788\uc2b5\ub2c8\ub2e4."};
const std::vector<std::string_view> cyrillic = {
    "\u041f\u0440\u0438\u0432\u0435\u0442, \u043a\u0430\u043a \u0434\u0435\u043b"
    "\u0430? \u0412\u0441\u0451 \u0445\u043e\u0440\u043e\u0448\u043e."};
const std::vector<std::string_view> emoji = {
    "Great job \U0001f44d\U0001f389 see you soon \U0001f600\U0001f600"};
const std::vector<std::string_view> combining = {
    "e\u0301te\u0301 and cafe\u0301 spelt with combining accents, n\u0303 too"};

const std::string& mixed_text() {
    static const std::string text =
        make_text({latin[0], latin[1], cjk[0], cjk[1], cyrillic[0], emoji[0], combining[0], cjk[2]},
                  text_size);
    return text;
}

// The time of one plain copy of `text` into `sink` at its best: the least of many in a row,
// so that the copy is measured warm and the ratio errs against the debug form.
double best_copy_seconds(frame::Formatter& out, BufferSink& sink, const std::string& text) {
    using clock = std::chrono::steady_clock;
    double best = 1e9;
    for (int i = 0; i < 200; ++i) {
        sink.reset();
        const auto start = clock::now();
        benchmark::DoNotOptimize(out.write_text(text));
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(clock::now() - start).count());
    }
    return best;
}

void debug_against_copy(benchmark::State& state, const std::string& text) {
    BufferSink sink(16 * text.size());
    frame::Formatter out(sink, frame::FormatOptions{});
    const double copy_seconds = best_copy_seconds(out, sink, text);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sink.reset();
        benchmark::DoNotOptimize(debugform::write_debug(out, std::string_view(text)));
        benchmark::ClobberMemory();
    }
    const double debug_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    const auto bytes = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
    state.counters["copy_GBps"] = bytes / copy_seconds / 1e9;
    state.counters["debug_GBps"] = bytes / debug_seconds / 1e9;
    // The debug form's throughput as a share of the copy's.
    state.counters["vs_copy"] = copy_seconds / debug_seconds;
    state.counters["table_bytes"] = static_cast<double>(debugform::unicode_table_bytes());
    state.counters["output_bytes"] = static_cast<double>(sink.used());
}

void BM_DebugAscii(benchmark::State& state) {
    debug_against_copy(state, ascii_text());
}
void BM_DebugMixedScripts(benchmark::State& state) {
    debug_against_copy(state, mixed_text());
}
// One script at a time, to tell which one the mixed figure loses most on.
void BM_DebugOneScript(benchmark::State& state, const std::vector<std::string_view>& pieces) {
    debug_against_copy(state, make_text(pieces, text_size));
}

BENCHMARK(BM_DebugAscii)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DebugMixedScripts)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DebugOneScript, latin, latin)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DebugOneScript, cjk, cjk)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DebugOneScript, cyrillic, cyrillic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DebugOneScript, emoji, emoji)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DebugOneScript, combining, combining)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
