// The keyboard shared with another program's window beside the editor (a
// small X client of the test's own that records its keys), with and
// without a window manager (the suite and its rig: keyboard_focus_rig.h).
// - A click into it gives it the keys, also with the options window open
//   and after a box; a click back into the ruler and Space make a key; a
//   file dialog keeps the keys while the pointer rests on the other window.
// - A box the program opens by itself while the person types in the other
//   program leaves the keys there: the typed blank and Return neither go
//   into the box nor answer it.
#include "robot/keyboard_focus_rig.h"

#include "kgiAppServices.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <string>

namespace {

using namespace kgiTestKeyboard;

// Another program on the editor's X server: one window of its own at a
// place on the screen no window of the editor covers, which records the
// text of the keys it gets, as a terminal beside the editor would show it.
class OtherProgram {
public:
    static constexpr int X = 20, Y = 790, W = 400, H = 180;
    OtherProgram() {
        dpy = XOpenDisplay(nullptr);
        if (!dpy) return;
        XSetWindowAttributes a{};
        a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
        a.event_mask = KeyPressMask | ButtonPressMask | StructureNotifyMask;
        win = XCreateWindow(dpy, DefaultRootWindow(dpy), X, Y, W, H, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWEventMask, &a);
        XStoreName(dpy, win, "other program");
        // Placed where it asks to be, under a window manager too.
        XSizeHints hints{};
        hints.flags = USPosition | PPosition;
        hints.x = X;
        hints.y = Y;
        XSetWMNormalHints(dpy, win, &hints);
        XMapWindow(dpy, win);
        XSync(dpy, False);
    }
    ~OtherProgram() {
        if (!dpy) return;
        XDestroyWindow(dpy, win);
        XCloseDisplay(dpy);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool ok() const { return dpy && win; }
    // Takes in what the server sent it.
    void pump() {
        while (dpy && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify) mapped = true;
            if (ev.type != KeyPress) continue;
            char text[16] = {0};
            KeySym sym = 0;
            const int n = XLookupString(&ev.xkey, text, sizeof text - 1, &sym, nullptr);
            typed += sym == XK_Return ? std::string("\n") : std::string(text, static_cast<size_t>(n > 0 ? n : 0));
        }
    }
    bool viewable() const {
        XWindowAttributes a{};
        return dpy && XGetWindowAttributes(dpy, win, &a) && a.map_state == IsViewable;
    }
    // Its middle on the screen (where a window manager put it).
    void middle(int& x, int& y) const {
        Window child = 0;
        XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), W / 2, H / 2, &x, &y, &child);
    }

    Display* dpy = nullptr;
    Window win = 0;
    bool mapped = false;
    std::string typed;
};

// The pointer moved to a point of the screen (root coordinates) through
// the editor's own connection, as kgiTestMovePointer does for a widget.
void movePointerTo(int x, int y) {
    auto* dpy = static_cast<Display*>(kgiTestApp()->getDisplay());
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
    kgiTestSettle();
}

// The other program's window on the screen, and a click into its middle.
[[nodiscard]] bool onScreen(OtherProgram& other) {
    return other.ok() && kgiTestRunUntil([&] {
               other.pump();
               return other.viewable();
           });
}
void clickInto(const OtherProgram& other) {
    int x = 0, y = 0;
    other.middle(x, y);
    movePointerTo(x, y);
    kgiTestPressButton(1);
    kgiTestReleaseButton(1);
}

