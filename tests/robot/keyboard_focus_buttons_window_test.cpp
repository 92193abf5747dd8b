// Space with Shift, Ctrl or Alt on a focused button, with and without a
// window manager. Shift+Space is an input method's on/off key, and a
// Japanese user presses it wherever the focus happens to be before typing;
// it must press nothing. Every button of the Options window (push buttons,
// checks, radio buttons, the page tabs) on every page, and every button of
// the main window's tool bar floating in a window of its own, is clicked as
// a person focuses it, then gets the modified Spaces: none presses it. A
// plain Space then does, so the keys are seen to reach the button. So for
// an entry of an open menu the pointer is over. (Docked
// in "Time Line" the tool bar's buttons get no key at all: the main window
// takes every key itself.) The buttons' commands go to a stand-in that
// counts them and lets nothing run.
#include "robot/keyboard_focus_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace kgiTestKeyboard;

// Stands in as a widget's target while it lives: the widget's commands are
// counted and go no further; every other message (its updates, its keys)
// reaches the real target.
class CommandCounter : public FX::FXObject {
public:
    explicit CommandCounter(FX::FXWindow* widget) : widget(widget), real(widget->getTarget()) {
        widget->setTarget(this);
    }
    ~CommandCounter() override { widget->setTarget(real); }
    CommandCounter(const CommandCounter&) = delete;
    CommandCounter& operator=(const CommandCounter&) = delete;
    long handle(FX::FXObject* sender, FX::FXSelector sel, void* ptr) override {
        if (sender == widget && FXSELTYPE(sel) == FX::SEL_COMMAND) {
            ++commands;
            return 1;
        }
        return real ? real->handle(sender, sel, ptr) : 0;
    }
    int commands = 0;

private:
    FX::FXWindow* widget;
    FX::FXObject* real;
};

// The kinds of widget a plain Space presses, as this test knows them.
bool isButton(const FX::FXWindow* w) {
    for (const FX::FXMetaClass* kind :
         {FXMETACLASS(FX::FXButton), FXMETACLASS(FX::FXToggleButton), FXMETACLASS(FX::FXCheckButton),
          FXMETACLASS(FX::FXRadioButton), FXMETACLASS(FX::FXMenuCommand), FXMETACLASS(FX::FXTabItem)})
        if (w->isMemberOf(kind)) return true;
    return false;
}

// The buttons below `parent`, but those that are parts of a combo box.
void collectButtons(FX::FXWindow* parent, std::vector<FX::FXWindow*>& out) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXComboBox))) continue;
        if (isButton(w)) out.push_back(w);
        collectButtons(w, out);
    }
}

// What a press changes: the commands sent, the check, the page shown.
struct Look {
    int commands = 0;
    int check = -1;
    int page = -1;
    bool operator!=(const Look& o) const { return commands != o.commands || check != o.check || page != o.page; }
};

int checkOf(const FX::FXWindow* w) {
    if (auto* c = dynamic_cast<const FX::FXCheckButton*>(w)) return c->getCheck();
    if (auto* r = dynamic_cast<const FX::FXRadioButton*>(w)) return r->getCheck();
    if (auto* t = dynamic_cast<const FX::FXToggleButton*>(w)) return t->getState();
    if (auto* m = dynamic_cast<const FX::FXMenuCheck*>(w)) return m->getCheck();
    if (auto* m = dynamic_cast<const FX::FXMenuRadio*>(w)) return m->getCheck();
    return -1;
}

// The tab book a tab item opens, and the page under `w` in its book (-1:
// none, or w is a tab item).
FX::FXTabBook* bookOfTab(const FX::FXWindow* w) {
    return w->isMemberOf(FXMETACLASS(FX::FXTabItem)) ? dynamic_cast<FX::FXTabBook*>(w->getParent()) : nullptr;
}
int pageOf(const FX::FXWindow* w, FX::FXTabBook*& book) {
    for (; w && w->getParent(); w = w->getParent())
        if ((book = dynamic_cast<FX::FXTabBook*>(w->getParent())) != nullptr)
            return w->isMemberOf(FXMETACLASS(FX::FXTabItem)) ? -1 : book->indexOfChild(w) / 2;
    book = nullptr;
    return -1;
}

