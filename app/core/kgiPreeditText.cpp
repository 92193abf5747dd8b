/*
 * Keeps the pre-edit text as UTF-32 characters, with a feedback vector holding one entry per
 * character and a caret position. apply splices a draw into both the characters and the feedback,
 * and moveCaret and clear move or reset the caret. utf8, runs and hasMarked read the text back for
 * drawing. Every position that comes from outside is clamped to the text.
 */
#include "kgiPreeditText.h"

#include <algorithm>

namespace {

int clampTo(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void appendUtf8(std::string& out, char32_t c)
{
    // Code points past U+10FFFF and surrogate halves have no UTF-8 form, so they are written as
    // U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // For example, U+1F600 becomes the bytes F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

void kgiPreeditText::apply(const Change& change)
{
    const int size = length();
    const int first = clampTo(change.first, 0, size);
    // The count is clamped to what remains after first: with first 3 and length 10 in a
    // five-character text, only two characters are replaced.
    const int count = clampTo(change.length, 0, size - first);
    if (change.feedbackOnly) {
        // Only the spanned characters change, and when there are fewer feedback entries than
        // characters, the remaining characters keep their old feedback.
        for (int i = 0; i < count && i < static_cast<int>(change.feedback.size()); ++i)
            feedback[static_cast<size_t>(first + i)] = change.feedback[static_cast<size_t>(i)];
    } else {
        chars.replace(static_cast<size_t>(first), static_cast<size_t>(count), change.text);
        // A new character with no feedback entry of its own is shown underlined.
        std::vector<unsigned> added(change.text.size(), UNDERLINE);
        for (size_t i = 0; i < added.size() && i < change.feedback.size(); ++i)
            added[i] = change.feedback[i];
        // Feedback is erased and inserted at the same spot as the characters, so there is still
        // exactly one entry per character.
        feedback.erase(feedback.begin() + first, feedback.begin() + first + count);
        feedback.insert(feedback.begin() + first, added.begin(), added.end());
    }
    caret = clampTo(change.caret, 0, length());
}

int kgiPreeditText::moveCaret(CaretMove move, int position)
{
    switch (move) {
    case CaretMove::ABSOLUTE: caret = position; break;
    case CaretMove::FORWARD: caret += 1; break;
    case CaretMove::BACKWARD: caret -= 1; break;
    case CaretMove::START: caret = 0; break;
    case CaretMove::END: caret = length(); break;
    case CaretMove::STAY: break;
    }
    // Clamping after the move keeps BACKWARD at 0 and FORWARD at the end from stepping outside the
    // text.
    caret = clampTo(caret, 0, length());
    return caret;
}

void kgiPreeditText::clear()
{
    chars.clear();
    feedback.clear();
    caret = 0;
}

unsigned kgiPreeditText::feedbackAt(int i) const
{
    return i >= 0 && i < length() ? feedback[static_cast<size_t>(i)] : 0u;
}

std::string kgiPreeditText::utf8(int from, int count) const
{
    const int begin = clampTo(from, 0, length());
    // A negative count reads to the end of the text.
    const int end = count < 0 ? length() : clampTo(begin + count, begin, length());
    std::string out;
    for (int i = begin; i < end; ++i)
        appendUtf8(out, chars[static_cast<size_t>(i)]);
    return out;
}

std::vector<kgiPreeditText::Run> kgiPreeditText::runs() const
{
    std::vector<Run> out;
    for (int i = 0; i < length(); ++i) {
        const bool marked = (feedback[static_cast<size_t>(i)] & (REVERSE | HIGHLIGHT)) != 0;
        // A new run opens wherever the marked state flips: feedback UNDERLINE, REVERSE, REVERSE,
        // UNDERLINE gives the runs [0,1), [1,3) and [3,4).
        if (out.empty() || out.back().marked != marked)
            out.push_back({i, i + 1, marked});
        else
            out.back().end = i + 1;
    }
    return out;
}

bool kgiPreeditText::hasMarked() const
{
    for (unsigned f : feedback)
        if (f & (REVERSE | HIGHLIGHT))
            return true;
    return false;
}
