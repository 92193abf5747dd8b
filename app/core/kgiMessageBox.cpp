#include "kgiMessageBox.h"

#include <fxkeys.h>
#include "kgiApp.h"
#include "kgiLangKeys.h"

namespace FX {
// The toolkit's own pictures of its information and question boxes (GIF
// data), which its library exports though no header names them.
extern const FXuchar infoicon[];
extern const FXuchar questionicon[];
} // namespace FX

FXDEFMAP(kgiMessageBox) kgiMessageBoxMap[] = {
    FXMAPFUNC(FX::SEL_KEYPRESS, 0, kgiMessageBox::onKey),
    FXMAPFUNC(FX::SEL_KEYRELEASE, 0, kgiMessageBox::onKey),
};

FXIMPLEMENT(kgiMessageBox, FX::FXMessageBox, kgiMessageBoxMap, ARRAYNUMBER(kgiMessageBoxMap))

namespace {

FX::FXButton* buttonSending(FX::FXWindow* parent, FX::FXSelector id) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXButton)) && w->getSelector() == id) return static_cast<FX::FXButton*>(w);
        if (FX::FXButton* b = buttonSending(w, id)) return b;
    }
    return nullptr;
}

} // namespace

kgiMessageBox::kgiMessageBox(FX::FXApp* app, const FX::FXString& caption, const FX::FXString& text,
                             FX::FXIcon* icon, FX::FXuint opts)
    : FX::FXMessageBox(app, caption, text, icon, opts | FX::DECOR_TITLE | FX::DECOR_BORDER)
{
    useLanguageWords(this);
    // The toolkit makes Yes the initial and focused button; the box is not
    // created yet, so moving them asks nothing of the X server.
    FX::FXButton* yes = findButton(ID_CLICKED_YES);
    FX::FXButton* no = findButton(ID_CLICKED_NO);
    if (yes && no) {
        yes->setButtonStyle(yes->getButtonStyle() & ~FX::BUTTON_INITIAL);
        yes->setInitial(false);
        no->setButtonStyle(no->getButtonStyle() | FX::BUTTON_INITIAL);
        no->setInitial(true);
        no->setFocus();
    }
}

FX::FXButton* kgiMessageBox::findButton(FX::FXSelector id) const
{
    return buttonSending(const_cast<kgiMessageBox*>(this), id);
}

long kgiMessageBox::onKey(FX::FXObject* sender, FX::FXSelector sel, void* ptr)
{
    const auto* event = static_cast<const FX::FXEvent*>(ptr);
    const FX::FXuint modifiers = FX::SHIFTMASK | FX::CONTROLMASK | FX::ALTMASK | FX::METAMASK;
    if (event && (event->code == KEY_space || event->code == KEY_KP_Space) && (event->state & modifiers)) return 1;
    return FXSELTYPE(sel) == FX::SEL_KEYPRESS ? FX::FXMessageBox::onKeyPress(sender, sel, ptr)
                                              : FX::FXMessageBox::onKeyRelease(sender, sel, ptr);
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

namespace {

// The answer a button gives its box, and the language key of its word.
struct ButtonWord {
    FX::FXSelector answer;
    const char* key;
};

void relabel(FX::FXWindow* parent, FX::FXDialogBox* box, const kgiLanguageTable& table)
{
    static const ButtonWord WORDS[] = {
        {FX::FXMessageBox::ID_CLICKED_YES, kgiLangKey::Me_Button_Yes},
        {FX::FXMessageBox::ID_CLICKED_NO, kgiLangKey::Me_Button_No},
        {FX::FXMessageBox::ID_CLICKED_OK, kgiLangKey::Me_Button_OK},
        {FX::FXMessageBox::ID_CLICKED_CANCEL, kgiLangKey::Me_Button_Cancel},
        {FX::FXDialogBox::ID_ACCEPT, kgiLangKey::Me_Button_OK},
        {FX::FXDialogBox::ID_CANCEL, kgiLangKey::Me_Button_Cancel},
    };
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXButton)) && w->getTarget() == box) {
            for (const ButtonWord& word : WORDS) {
                const FX::FXString* text = word.answer == w->getSelector() ? table.find(word.key) : nullptr;
                if (text && !text->empty()) static_cast<FX::FXButton*>(w)->setText(*text);
            }
        }
        relabel(w, box, table);
    }
}

} // namespace

void kgiMessageBox::useLanguageWords(FX::FXDialogBox* box)
{
    const kgiApp* program = kgiApp::instance();
    if (box == nullptr || program == nullptr || !program->getLanguageTable().isLoaded()) return;
    relabel(box, box, program->getLanguageTable());
}