std::string nameOf(const FX::FXWindow* w) {
    std::string text;
    if (auto* l = dynamic_cast<const FX::FXLabel*>(w))
        text = l->getText().empty() ? l->getTipText().text() : l->getText().text();
    if (auto* m = dynamic_cast<const FX::FXMenuCaption*>(w)) text = m->getText().text();
    if (text.empty()) text = std::string("#") + std::to_string(w->getSelector());
    return std::string(w->getClassName()) + " \"" + text + "\"";
}

struct Tally {
    std::string button;
    bool clicked = false;                // the click reached it and gave it the keys
    std::vector<std::string> pressedBy;  // the modifiers with which a Space pressed it
    bool byPlain = false;                // a plain Space pressed it
    bool byPlainLetGoWithShift = false;  // and one let go with Shift held
};

class ButtonKeys : public KeyboardFocus {
protected:
    // The modifiers a person holds with Space. Openbox keeps Alt+Space for
    // its window menu: the program never sees it there.
    std::vector<const char*> modifiers() const {
        if (GetParam() == kgiTestWm::NONE) return {"Shift_L", "Control_L", "Alt_L"};
        return {"Shift_L", "Control_L"};
    }

    // Sets the button up so that a press shows: a radio button unchecked,
    // another page than its own shown for a tab.
    static void armForAPress(FX::FXWindow* b) {
        if (auto* r = dynamic_cast<FX::FXRadioButton*>(b)) r->setCheck(false);
        if (FX::FXTabBook* book = bookOfTab(b)) {
            const int own = book->indexOfChild(b) / 2;
            book->setCurrent((own + 1) % (book->numChildren() / 2));
        }
    }

    Look look(const FX::FXWindow* b, const CommandCounter& counter) const {
        Look l;
        l.commands = counter.commands;
        l.check = checkOf(b);
        if (FX::FXTabBook* book = bookOfTab(b)) l.page = book->getCurrent();
        return l;
    }

    // A click on the button, then the modified Spaces, then a plain one.
    Tally tryButton(FX::FXWindow* b) {
        Tally t;
        t.button = nameOf(b);
        FX::FXTabBook* book = nullptr;
        const int page = pageOf(b, book);
        if (book && page >= 0) book->setCurrent(page);
        CommandCounter counter(b);
        armForAPress(b);
        if (!kgiTestRunUntil([&] { return viewable(b) && b->getWidth() > 0; })) return t;
        // Clicked, as a person focuses it: the click presses it too (under
        // a window manager once the manager has passed it on).
        const Look beforeClick = look(b, counter);
        clickMiddle(b);
        if (!kgiTestRunUntil([&] { return look(b, counter) != beforeClick; })) return t;
        // A tab takes no focus from a click; the person tabs to it.
        if (!b->hasFocus()) b->setFocus();
        t.clicked = kgiTestRunUntil([&] { return b->hasFocus() && kgiTestFocusWindow() == b->getShell()->id(); });
        if (!t.clicked) return t;

        // Each stroke on its own, the button armed anew: the Space with a
        // modifier held, and once more with the modifier let go before the
        // Space (its release then comes without it).
        for (const char* modifier : modifiers()) {
            for (bool letGoFirst : {false, true}) {
                armForAPress(b);
                const Look armed = look(b, counter);
                kgiTestModifiedSpace(modifier, letGoFirst);
                if (look(b, counter) != armed)
                    t.pressedBy.push_back(std::string(modifier) + (letGoFirst ? ", let go first" : ""));
            }
        }

        armForAPress(b);
        const Look armed = look(b, counter);
        kgiTestKey("space");
        t.byPlain = kgiTestRunUntil([&] { return look(b, counter) != armed; });
        // A plain Space with Shift coming down before its release: the
        // press went through, so the release does too and the button is
        // let go (a push button clicks on it), not left pressed.
        armForAPress(b);
        const Look again = look(b, counter);
        kgiTestKeyDown("space");
        kgiTestKeyDown("Shift_L");
        kgiTestKeyUp("space");
        kgiTestKeyUp("Shift_L");
        t.byPlainLetGoWithShift = kgiTestRunUntil([&] { return look(b, counter) != again; });
        return t;
    }

    void expectNonePressed(const std::vector<Tally>& tallies) {
        for (const Tally& t : tallies) {
            SCOPED_TRACE(t.button);
            EXPECT_TRUE(t.clicked) << "the click did not reach it or give it the keys";
            EXPECT_TRUE(t.pressedBy.empty()) << "a Space with " << t.pressedBy.front() << " pressed it";
            EXPECT_TRUE(t.byPlain) << "a plain Space did not press it: the keys went elsewhere";
            EXPECT_TRUE(t.byPlainLetGoWithShift) << "a plain Space let go with Shift held did not press it";
        }
    }
};

