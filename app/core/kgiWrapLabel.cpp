#include "kgiWrapLabel.h"

#include <string>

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
    FX::FXLabel::setText(room > 0 && font ? wrapped(font, whole, room) : whole);
}

FX::FXString kgiWrapLabel::wrapped(FX::FXFont* font, const FX::FXString& text, FX::FXint width)
{
    const std::string in(text.text(), static_cast<size_t>(text.length()));
    std::string out;
    std::string line;      // the line being filled
    size_t blank = std::string::npos;  // its last blank
    const auto lineWidth = [font](const std::string& s) {
        return font->getTextWidth(s.c_str(), static_cast<FX::FXuint>(s.size()));
    };
    for (size_t i = 0; i < in.size();) {
        const unsigned char lead = static_cast<unsigned char>(in[i]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > in.size())
            length = in.size() - i;
        const std::string character = in.substr(i, length);
        i += length;
        if (character == "\n") {
            out += line + "\n";
            line.clear();
            blank = std::string::npos;
            continue;
        }
        if (!line.empty() && lineWidth(line + character) > width) {
            // Japanese breaks between any two characters; a Latin word
            // moves to the next line whole.
            const bool wide = lead >= 0x80;
            if (!wide && blank != std::string::npos && blank > 0) {
                // Between words: the blank ends the line.
                out += line.substr(0, blank) + "\n";
                line = line.substr(blank + 1);
            } else {
                out += line + "\n";
                line.clear();
            }
            blank = std::string::npos;
            if (line.empty() && character == " ")
                continue;
        }
        if (character == " ")
            blank = line.size();
        line += character;
    }
    out += line;
    return FX::FXString(out.c_str());
}
