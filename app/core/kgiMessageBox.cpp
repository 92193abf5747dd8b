#include "kgiMessageBox.h"

namespace FX {
// The toolkit's own pictures of its information and question boxes (GIF
// data), which its library exports though no header names them.
extern const FXuchar infoicon[];
extern const FXuchar questionicon[];
} // namespace FX

kgiMessageBox::kgiMessageBox(FX::FXApp* app, const FX::FXString& caption, const FX::FXString& text,
                             FX::FXIcon* icon, FX::FXuint opts)
    : FX::FXMessageBox(app, caption, text, icon, opts | FX::DECOR_TITLE | FX::DECOR_BORDER)
{
}

FX::FXint kgiMessageBox::getDefaultWidth()
{
    const FX::FXint own = FX::FXMessageBox::getDefaultWidth();
    FX::FXFont* font = getApp()->getNormalFont();
    if (!font || !font->id()) return own;
    const FX::FXint caption = font->getTextWidth(getTitle());
    return FXMAX(own, caption + caption / 4 + TITLE_BAR_EXTRA);
}

FX::FXuint kgiMessageBox::run(FX::FXApp* app, const FX::FXString& caption, const FX::FXString& text,
                              FX::FXuint opts, bool question)
{
    FX::FXGIFIcon icon(app, question ? FX::questionicon : FX::infoicon);
    kgiMessageBox box(app, caption, text, &icon, opts);
    return box.execute(FX::PLACEMENT_SCREEN);
}
