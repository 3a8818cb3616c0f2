// The excerpt program's operations: which text a choice views (by address, not only by
// content), the pieces of a split, and the sentence a text begins with. The cases that release
// a text before its view is used again are the ones the sanitizer build watches.
#include "quotepick/quotepick.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/expect.hpp"
#include "frame/testing/capture.hpp"

namespace {

using quotepick::first_sentence;
using quotepick::first_text;
using quotepick::longer_text;
using quotepick::Split;

/// True when `view` is `text` itself: the same start and the same length.
::testing::AssertionResult views(std::string_view view, const std::string& text) {
    if (view.data() == text.data() && view.size() == text.size()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "views \"" << view << "\" (" << view.size() << " bytes), not \"" << text << "\"";
}

enum class Chosen { first, second };

struct ChoiceCase {
    std::string first;
    std::string second;
    Chosen chosen;
};

using Choice = std::string_view (*)(std::string_view, std::string_view);

/// Runs `choose` over each case and checks that it gave the chosen argument itself.
void expect_choices(const char* name, Choice choose, std::initializer_list<ChoiceCase> cases) {
    for (const ChoiceCase& c : cases) {
        EXPECT_TRUE(
            views(choose(c.first, c.second), c.chosen == Chosen::first ? c.first : c.second))
            << name << "(\"" << c.first << "\", \"" << c.second << "\")";
    }
}

TEST(LongerText, ChoosesByByteLengthAndGivesTheSecondOnATie) {
    expect_choices("longer_text", longer_text,
                   {
                       {"Hello, world! 1", "Hello!", Chosen::first},
                       {"Hello!", "Hello, world! 1", Chosen::second},
                       {"Hello, world! 1", "Hello, world! 2", Chosen::second},
                       {"", "", Chosen::second},
                       // Two characters of two bytes each outweigh three one-byte characters.
                       {"\u00e9\u00e9", "abc", Chosen::first},
                       {"abc", "\u00e9\u00e9", Chosen::second},
                   });
}

TEST(FirstText, GivesTheFirstWhateverTheSecondIs) {
    expect_choices("first_text", first_text,
                   {
                       {"Hello, world! 2", "Hello, Everyone!", Chosen::first},
                       {"Hello, world! 2", "Hi", Chosen::first},
                       {"Hello, world! 2", "", Chosen::first},
                       {"", "Hello, world! 2", Chosen::first},
                   });
}

TEST(FirstText, ResultOutlivesTheSecondText) {
    const std::string third("Hello, world! 2");
    std::string_view result;
    {
        // On the heap, so a result that viewed it would be a use after free.
        const auto inner = std::make_unique<std::string>("Hello, Everyone!");
        result = first_text(third, *inner);
    }
    EXPECT_EQ(result, "Hello, world! 2");
    EXPECT_TRUE(views(result, third));
}

struct FirstPieceCase {
    std::string text;
    std::string_view piece;
};

TEST(Split, FirstPieceEndsBeforeTheFirstSeparator) {
    const FirstPieceCase cases[] = {
        {"Call me Orvanel, Some Years ago...", "Call me Orvanel, Some Years ago"},
        {"no full stop here", "no full stop here"},
        {"", ""},
        {".starts with one", ""},
    };
    for (const FirstPieceCase& c : cases) {
        const std::optional<std::string_view> piece = Split(c.text, '.').next();
        ASSERT_TRUE(piece.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(*piece, c.piece) << '"' << c.text << '"';
        EXPECT_EQ(piece->data(), c.text.data()) << '"' << c.text << '"';
    }
}

TEST(Split, GivesEveryPieceInOrderThenNothing) {
    const std::string text("a..bc.");
    Split split(text, '.');
    std::vector<std::string_view> pieces;
    while (const std::optional<std::string_view> piece = split.next()) {
        pieces.push_back(*piece);
    }
    EXPECT_EQ(pieces, (std::vector<std::string_view>{"a", "", "bc", ""}));
    EXPECT_EQ(pieces[2].data(), text.data() + 3);
    EXPECT_EQ(split.next(), std::nullopt);
}

TEST(FirstSentence, NeverFailsAndViewsItsOwnText) {
    const std::string texts[] = {"Call me Orvanel, Some Years ago...", "no full stop", "", ".x"};
    for (const std::string& text : texts) {
        const auto failure = frame::testing::capture_failure([&] {
            const quotepick::Sentence sentence = first_sentence(text);
            EXPECT_EQ(sentence.text.data(), text.data());
        });
        EXPECT_FALSE(failure.has_value()) << '"' << text << "\" failed: " << failure->message;
    }
}

// A first piece is always there, so the sentence's expectation cannot fail in the program; its
// message is still part of what the program would print, and must reach the diagnostic
// exactly as written, misspelling included, with nothing added.
TEST(FirstSentence, ExpectationMessageIsTheProgramsOwnText) {
    EXPECT_EQ(quotepick::missing_sentence_message, "Couldn't find the sentene");
    EXPECT_EQ(quotepick::missing_sentence_message.size(), 25u);
    const auto failure = frame::testing::capture_failure([] {
        (void)frame::expect(std::optional<std::string_view>{}, quotepick::missing_sentence_message);
    });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, "Couldn't find the sentene");
    EXPECT_NE(failure->diagnostic.find("'Couldn't find the sentene', quotepick/tests/"),
              std::string::npos)
        << failure->diagnostic;
}

TEST(FirstSentence, TwoCopiesGiveEqualSentencesOverDifferentTexts) {
    const std::string first_copy("Call me Orvanel, Some Years ago...");
    const std::string second_copy("Call me Orvanel, Some Years ago...");
    const quotepick::Sentence first = first_sentence(first_copy);
    const quotepick::Sentence second = first_sentence(second_copy);
    EXPECT_EQ(first.text, "Call me Orvanel, Some Years ago");
    EXPECT_EQ(first.text.size(), 31u);
    EXPECT_EQ(first.text, second.text);
    EXPECT_EQ(first.text.data(), first_copy.data());
    EXPECT_EQ(second.text.data(), second_copy.data());
}

}  // namespace
