#include "kgiFocusKeeper.h"

#include "platform/focus.h"

#include <algorithm>

namespace {

bool isTopLevel(const FX::FXWindow* w) {
    return w && w->getShell() == w && w->isMemberOf(FXMETACLASS(FX::FXTopWindow));
}

} // namespace

FX::FXWindow* kgiFocusKeeper::topLevelOf(unsigned long id) const {
    FX::FXWindow* w = id ? app.findWindowWithId(static_cast<FX::FXID>(id)) : nullptr;
    return w ? w->getShell() : nullptr;
}

FX::FXWindow* kgiFocusKeeper::focusable(FX::FXWindow* window) const {
    FX::FXWindow* top = window ? window->getShell() : nullptr;
    if (!isTopLevel(top) || !top->id() || !top->shown()) return nullptr;
    return platform::takesFocus(app.getDisplay(), top->id()) ? top : nullptr;
}

bool kgiFocusKeeper::withinModal(const FX::FXWindow* topLevel) const {
    const FX::FXWindow* modal = app.getModalWindow();
    return !isTopLevel(modal) || modal->isOwnerOf(topLevel);
}

kgiFocusRules::State kgiFocusKeeper::state() const {
    kgiFocusRules::State s;
    if (const unsigned long focus = platform::focusedWindow(app.getDisplay())) {
        if (FX::FXWindow* top = topLevelOf(focus))
            s.focus = top->id();
        else
            s.elsewhere = true;
    }
    // A pop-up's loop (a menu's) is no window to give the focus to.
    FX::FXWindow* modal = app.getModalWindow();
    if (isTopLevel(modal) && modal->id() && modal->shown()) s.modal = modal->id();
    return s;
}

void kgiFocusKeeper::beforeEvent(const FX::FXRawEvent& ev) {
    const platform::FocusEvent e = platform::focusEventOf(&ev);
    if (e.kind != platform::FocusEvent::BUTTON_PRESS) return;
    // Clicks into menus and tips (and into windows of no top-level) leave
    // the focus where it is.
    FX::FXWindow* clicked = topLevelOf(e.window);
    if (!isTopLevel(clicked) || platform::windowManagerRuns(app.getDisplay())) return;
    FX::FXWindow* top = focusable(clicked);
    const unsigned long target = kgiFocusRules::onClick(state(), top ? top->id() : 0, top && withinModal(top));
    if (target) platform::giveFocus(app.getDisplay(), target);
}

void kgiFocusKeeper::noteFocused(unsigned long id) {
    recent.erase(std::remove(recent.begin(), recent.end(), id), recent.end());
    recent.push_back(id);
    // More than any user keeps open at once.
    constexpr size_t KEPT = 16;
    if (recent.size() > KEPT) recent.erase(recent.begin());
}

void kgiFocusKeeper::afterEvent(const FX::FXRawEvent& ev) {
    const platform::FocusEvent e = platform::focusEventOf(&ev);
    if (e.kind == platform::FocusEvent::OTHER) return;
    FX::FXWindow* window = app.findWindowWithId(static_cast<FX::FXID>(e.window));
    // Kept with or without a manager: one may end while the program runs.
    if (e.kind == platform::FocusEvent::FOCUSED) {
        if (isTopLevel(window)) noteFocused(e.window);
        return;
    }
    if (!window) recent.erase(std::remove(recent.begin(), recent.end(), e.window), recent.end());
    void* display = app.getDisplay();
    unsigned long target = 0;
    if (e.kind == platform::FocusEvent::MAPPED) {
        if (!isTopLevel(window) || platform::windowManagerRuns(display)) return;
        FX::FXWindow* top = focusable(window);
        if (!top) return;
        target = kgiFocusRules::onShown(state(), top->id(), withinModal(top));
    } else if (e.kind == platform::FocusEvent::UNMAPPED) {
        // A window the toolkit no longer knows was destroyed with its
        // object; it may have been a top-level one that had the focus.
        if ((window && !isTopLevel(window)) || platform::windowManagerRuns(display)) return;
        std::vector<unsigned long> stack;
        for (unsigned long id : platform::stackingOrder(display)) {
            FX::FXWindow* top = topLevelOf(id);
            if (top && top->id() == id && focusable(top) == top) stack.push_back(id);
        }
        target = kgiFocusRules::onHidden(state(), stack, recent);
    }
    if (target) platform::giveFocus(display, target);
}

bool kgiFocusKeeper::keyToOpenMenu(FX::FXApp* app, FX::FXSelector sel, void* event) {
    FX::FXPopup* menu = app ? app->getPopupWindow() : nullptr;
    if (!menu || !menu->shown()) return false;
    menu->handle(menu, sel, event);
    return true;
}