TEST_P(KeyboardFocus, AClickIntoAnotherProgramGivesItTheKeysAndAClickBackInTheRulerTakesThem) {
    OtherProgram other;
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(kgiTestRunUntil([&] {
        other.pump();
        return other.viewable();
    })) << "the other program's window did not show";
    kgiAppServices boxes(*app);
    enum Before { NOTHING, OPTIONS_OPEN, A_BOX };
    const struct Row {
        const char* when;
        Before before;
        int frame;
    } rows[] = {{"fresh start", NOTHING, 10}, {"the options window open", OPTIONS_OPEN, 30}, {"after a box", A_BOX, 50}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.when);
        if (r.before == OPTIONS_OPEN) {
            ASSERT_NE(showAndUseOptions(), nullptr);
        }
        if (r.before == A_BOX) {
            // The key limit's warning after Space, closed with Return.
            kgiCharacterServices::install(&boxes);
            const int keysMax = app->getSettings().keysMax;
            app->getSettings().keysMax = static_cast<int>(robot->getKeyTimes().size());
            clickTimeLineAt(40);
            ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 40.0f; }));
            EXPECT_EQ(pressAndWorkInBox("space", false, [](FX::FXWindow*) { kgiTestKey("Return"); }), "Warning - 153");
            app->getSettings().keysMax = keysMax;
            kgiCharacterServices::install(services.get());
        }
        const size_t keys = robot->getKeyTimes().size();
        int x = 0, y = 0;
        other.middle(x, y);
        movePointerTo(x, y);
        kgiTestPressButton(1);
        kgiTestReleaseButton(1);
        // Typed once the keys have left the editor, as a person sees: the
        // window manager focuses the other program, or without one the
        // editor gives them back to the window under the pointer.
        EXPECT_TRUE(kgiTestRunUntil([&] {
            const unsigned long focus = kgiTestFocusWindow();
            return focus == other.win || focus == static_cast<unsigned long>(PointerRoot);
        })) << "the keys stayed with the editor";
        other.typed.clear();
        typeText("echo ok");
        kgiTestKey("Return");
        EXPECT_TRUE(kgiTestRunUntil([&] {
            other.pump();
            return other.typed == "echo ok\n";
        })) << "the other program got \"" << other.typed << "\"";
        EXPECT_EQ(robot->getKeyTimes().size(), keys) << "a key was made from the typed blank";
        EXPECT_FALSE(world->isPlaying()) << "Return played the motion";
        world->setPlaying(false);

        clickTimeLineAt(r.frame);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == static_cast<float>(r.frame); }));
        kgiTestKey("space");
        EXPECT_TRUE(kgiTestRunUntil([&] { return hasKeyAt(r.frame); })) << "no key at " << r.frame;
        other.pump();
        EXPECT_EQ(other.typed, "echo ok\n") << "the other program got the editor's Space";
    }

    // A file dialog keeps the keys while the pointer rests on the other
    // program's window.
    std::string typed;
    other.typed.clear();
    const bool opened = chooseAndWorkIn(Ids::ID_SAVE_MDM_AS, FXMETACLASS(FX::FXFileDialog), [&](FX::FXWindow* dialog) {
        int x = 0, y = 0;
        other.middle(x, y);
        movePointerTo(x, y);
        typeText("walk");
        if (FX::FXTextField* field = nameField(dialog)) {
            EXPECT_TRUE(kgiTestRunUntil([&] { return field->getText() == "walk"; }));
            typed = field->getText().text();
        }
        kgiTestKey("Escape");
    });
    ASSERT_TRUE(opened) << "no file dialog";
    EXPECT_EQ(typed, "walk");
    other.pump();
    EXPECT_EQ(other.typed, "");
}

TEST_P(KeyboardFocus, ABoxTheProgramOpensByItselfLeavesTheKeysInTheOtherProgram) {
    OtherProgram other;
    ASSERT_TRUE(onScreen(other)) << "the other program's window did not show";
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    // The person has clicked into the other program and types a command.
    clickInto(other);
    other.typed.clear();
    typeText("echo");
    ASSERT_TRUE(kgiTestRunUntil([&] {
        other.pump();
        return other.typed == "echo";
    })) << "the other program got \"" << other.typed << "\"";

    // Meanwhile the program opens a box by itself, from a timeout as the
    // idle pass opens the lost link's: in answer to no act of the person.
    bool returned = false, boxShown = false, stayed = false, closed = false;
    unsigned long boxId = 0, focusWhileShown = 0;
    kgiTimeoutAction open, inside, rescue;
    open.action = [&] {
        boxes.showMessage("Warning - 102", "The robot does not answer.");
        returned = true;
    };
    inside.action = [&] {
        FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox));
        if (!box || app->getModalWindow() != box) {
            app->addTimeout(&inside, kgiTimeoutAction::ID_FIRE, 20);
            return;
        }
        boxShown = kgiTestRunUntil([&] { return viewable(box); });
        settle();
        boxId = box->id();
        // The person goes on typing.
        typeText(" ok");
        kgiTestKey("Return");
        EXPECT_TRUE(kgiTestRunUntil([&] {
            other.pump();
            return other.typed == "echo ok\n";
        })) << "the other program did not take the typing";
        settle();
        focusWhileShown = kgiTestFocusWindow();
        stayed = box->shown();
        // Seen at last, the box is answered with a click on its button.
        if (FX::FXWindow* ok = childSending(box, FX::FXMessageBox::ID_CLICKED_OK)) clickMiddle(ok);
        closed = kgiTestRunUntil([&] { return !box->shown(); });
    };
    // Cancelled once its three waits (shown, typed, closed) have had their time.
    rescue.action = [] { cancelShown(FXMETACLASS(FX::FXMessageBox)); };
    app->addTimeout(&open, kgiTimeoutAction::ID_FIRE, 10);
    app->addTimeout(&inside, kgiTimeoutAction::ID_FIRE, 50);
    app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, rescueAfterWaits(3));
    EXPECT_TRUE(kgiTestRunUntil([&] { return returned; })) << "the box never returned";
    app->removeTimeout(&open, kgiTimeoutAction::ID_FIRE);
    app->removeTimeout(&inside, kgiTimeoutAction::ID_FIRE);
    app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
    kgiCharacterServices::install(services.get());

    ASSERT_TRUE(boxShown) << "no box";
    other.pump();
    EXPECT_EQ(other.typed, "echo ok\n") << "the keys typed while the box showed left the other program";
    EXPECT_NE(focusWhileShown, boxId) << "the box took the focus";
    if (GetParam() == kgiTestWm::OPENBOX) {
        EXPECT_EQ(focusWhileShown, other.win) << "the other program lost the focus";
    }
    EXPECT_TRUE(stayed) << "a typed key answered the box";
    EXPECT_TRUE(closed) << "the click on its button did not close it";
}

} // namespace
