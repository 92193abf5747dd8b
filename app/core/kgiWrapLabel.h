#pragma once
// A label for a status line of changing text: the text is broken into lines
// at the label's own width (a Latin word moves to the next line whole, a
// path breaks after one of its separators, and Japanese breaks between any
// two characters), so a long status shows
// whole in a window sized for its captions, and the label never makes the
// window wider. The window decides whether it grows to the new height.
#include <fx.h>

class kgiWrapLabel : public FX::FXLabel {
    FXDECLARE(kgiWrapLabel)
public:
    kgiWrapLabel(FX::FXComposite* parent, const FX::FXString& text, FX::FXuint opts, FX::FXint pl, FX::FXint pr,
                 FX::FXint pt, FX::FXint pb);

    // These hide the label's own: they take and give the whole text, as it
    // was set; the label shows it broken into lines.
    void setText(const FX::FXString& text);
    FX::FXString getText() const { return whole; }

    // Keeps the label `lines` lines of its font high whatever its text (0,
    // the default: as high as the text's lines), so that a longer text
    // moves nothing below it. A text that takes more lines is cut after
    // the last one that fits, which ends in "...", and the whole text is
    // the label's tip.
    void setFixedLines(FX::FXint lines);
    FX::FXint getFixedLines() const { return fixedLines; }

    // Only the room of its frame and padding: the width comes from the row.
    FX::FXint getDefaultWidth() override;
    FX::FXint getDefaultHeight() override;
    void layout() override;

    // `text` broken into lines no wider than `width` in `font`: at a blank,
    // else after the last '/' or '\\' that fits (a path), else before the
    // character that does not fit. Only a single character wider than
    // `width` makes a line wider. Line feeds in `text` stay.
    static FX::FXString wrapped(FX::FXFont* font, const FX::FXString& text, FX::FXint width);

protected:
    kgiWrapLabel() = default;

private:
    void rewrap();
    // The wrapped text cut to fixedLines lines (the last ends in "...").
    FX::FXString cut(const FX::FXString& lines, FX::FXint room) const;
    FX::FXString whole;
    FX::FXint fixedLines = 0;
};
