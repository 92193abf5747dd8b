#include "kgiWrapLabel.h"

FXIMPLEMENT(kgiWrapLabel, FX::FXLabel, nullptr, 0)

kgiWrapLabel::kgiWrapLabel(FX::FXComposite* parent, const FX::FXString& text, FX::FXuint opts, FX::FXint pl,
                           FX::FXint pr, FX::FXint pt, FX::FXint pb)
    : FX::FXLabel(parent, text, nullptr, opts, 0, 0, 0, 0, pl, pr, pt, pb), whole(text)
{
}

void kgiWrapLabel::setText(const FX::FXString& text)
{
    whole = text;
    rewrap();
}

FX::FXint kgiWrapLabel::getDefaultWidth()
{
    return padleft + padright + (border << 1);
}

void kgiWrapLabel::setFixedLines(FX::FXint lines)
{
    fixedLines = lines > 0 ? lines : 0;
    rewrap();
    recalc();
}

FX::FXint kgiWrapLabel::getDefaultHeight()
{
    if (fixedLines == 0 || !font)
        return FX::FXLabel::getDefaultHeight();
    return padtop + padbottom + (border << 1) + fixedLines * font->getFontHeight();
}

void kgiWrapLabel::layout()
{
    // A new width breaks the text anew; the same lines change nothing, so
    // the layout this may ask for ends here.
    rewrap();
    FX::FXLabel::layout();
}

void kgiWrapLabel::rewrap()
{
    const FX::FXint room = width - padleft - padright - (border << 1);
    FX::FXString shown = room > 0 && font ? wrapped(font, whole, room) : whole;
    if (fixedLines > 0 && room > 0 && font && shown.contains('\n') >= fixedLines) {
        shown = cut(shown, room);
        setTipText(whole);
    } else if (fixedLines > 0) {
        setTipText(FX::FXString::null);
    }
    FX::FXLabel::setText(shown);
}

FX::FXString kgiWrapLabel::cut(const FX::FXString& lines, FX::FXint room) const
{
    const FX::FXString ellipsis = "...";
    FX::FXString out;
    for (FX::FXint i = 0; i + 1 < fixedLines; ++i)
        out += lines.section('\n', i) + "\n";
    // The last line shown loses characters at its end (whole characters of
    // a multi-byte text) until the ellipsis fits behind it.
    FX::FXString last = lines.section('\n', fixedLines - 1);
    while (!last.empty() && font->getTextWidth(last + ellipsis) > room)
        last.trunc(last.dec(last.length()));
    return out + last + ellipsis;
}

FX::FXString kgiWrapLabel::wrapped(FX::FXFont* font, const FX::FXString& text, FX::FXint width)
{
    FX::FXString out;
    FX::FXString line;     // the line being filled
    FX::FXint blank = -1;  // its last blank
    FX::FXint slash = -1;  // its last path separator, after which it may break
    for (FX::FXint i = 0; i < text.length(); i = text.inc(i)) {
        const FX::FXString character = text.mid(i, text.inc(i) - i);
        if (character == "\n") {
            out += line + "\n";
            line.clear();
            blank = slash = -1;
            continue;
        }
        // A Latin word moves to the next line whole; a path (a word longer
        // than the line, or Japanese names) breaks after one of its
        // separators; otherwise Japanese breaks between any two
        // characters, and a word anywhere. What moves on may still be too
        // long with the character: it breaks again.
        const bool wide = static_cast<FX::FXuchar>(text[i]) >= 0x80;
        bool broke = false;
        while (!line.empty() && font->getTextWidth(line + character) > width) {
            if (character == " ") {
                // The blank ends the line itself.
                out += line + "\n";
                line.clear();
            } else if (!wide && blank > 0 && blank >= slash) {
                // Between words: the blank ends the line.
                out += line.left(blank) + "\n";
                line = line.mid(blank + 1, line.length());
            } else if (slash > 0) {
                out += line.left(slash + 1) + "\n";
                line = line.mid(slash + 1, line.length());
            } else {
                out += line + "\n";
                line.clear();
            }
            broke = true;
            // What moved on may still hold a break of its own.
            blank = line.rfind(' ');
            slash = FXMAX(line.rfind('/'), line.rfind('\\'));
        }
        // A blank where a line broke starts no line.
        if (broke && line.empty() && character == " ")
            continue;
        if (character == " ")
            blank = line.length();
        else if (character == "/" || character == "\\")
            slash = line.length();
        line += character;
    }
    return out + line;
}
