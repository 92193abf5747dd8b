#pragma once
// The text being composed in an input method (the pre-edit text), as the
// method's draw and caret callbacks describe it, kept by the program so
// that it can draw it itself (kgiCompositionWindow). Plain data: no
// display, no toolkit.
//
// A draw replaces `length` characters from `first` with new characters
// (none: a deletion), each with its feedback (how the method wants it
// shown); a draw that carries feedback without characters changes only the
// feedback of the characters it spans. Positions count characters, not
// bytes, and are clamped to the text, so a method that miscounts can never
// reach outside it.
#include "platform/inputmethod.h"

#include <string>
#include <vector>

class kgiPreeditText {
public:
    // Feedback bits per character, the X input method's values.
    enum Feedback : unsigned {
        REVERSE = 1u,    // the segment being converted
        UNDERLINE = 2u,
        HIGHLIGHT = 4u,  // another way of marking the segment
    };
    using CaretMove = platform::CaretMove;
    using Change = platform::PreeditChange;

    // Applies one draw; the caret then stands where it says (clamped).
    void apply(const Change& change);
    // Moves the caret; the new position, which the method is told.
    int moveCaret(CaretMove move, int position);
    void clear();

    bool empty() const { return chars.empty(); }
    int length() const { return static_cast<int>(chars.size()); }
    int getCaret() const { return caret; }
    const std::u32string& text() const { return chars; }
    unsigned feedbackAt(int i) const;
    // The text as UTF-8 (what the toolkit draws); `count` characters from
    // `from` (clamped), all of them by default.
    std::string utf8(int from = 0, int count = -1) const;
    // Runs of equal "marked" state (REVERSE or HIGHLIGHT) over the text:
    // [begin, end) character ranges in order, covering it.
    struct Run {
        int begin;
        int end;
        bool marked;
    };
    std::vector<Run> runs() const;
    // Whether some character is marked (a segment is being converted).
    bool hasMarked() const;

private:
    std::u32string chars;
    std::vector<unsigned> feedback;
    int caret = 0;
};
