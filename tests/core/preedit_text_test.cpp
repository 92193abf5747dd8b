// The pre-edit text model against the draws an input method sends while a
// user types romaji and converts them: insertions, replacements from a
// position, deletions, feedback-only changes, and counts that reach past
// the text.
#include "kgiPreeditText.h"

#include <gtest/gtest.h>

namespace {

using Change = kgiPreeditText::Change;
// Feedback flags: U for typed text, R for a marked segment.
constexpr unsigned U = kgiPreeditText::UNDERLINE;
constexpr unsigned R = kgiPreeditText::REVERSE;

// Builds a change that replaces `length` characters from `first` with `text`, sets one feedback
// entry per new character, and moves the caret to `caret`.
Change draw(int first, int length, const std::u32string& text, std::vector<unsigned> fb, int caret)
{
    Change c;
    c.first = first;
    c.length = length;
    c.text = text;
    c.feedback = std::move(fb);
    c.caret = caret;
    return c;
}

std::vector<unsigned> feedbackOf(const kgiPreeditText& t)
{
    std::vector<unsigned> out;
    for (int i = 0; i < t.length(); ++i)
        out.push_back(t.feedbackAt(i));
    return out;
}

} // namespace

TEST(PreeditText, DrawsOfATypedAndConvertedWordGiveWhatTheMethodShows)
{
    struct Step {
        const char* name;
        Change change;
        std::u32string text;
        std::vector<unsigned> feedback;
        int caret;
    };
    Change feedbackOnly;
    // A feedback-only change: the text stays; only character 1 gets new feedback, and the caret
    // moves.
    feedbackOnly.first = 1;
    feedbackOnly.length = 1;
    feedbackOnly.feedback = {R};
    feedbackOnly.feedbackOnly = true;
    feedbackOnly.caret = 2;
    // Each step applies to the text the previous step left: "ru replaces r" replaces one character
    // at position 1, so "あr" becomes "ある".
    const Step steps[] = {
        {"a typed", draw(0, 0, U"あ", {U}, 1), U"あ", {U}, 1},
        {"r kept as romaji", draw(1, 0, U"r", {U}, 2), U"あr", {U, U}, 2},
        {"ru replaces r", draw(1, 1, U"る", {U}, 2), U"ある", {U, U}, 2},
        {"ku appended", draw(2, 0, U"く", {U}, 3), U"あるく", {U, U, U}, 3},
        {"converted: two kanji-kana segments, the first marked", draw(0, 3, U"歩く", {R, U}, 0), U"歩く", {R, U}, 0},
        {"the marked segment moves (feedback only)", feedbackOnly, U"歩く", {R, R}, 2},
        {"deleted", draw(0, 2, U"", {}, 0), U"", {}, 0},
    };
    kgiPreeditText text;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        text.apply(s.change);
        EXPECT_EQ(text.text(), s.text);
        EXPECT_EQ(feedbackOf(text), s.feedback);
        EXPECT_EQ(text.getCaret(), s.caret);
    }
    // Deleting both characters leaves the text empty.
    EXPECT_TRUE(text.empty());
}

TEST(PreeditText, PositionsOutsideTheTextAreClampedNotFollowed)
{
    kgiPreeditText text;
    // On an empty text, first 5 and length 9 clamp to 0 and 0, and caret 40 clamps to the length,
    // 2.
    text.apply(draw(5, 9, U"あい", {}, 40));  // an empty text: inserted at 0
    EXPECT_EQ(text.text(), U"あい");
    EXPECT_EQ(feedbackOf(text), (std::vector<unsigned>{U, U})) << "characters without feedback are underlined";
    EXPECT_EQ(text.getCaret(), 2);
    // first -3 clamps to 0, so length 1 replaces あ with か; caret -1 clamps to 0.
    text.apply(draw(-3, 1, U"か", {R, R, R}, -1));  // extra feedback ignored
    EXPECT_EQ(text.text(), U"かい");
    EXPECT_EQ(text.getCaret(), 0);
    // Length 100 clamps to the one character left from position 1.
    text.apply(draw(1, 100, U"", {}, 1));
    EXPECT_EQ(text.text(), U"か");

    Change beyond;
    beyond.feedbackOnly = true;
    beyond.first = 0;
    beyond.length = 7;
    beyond.feedback = {R};
    // Length 7 reaches past the single character; only that character takes R.
    text.apply(beyond);
    EXPECT_EQ(feedbackOf(text), (std::vector<unsigned>{R}));
}

TEST(PreeditText, CaretMovesStayInsideTheText)
{
    using M = kgiPreeditText::CaretMove;
    kgiPreeditText text;
    text.apply(draw(0, 0, U"あいう", {}, 3));
    struct Case {
        M move;
        int position;
        int expected;
    };
    // Each move starts from the previous result: BACKWARD from 3 gives 2, ABSOLUTE 9 clamps to 3,
    // moves at either end stay put, and STAY ignores its position 7.
    const Case cases[] = {
        {M::BACKWARD, 0, 2}, {M::START, 0, 0}, {M::BACKWARD, 0, 0}, {M::FORWARD, 0, 1},
        {M::ABSOLUTE, 9, 3}, {M::FORWARD, 0, 3}, {M::ABSOLUTE, 1, 1}, {M::STAY, 7, 1},
        {M::END, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text.moveCaret(c.move, c.position), c.expected);
}

TEST(PreeditText, Utf8AndMarkedRunsForDrawing)
{
    kgiPreeditText text;
    text.apply(draw(0, 0, U"歩くaé😀", {R, R, U, U, 0}, 0));
    EXPECT_EQ(text.utf8(), "歩くaé😀");
    // Positions and counts are in characters, not bytes: from 1, two characters give "くa".
    EXPECT_EQ(text.utf8(1, 2), "くa");
    // A count past the end stops at the last character; a start past the end gives "".
    EXPECT_EQ(text.utf8(4, 10), "😀");
    EXPECT_EQ(text.utf8(9), "");
    const std::vector<kgiPreeditText::Run> runs = text.runs();
    // Runs group neighbours by marking: the R pair makes one marked run, while U and the 0
    // feedback join one unmarked run from 2 to 5.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].begin, 0);
    EXPECT_EQ(runs[0].end, 2);
    EXPECT_TRUE(runs[0].marked);
    EXPECT_EQ(runs[1].begin, 2);
    EXPECT_EQ(runs[1].end, 5);
    EXPECT_FALSE(runs[1].marked);
}
