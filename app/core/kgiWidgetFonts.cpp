/*
 * Copies a font's description and swaps in the Japanese face, keeping size and style.
 */
#include "kgiWidgetFonts.h"

#include <cstring>

FX::FXFontDesc kgiJapaneseFontDesc(const FX::FXFont& font)
{
    FX::FXFontDesc desc;
    font.getFontDesc(desc);
    std::strncpy(desc.face, KGI_JAPANESE_FACE, sizeof(desc.face) - 1);
    // strncpy adds no terminator when the name fills the buffer.
    desc.face[sizeof(desc.face) - 1] = '\0';
    return desc;
}
