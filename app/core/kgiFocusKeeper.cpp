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
    // Another program's window that took the focus took the keyboard.
    s.holding = s.focus != 0 || (held && !s.elsewhere);
    // A pop-up's loop (a menu's) is no window to give the focus to.
    FX::FXWindow* modal = app.getModalWindow();
    if (isTopLevel(modal) && modal->id() && modal->shown()) s.modal = modal->id();
    return s;
}

platform::FocusEvent kgiFocusKeeper::eventOf(FX::FXRawEvent& ev) {
    void* display = app.getDisplay();
    if (clickOpcode == -2 && display) clickOpcode = platform::watchClicks(display);
    return platform::focusEventOf(display, &ev, clickOpcode);
}

void kgiFocusKeeper::give(unsigned long window, unsigned long time) {
    platform::giveFocus(app.getDisplay(), window, time);
    held = true;
}

void kgiFocusKeeper::giveBack(unsigned long time) {
    platform::giveFocusBack(app.getDisplay(), time);
    held = false;
}

unsigned long kgiFocusKeeper::askingTopLevel(unsigned long id) const {
    FX::FXWindow* w = id ? app.findWindowWithId(static_cast<FX::FXID>(id)) : nullptr;
    // A menu pane is a shell of its own, owned by the title or entry it
    // dropped from; a cascade goes up pane by pane.
    for (int depth = 0; w && depth < 16; ++depth) {
        FX::FXWindow* shell = w->getShell();
        if (isTopLevel(shell)) return shell->id();
        w = shell ? shell->getOwner() : nullptr;
    }
    return 0;
}

FX::FXTopWindow* kgiFocusKeeper::askingWindow() const {
    if (acts.empty() || acts.back().window == 0) return nullptr;
    FX::FXWindow* w = app.findWindowWithId(static_cast<FX::FXID>(acts.back().window));
    if (!isTopLevel(w) || !w->id() || !w->shown()) return nullptr;
    return static_cast<FX::FXTopWindow*>(w);
}

unsigned long kgiFocusKeeper::askingTime() const {
    return askingWindow() ? acts.back().time : 0;
}

void kgiFocusKeeper::beginPass() { acts.push_back(platform::Act()); }

void kgiFocusKeeper::endPass() {
    if (!acts.empty()) acts.pop_back();
}

void kgiFocusKeeper::beforeEvent(FX::FXRawEvent& ev) {
    platform::Act act = platform::actOf(app.getDisplay(), &ev);
    act.window = askingTopLevel(act.window);
    acts.push_back(act);
    const platform::FocusEvent e = eventOf(ev);
    using Kind = platform::FocusEvent::Kind;
    if (e.kind != Kind::BUTTON_PRESS && e.kind != Kind::KEY_PRESS && e.kind != Kind::CLICK) return;
    if (e.time) lastPress = e.time;
    void* display = app.getDisplay();
    if (e.kind == Kind::CLICK) {
        // The program's own windows (menus and tips too) hear of their
        // clicks themselves; the rest are another program's, or the bare
        // screen.
        const unsigned long under = platform::windowUnderPointer(display);
        if ((under && app.findWindowWithId(static_cast<FX::FXID>(under))) || platform::windowManagerRuns(display))
            return;
        if (kgiFocusRules::onClickElsewhere(state())) giveBack(e.time);
        return;
    }
    // Clicks into menus and tips (and into windows of no top-level) leave
    // the focus where it is.
    FX::FXWindow* clicked = topLevelOf(e.window);
    if (!isTopLevel(clicked) || platform::windowManagerRuns(display)) return;
    const kgiFocusRules::State s = state();
    // A key reaches the window that has the focus, or one under the
    // pointer while none has it: only then does it take the keyboard.
    if (e.kind == Kind::KEY_PRESS && s.focus != 0) return;
    FX::FXWindow* top = focusable(clicked);
    const unsigned long target = kgiFocusRules::onClick(s, top ? top->id() : 0, top && withinModal(top));
    if (target)
        give(target, e.time);
    else if (top)
        held = true;
}

void kgiFocusKeeper::noteFocused(unsigned long id) {
    recent.erase(std::remove(recent.begin(), recent.end(), id), recent.end());
    recent.push_back(id);
    // More than any user keeps open at once.
    constexpr size_t KEPT = 16;
    if (recent.size() > KEPT) recent.erase(recent.begin());
}

void kgiFocusKeeper::afterEvent(FX::FXRawEvent& ev) {
    if (!acts.empty()) acts.pop_back();
    // The raw reports were read (and their data freed) before the
    // dispatch: without the opcode they are no event of the focus here.
    const platform::FocusEvent e = platform::focusEventOf(app.getDisplay(), &ev, -1);
    if (e.kind == platform::FocusEvent::OTHER || e.kind == platform::FocusEvent::BUTTON_PRESS ||
        e.kind == platform::FocusEvent::KEY_PRESS)
        return;
    FX::FXWindow* window = app.findWindowWithId(static_cast<FX::FXID>(e.window));
    // Kept with or without a manager: one may end while the program runs.
    if (e.kind == platform::FocusEvent::FOCUSED) {
        if (isTopLevel(window)) {
            noteFocused(e.window);
            held = true;
        }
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
        const kgiFocusRules::State s = state();
        target = kgiFocusRules::onHidden(s, stack, recent);
        // With the focused window gone and none to take it, the keys are
        // the pointer's.
        if (!target && s.focus == 0) held = false;
    }
    if (target) give(target, 0);
}

bool kgiFocusKeeper::keyToOpenMenu(FX::FXApp* app, FX::FXSelector sel, void* event) {
    FX::FXPopup* menu = app ? app->getPopupWindow() : nullptr;
    if (!menu || !menu->shown()) return false;
    menu->handle(menu, sel, event);
    return true;
}
