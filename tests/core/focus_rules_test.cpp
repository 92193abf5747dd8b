// Which window gets the keyboard focus on a bare X server: a click, a window
// that opens, a window that goes, a click into another program, with and
// without a modal dialog and with another program holding the keys.
#include "kgiFocusRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The program's windows (X ids) and what the rules answer for "leave it".
constexpr unsigned long NONE = 0;
// Nonzero ids, so no window can be mistaken for NONE.
constexpr unsigned long MAIN = 10, VIEW = 11, OPTIONS = 12, DIALOG = 13, BOX = 14;

// The program holds the keyboard exactly when a window is given, so focusOn(NONE) stands for a
// fresh server or keys that stay with the pointer.
kgiFocusRules::State focusOn(unsigned long w, unsigned long modal = NONE) {
    kgiFocusRules::State s;
    s.focus = w;
    s.holding = w != NONE;
    s.modal = modal;
    return s;
}

// None of the program's windows has the focus, but the program held the
// keyboard until one of its windows closed under it.
kgiFocusRules::State heldUntilClosed(unsigned long modal = NONE) {
    kgiFocusRules::State s;
    s.holding = true;
    s.modal = modal;
    return s;
}

// Another program has the keys: elsewhere is set, and holding stays at its default.
kgiFocusRules::State otherProgram(unsigned long modal = NONE) {
    kgiFocusRules::State s;
    s.elsewhere = true;
    s.modal = modal;
    return s;
}

// Shared by the click and shown tables; withinModal tells whether the window belongs to the
// running modal dialog, and an expected NONE means focus is left as it is.
struct Case {
    std::string what;
    kgiFocusRules::State state;
    unsigned long window;  // clicked or shown
    bool withinModal;
    unsigned long expected;
};

TEST(FocusRules, AClickGivesTheClickedWindowTheFocusOrTheModalDialogWhileOneRuns) {
    const Case cases[] = {
        {"nothing focused, as on a fresh server", focusOn(NONE), MAIN, true, MAIN},
        {"the options window kept it", focusOn(OPTIONS), MAIN, true, MAIN},
        {"already focused", focusOn(MAIN), MAIN, true, NONE},
        {"another program had it", otherProgram(), MAIN, true, MAIN},
        {"a window that takes no focus", focusOn(OPTIONS), NONE, true, NONE},
        {"outside the modal dialog, which lost it", focusOn(OPTIONS, DIALOG), MAIN, false, DIALOG},
        {"outside the modal dialog, which has it", focusOn(DIALOG, DIALOG), MAIN, false, NONE},
        {"into the modal dialog", focusOn(NONE, DIALOG), DIALOG, true, DIALOG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kgiFocusRules::onClick(c.state, c.window, c.withinModal), c.expected) << c.what;
}

TEST(FocusRules, AWindowThatOpensTakesTheFocusUnlessAnotherProgramOrAModalDialogHasIt) {
    const Case cases[] = {
        {"the first window on a fresh server: the keys stay the pointer's", focusOn(NONE), MAIN, true, NONE},
        {"a box the program opens by itself while another program has the keys", focusOn(NONE), BOX, true, NONE},
        {"a dialog over the options window", focusOn(OPTIONS), DIALOG, true, DIALOG},
        {"a box of the modal dialog", focusOn(DIALOG, DIALOG), BOX, true, BOX},
        {"a window beside the modal dialog", focusOn(DIALOG, DIALOG), VIEW, false, NONE},
        {"another program has it", otherProgram(), DIALOG, true, NONE},
        {"already focused", focusOn(MAIN), MAIN, true, NONE},
        {"a window that takes no focus", focusOn(MAIN), NONE, true, NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kgiFocusRules::onShown(c.state, c.window, c.withinModal), c.expected) << c.what;
}

// Traced by these cases, recent is searched from its latest entry back for a window still on the
// stack: BOX and OPTIONS are gone, so MAIN is chosen. With no such window the top of the stack is
// taken. A modal dialog comes first, and nothing changes when focus is still on a window that is
// left or another program holds the keys.
TEST(FocusRules, WhenAWindowGoesTheFocusGoesBackToTheWindowThatHadItBefore) {
    struct HiddenCase {
        std::string what;
        kgiFocusRules::State state;
        std::vector<unsigned long> stack;   // bottom to top
        std::vector<unsigned long> recent;  // the latest last
        unsigned long expected;
    } cases[] = {
        {"a box over the main window closed", heldUntilClosed(), {MAIN, VIEW}, {VIEW, MAIN, BOX}, MAIN},
        {"the last one before has gone too", heldUntilClosed(), {MAIN, VIEW}, {MAIN, OPTIONS, BOX}, MAIN},
        {"none of them is left: the top", heldUntilClosed(), {MAIN, VIEW, OPTIONS}, {BOX}, OPTIONS},
        {"the keys had gone to another program", focusOn(NONE), {MAIN, VIEW}, {VIEW, MAIN, BOX}, NONE},
        {"still on a window left", focusOn(MAIN), {MAIN, VIEW}, {VIEW}, NONE},
        {"on a window no longer there", focusOn(DIALOG), {MAIN, VIEW}, {}, VIEW},
        {"the modal dialog first", heldUntilClosed(DIALOG), {DIALOG, MAIN}, {DIALOG, MAIN}, DIALOG},
        {"another program has it", otherProgram(), {MAIN}, {MAIN}, NONE},
        {"no window left", heldUntilClosed(), {}, {MAIN}, NONE},
    };
    for (const HiddenCase& c : cases)
        EXPECT_EQ(kgiFocusRules::onHidden(c.state, c.stack, c.recent), c.expected) << c.what;
}

// The keyboard is handed back only when the program holds it, whether or not a window of its own
// has the focus.
TEST(FocusRules, AClickIntoAnotherProgramHandsTheKeyboardBackOnlyWhenTheProgramHoldsIt) {
    EXPECT_TRUE(kgiFocusRules::onClickElsewhere(focusOn(MAIN)));
    EXPECT_TRUE(kgiFocusRules::onClickElsewhere(focusOn(DIALOG, DIALOG))) << "a modal dialog too";
    EXPECT_TRUE(kgiFocusRules::onClickElsewhere(heldUntilClosed()));
    EXPECT_FALSE(kgiFocusRules::onClickElsewhere(focusOn(NONE))) << "the pointer's already";
    EXPECT_FALSE(kgiFocusRules::onClickElsewhere(otherProgram()));
}

} // namespace