TEST_P(ButtonKeys, ASpaceWithShiftCtrlOrAltPressesNoButtonOfTheOptionsWindow) {
    kgiOptionsDialog* options = showAndUseOptions();
    ASSERT_NE(options, nullptr);
    std::vector<FX::FXWindow*> buttons;
    collectButtons(options, buttons);
    std::vector<Tally> tallies;
    std::vector<std::string> kinds;
    for (FX::FXWindow* b : buttons) {
        FX::FXTabBook* book = nullptr;
        const int page = pageOf(b, book);
        if (book && page >= 0) book->setCurrent(page);
        // The window's state decides what is enabled (the robot's commands
        // wait for communication); a disabled button takes no key at all.
        settle();
        if (!b->isEnabled()) continue;
        tallies.push_back(tryButton(b));
        kinds.push_back(b->getClassName());
    }
    expectNonePressed(tallies);
    // The window's kinds of button all had their turn.
    for (const char* kind : {"FXButton", "FXRadioButton", "FXTabItem", "kgiOptionsCheck"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "no " << kind << " was tried";
}

TEST_P(ButtonKeys, ASpaceWithShiftCtrlOrAltPressesNoButtonOfTheToolBarFloatingBesideTheTimeLine) {
    // As a drag of its grip leaves it: in a window of its own, below the
    // main window.
    FX::FXToolBar* bar = main->getToolBar();
    ASSERT_NE(bar, nullptr);
    bar->undock(20, main->getY() + main->getHeight() + 60, true);
    FX::FXWindow* floating = bar->getShell();
    ASSERT_NE(floating, main.get());
    ASSERT_TRUE(kgiTestRunUntil([&] { return viewable(floating); })) << "the tool bar did not float";
    std::vector<Tally> tallies;
    for (int i = 0; main->getButton(i); ++i)
        if (main->getButton(i)->isEnabled()) tallies.push_back(tryButton(main->getButton(i)));
    EXPECT_GE(tallies.size(), 5u) << "the tool bar's buttons";
    expectNonePressed(tallies);

    // The main window goes with the window its tool bar floats in: none is
    // left with buttons that send to a window gone.
    const FX::FXID floatingId = floating->id();
    main.reset();
    EXPECT_EQ(app->findWindowWithId(floatingId), nullptr) << "the floating tool bar outlived the main window";
}

TEST_P(ButtonKeys, ASpaceWithShiftCtrlOrAltChoosesNoEntryOfAnOpenMenu) {
    // View > New, opened with the pointer and pointed at as a person picks
    // an entry: the entry takes the keys.
    FX::FXMenuTitle* title = titleOf(Ids::ID_VIEW_NEW);
    FX::FXMenuCaption* entry = main->findMenuEntry(Ids::ID_VIEW_NEW);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(entry, nullptr);
    FX::FXPopup* pane = title->getMenu();
    CommandCounter counter(entry);
    clickMiddle(title);
    ASSERT_TRUE(kgiTestRunUntil([&] { return pane->shown() && viewable(entry); })) << "the View menu opened";
    kgiTestMovePointer(entry, entry->getWidth() / 2, entry->getHeight() / 2);
    // The end of the pane's focus chain is the widget a key goes to.
    const auto focusedInPane = [&] {
        FX::FXWindow* w = pane;
        while (w->getFocus()) w = w->getFocus();
        return w;
    };
    ASSERT_TRUE(kgiTestRunUntil([&] { return focusedInPane() == entry; })) << "the entry pointed at took the keys";

    std::string chosenBy;
    for (const char* modifier : modifiers()) {
        for (bool letGoFirst : {false, true}) {
            kgiTestModifiedSpace(modifier, letGoFirst);
            if (chosenBy.empty() && (counter.commands != 0 || !pane->shown()))
                chosenBy = std::string(modifier) + (letGoFirst ? ", let go first" : "");
        }
    }
    EXPECT_EQ(chosenBy, "") << "a Space with " << chosenBy << " chose the entry or closed the menu";
    // A plain Space chooses it: the keys reached the entry.
    if (pane->shown()) kgiTestKey("space");
    EXPECT_TRUE(kgiTestRunUntil([&] { return counter.commands == 1 && !pane->shown(); }))
        << "a plain Space did not choose the entry";
}

KGI_BOTH_WAYS(ButtonKeys);

} // namespace
