#include "kgiButtonKeys.h"

#include "platform/focus.h"

namespace {

// The end of the focus chain from `window` down: the widget its keys go to.
const FX::FXWindow* focusedIn(const FX::FXWindow* window)
{
    if (window == nullptr)
        return nullptr;
    while (const FX::FXWindow* inner = window->getFocus())
        window = inner;
    return window;
}

} // namespace

bool kgiButtonKeys::pressedBySpace(const FX::FXWindow* widget)
{
    if (widget == nullptr)
        return false;
    // Each kind with its subclasses (the tool bar's buttons are push
    // buttons; menu commands, checks, radios, cascades and titles are menu
    // captions).
    static const FX::FXMetaClass* const kinds[] = {
        FXMETACLASS(FX::FXButton),      FXMETACLASS(FX::FXToggleButton), FXMETACLASS(FX::FXCheckButton),
        FXMETACLASS(FX::FXRadioButton), FXMETACLASS(FX::FXArrowButton),  FXMETACLASS(FX::FXMenuButton),
        FXMETACLASS(FX::FXOptionMenu),  FXMETACLASS(FX::FXOption),       FXMETACLASS(FX::FXTabItem),
        FXMETACLASS(FX::FXMenuCaption), FXMETACLASS(FX::FXToolBarTab),
    };
    for (const FX::FXMetaClass* kind : kinds)
        if (widget->isMemberOf(kind))
            return true;
    return false;
}

bool kgiButtonKeys::keep(const FX::FXApp& app, const FX::FXRawEvent& ev)
{
    platform::KeyEvent key;
    if (!platform::keyEventOf(&ev, key) || key.code >= strokes.size())
        return false;
    Stroke& stroke = strokes[key.code];
    if (!key.press) {
        const bool kept = stroke == Stroke::KEPT;
        stroke = Stroke::UP;
        return kept;
    }
    // A repeat of a key whose stroke went through keeps its release
    // there; the repeat itself is judged as any press.
    const FX::FXPopup* menu = app.getPopupWindow();
    const bool toButton =
        pressedBySpace(focusedIn(app.getActiveWindow())) || (menu && menu->shown() && pressedBySpace(focusedIn(menu)));
    const bool keepIt = toButton && platform::isSpaceWithModifier(&ev);
    if (stroke != Stroke::PASSED)
        stroke = keepIt ? Stroke::KEPT : Stroke::PASSED;
    return keepIt;
}
