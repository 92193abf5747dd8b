/*
 * Focus decisions for the program's top-level windows when no window manager runs. Each rule reads
 * a State snapshot and returns the window id to focus, or 0 to leave the focus alone.
 */
#include "kgiFocusRules.h"

#include <algorithm>

namespace {

unsigned long unlessFocused(const kgiFocusRules::State& s, unsigned long window) {
    // The focused window is never handed the focus again, so it turns to 0.
    return window == s.focus ? 0 : window;
}

} // namespace

unsigned long kgiFocusRules::onClick(const State& s, unsigned long clicked, bool withinModal) {
    if (clicked == 0) return 0;
    // With modal 5 and a click in 7 outside it, the answer is 5, or 0 if 5 already has the focus.
    return unlessFocused(s, s.modal != 0 && !withinModal ? s.modal : clicked);
}

bool kgiFocusRules::asked(const State& s) { return s.holding && !s.elsewhere; }

unsigned long kgiFocusRules::onShown(const State& s, unsigned long shown, bool withinModal) {
    if (shown == 0 || !asked(s) || (s.modal != 0 && !withinModal)) return 0;
    return unlessFocused(s, shown);
}

unsigned long kgiFocusRules::onHidden(const State& s, const std::vector<unsigned long>& stack,
                                      const std::vector<unsigned long>& recent) {
    const auto open = [&stack](unsigned long w) { return std::find(stack.begin(), stack.end(), w) != stack.end(); };
    // Nothing moves while the keyboard is not held, another program has it, or the focused window
    // is still open.
    if (!s.holding || s.elsewhere || (s.focus != 0 && open(s.focus))) return 0;
    if (s.modal != 0 && open(s.modal)) return s.modal;
    // Searches from the latest entry back, so the most recent window that is still open wins.
    const auto last = std::find_if(recent.rbegin(), recent.rend(), open);
    if (last != recent.rend()) return *last;
    // Falls back to the top of the stack.
    return stack.empty() ? 0 : stack.back();
}

bool kgiFocusRules::onClickElsewhere(const State& s) { return s.holding || s.focus != 0; }
