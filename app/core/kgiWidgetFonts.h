#pragma once
// The fonts the program's widgets draw with. The toolkit draws through Xft,
// which shows a character its font lacks as a box and falls back to no
// other font, so Japanese text needs a face that holds both scripts: the
// IPA Gothic face the program ships with (fonts-ipafont-gothic).
#include <fx.h>

// The face that holds Japanese and Latin text alike.
constexpr const char* KGI_JAPANESE_FACE = "IPAGothic";

// The description of `font` (size, weight, slant, ...) with the Japanese
// face instead of its own.
FX::FXFontDesc kgiJapaneseFontDesc(const FX::FXFont& font);
