// The keyboard as a user meets it, with pointer clicks and keys only (the
// tests never set the focus themselves), with and without a window manager:
// the main window "Time Line" with its 3D window, the real options window
// and the toolkit's file dialogs, as the program makes them.
// - A click on the time line, then Space, adds a key: on a fresh start and
//   after the options window has been shown and used.
// - A file dialog takes the keys as it opens, in its file name field, and
//   a click back into the field after another takes them again.
// - A box takes the keys as it opens; when it closes they go back to the
//   window it opened over.
// - An open menu takes the keys: Space, Return and Ctrl+A edit nothing
//   behind it, and Escape closes it.
// - A box opened by a key (the key limit's warning after Space) in the
//   time line or the 3D view, closed by Return, Space or a click, leaves
//   the next key to count.
// - Another program's window beside the editor (a small X client of the
//   test's own that records its keys): a click into it gives it the keys,
//   also with the options window open and after a box; a click back into
//   the ruler and Space make a key; a file dialog keeps the keys while the
//   pointer rests on the other window.
// - Open Motion... takes a name typed without its extension and says so
//   when no such file exists.
// - A box the program opens by itself while the person types in the other
//   program leaves the keys there: the typed blank and Return neither go
//   into the box nor answer it.
// - A Space held when the box it opened shows (the key limit's warning)
//   neither presses the box's button with its repeats nor closes it on its
//   release; Return then does.
#include "kgi3dCanvas.h"
#include "kgi3dWindow.h"
#include "kgiApp.h"
#include "kgiAppServices.h"
#include "kgiCharacter.h"
#include "kgiCollisionCheckParts.h"
#include "kgiGLFrameline.h"
#include "kgiGLTsMgr.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"

#include "support/app/kgiAnsweringServices.h"
#include "support/app/kgiAppStandIns.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Ids = kgiMainCommandIds;
namespace fs = std::filesystem;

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

// A click of button 1 at a widget's point, as a user makes it.
void clickAt(const FX::FXWindow* widget, int x, int y) {
    kgiTestMovePointer(widget, x, y);
    kgiTestPressButton(1);
    kgiTestReleaseButton(1);
}

void clickMiddle(const FX::FXWindow* widget) { clickAt(widget, widget->getWidth() / 2, widget->getHeight() / 2); }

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

void typeText(const std::string& text) {
    for (char c : text) kgiTestKey(c == ' ' ? "space" : std::string(1, c).c_str());
}

// The shown top-level window of that class; null when none is shown.
FX::FXWindow* shownWindow(const FX::FXMetaClass* kind) {
    for (FX::FXWindow* w = kgiTestApp()->getRootWindow()->getFirst(); w; w = w->getNext())
        if (w->isMemberOf(kind) && w->shown()) return w;
    return nullptr;
}

// A shown box or dialog of that class cancelled: the end of a test that
// waited for one in vain.
void cancelShown(const FX::FXMetaClass* kind) {
    if (FX::FXWindow* w = shownWindow(kind)) w->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
}

// The file dialog's name field: the text field that accepts the choice.
FX::FXTextField* nameField(FX::FXWindow* parent) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXTextField)) && w->getSelector() == FX::FXFileSelector::ID_ACCEPT)
            return static_cast<FX::FXTextField*>(w);
        if (FX::FXTextField* f = nameField(w)) return f;
    }
    return nullptr;
}

FX::FXWindow* childOfKind(FX::FXWindow* parent, const FX::FXMetaClass* kind) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(kind)) return w;
        if (FX::FXWindow* c = childOfKind(w, kind)) return c;
    }
    return nullptr;
}

// The widget below `parent` that sends `id` (a box's button).
FX::FXWindow* childSending(FX::FXWindow* parent, FX::FXSelector id) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXButton)) && w->getSelector() == id) return w;
        if (FX::FXWindow* c = childSending(w, id)) return c;
    }
    return nullptr;
}

// What has come in is taken in.
void settle() { kgiTestSettle(); }

// Whether the X server shows the window now (a user can see it).
bool viewable(const FX::FXWindow* w) { return w && w->id() && !kgiTestGrab(w).empty(); }

struct MainWindowDeleter {
    void operator()(kgiTimesheetWindow* w) const {
        delete w;
        if (kgiTestApp()) kgiTestApp()->flush(true);
    }
};

class KeyboardFocus : public ::testing::TestWithParam<kgiTestWm> {
protected:
    void SetUp() override {
        KGI_REQUIRE_WINDOW_MANAGER(GetParam());
        app = kgiTestApp();
        world = kgiWorld::instance();
        kgiRobotJointTable::instance();
        services = std::make_unique<kgiAnsweringServices>(*app);
        kgiCharacterServices::install(services.get());
        oldMakers = app->getMakers();
        kgiAppMakers makers = oldMakers;
        makers.optionsDialog = &kgiOptionsDialog::make;
        app->setMakers(makers);
        main.reset(new kgiTimesheetWindow(app));
        main->create();
        app->setMainWindow(main.get());
        app->setTimelineCanvas(main->getCanvas());
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        robot = world->getCurrentCharacter();
        ASSERT_NE(robot, nullptr);
        canvas = main->getCanvas();
        ASSERT_TRUE(kgiTestRunUntil([&] { return viewable(main.get()) && canvas->getPaintCount() > 0; }));
    }

    void TearDown() override {
        if (!app) return;
        app->deleteOptionsDialog();
        kgiTestRemoveCharacters();
        app->setTimelineCanvas(nullptr);
        app->setMainWindow(nullptr);
        main.reset();
        app->setMakers(oldMakers);
        world->setStartFrame(0.0f);
        world->setEndFrame(0.0f);
        world->setCurrentTime(0.0f);
        kgiCharacterServices::install(nullptr);
    }

    // A click into the lower ruler's time area at frame f: the current
    // time becomes f.
    void clickTimeLineAt(int f) {
        const kgiGLFrameline& line = *canvas->getManager()->getFrameLine();
        const int row = line.getKeyRowHeight();
        clickAt(canvas, line.columnOf(f) + line.getPixelsPerFrame() / 2, line.getY() + row + (line.getHeight() - row) / 2);
    }
    bool hasKeyAt(int f) const {
        const std::vector<float>& keys = robot->getKeyTimes();
        return std::find(keys.begin(), keys.end(), static_cast<float>(f)) != keys.end();
    }

    // The 3D window the main window opened.
    kgi3dWindow* view() const {
        return static_cast<kgi3dWindow*>(shownWindow(FXMETACLASS(kgi3dWindow)));
    }

    // Presses `key` (with Control when ctrl) and, once the box it opens
    // runs its modal loop on the screen, runs `inside` in that loop. The
    // caption of the box; empty when none showed (a box still open 30 s
    // on is cancelled). With `hold` the key stays down until `inside`
    // lets it go (or the box has gone).
    std::string pressAndWorkInBox(const char* key, bool ctrl, const std::function<void(FX::FXWindow*)>& inside,
                                  bool hold = false) {
        std::string caption;
        kgiTimeoutAction act, rescue;
        act.action = [&] {
            FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox));
            if (!box || app->getModalWindow() != box) {
                app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            if (!kgiTestRunUntil([&] { return viewable(box); })) return;
            settle();
            caption = static_cast<FX::FXTopWindow*>(box)->getTitle().text();
            inside(box);
        };
        rescue.action = [&] {
            if (FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox)))
                box->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
        };
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 50);
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, 30000);
        if (ctrl) kgiTestKeyDown("Control_L");
        if (hold)
            kgiTestKeyDown(key);
        else
            kgiTestKey(key);
        if (ctrl) kgiTestKeyUp("Control_L");
        // The modal loop ran in the key's handler; what it left is taken in.
        settle();
        if (hold) kgiTestKeyUp(key);
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        return caption;
    }

    // The options window shown with its tool-bar button and used: a click
    // on a tab other than the one shown, as a user looks around in it.
    kgiOptionsDialog* showAndUseOptions() {
        FX::FXButton* options = nullptr;
        for (int b = 0; main->getButton(b); ++b)
            if (main->getButton(b)->getSelector() == Ids::ID_OPTIONS) options = main->getButton(b);
        if (!options) return nullptr;
        clickMiddle(options);
        // The click may still wait behind the drawing of a main window just
        // made (as each test makes one): the window is waited for.
        kgiOptionsDialog* d = nullptr;
        if (!kgiTestRunUntil([&] {
                d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
                return d && viewable(d);
            }))
            return nullptr;
        auto* tabs = static_cast<FX::FXTabBook*>(childOfKind(d, FXMETACLASS(FX::FXTabBook)));
        if (!tabs) return nullptr;
        clickMiddle(static_cast<FX::FXWindow*>(tabs->childAtIndex(2)));
        EXPECT_TRUE(kgiTestRunUntil([&] { return tabs->getCurrent() == 1; })) << "the tab was not opened";
        return d;
    }

    // The title of the pane that holds the entry sending `command`.
    FX::FXMenuTitle* titleOf(int command) const {
        FX::FXMenuCaption* entry = main->findMenuEntry(command);
        for (int p = 0; entry && main->getMenuTitle(p); ++p)
            if (main->getMenuTitle(p)->getMenu() == entry->getParent()) return main->getMenuTitle(p);
        return nullptr;
    }

    // Chooses the menu entry that sends `command` with the pointer (its
    // title, then the entry) and, once the modal window of that kind it
    // opens runs its loop and is on the screen with the keys, runs `inside`
    // in that loop, as a user works in it. A window still open long after
    // every wait of `inside` has given up is cancelled. Whether it showed.
    [[nodiscard]] bool chooseAndWorkIn(int command, const FX::FXMetaClass* kind, const std::function<void(FX::FXWindow*)>& inside) {
        FX::FXMenuTitle* title = titleOf(command);
        FX::FXMenuCaption* entry = main->findMenuEntry(command);
        if (!title) return false;
        bool shown = false;
        kgiTimeoutAction act, rescue;
        act.action = [&] {
            // The timeout also fires in the passes of the click that opens
            // the window: until its modal loop runs, it comes back later.
            FX::FXWindow* w = shownWindow(kind);
            if (!w || app->getModalWindow() != w) {
                app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            shown = kgiTestRunUntil([&] { return viewable(w); }) && hasTheKeys(w);
            // What came with its showing is taken in, no more: a user who
            // knows what to type types it as soon as it shows.
            settle();
            if (shown) inside(w);
        };
        rescue.action = [&] {
            if (FX::FXWindow* w = shownWindow(kind))
                w->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
        };
        clickMiddle(title);
        if (!kgiTestRunUntil([&] { return viewable(entry); })) return false;
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 50);
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, RESCUE_MS);
        // The window's modal loop runs in the release's handler.
        clickMiddle(entry);
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        return shown;
    }

    // Whether the window the person asked for has the keys, once a window
    // manager has given them: it does so in its own time, after the window
    // shows, and later on a busy machine (keys typed before then go to the
    // window that had them). Without one the program gives them at once.
    static bool hasTheKeys(const FX::FXWindow* w) {
        const bool focused = kgiTestRunUntil([&] { return kgiTestFocusWindow() == w->id(); });
        EXPECT_TRUE(focused) << "the window did not take the keys";
        return focused;
    }
    // A window still open then was waited for in vain: cancelled, once the
    // waits in it have told what they missed.
    static constexpr FX::FXuint RESCUE_MS = 2 * KGI_TEST_WAIT.count();

    // As chooseAndWorkIn, for a command whose dialog may show again: the
    // steps run one per showing, in turn (each closes its showing).
    // Whether every step ran.
    [[nodiscard]] bool chooseAndWorkInEach(int command, const FX::FXMetaClass* kind,
                             const std::vector<std::function<void(FX::FXWindow*)>>& steps) {
        FX::FXMenuTitle* title = titleOf(command);
        FX::FXMenuCaption* entry = main->findMenuEntry(command);
        if (!title) return false;
        size_t next = 0;
        unsigned long lastLoop = 0;
        kgiTimeoutAction act, rescue;
        act.action = [&] {
            FX::FXWindow* w = shownWindow(kind);
            // A showing whose loop runs and that no step has worked in.
            if (next < steps.size() && w && app->getModalWindow() == w && app->getModalStarts() != lastLoop &&
                kgiTestRunUntil([&] { return viewable(w); }) && hasTheKeys(w)) {
                lastLoop = app->getModalStarts();
                settle();
                steps[next++](w);
            }
            if (next < steps.size()) app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
        };
        rescue.action = [&] {
            if (FX::FXWindow* w = shownWindow(kind))
                w->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
            app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, 1000);
        };
        clickMiddle(title);
        if (!kgiTestRunUntil([&] { return viewable(entry); })) return false;
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 50);
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, RESCUE_MS);
        clickMiddle(entry);
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        return next == steps.size();
    }

    kgiApp* app = nullptr;
    kgiWorld* world = nullptr;
    kgiCharacter* robot = nullptr;
    kgiTimesheetCanvas* canvas = nullptr;
    std::unique_ptr<kgiAnsweringServices> services;
    std::unique_ptr<kgiTimesheetWindow, MainWindowDeleter> main;
    kgiAppMakers oldMakers;
};

TEST_P(KeyboardFocus, AClickOnTheTimeLineThenSpaceAddsAKeyOnAFreshStartAndAfterTheOptionsWindow) {
    struct Row {
        const char* when;
        bool optionsFirst;
        int frame;
    } rows[] = {{"fresh start", false, 10}, {"after the options window", true, 30}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.when);
        if (r.optionsFirst) {
            ASSERT_NE(showAndUseOptions(), nullptr);
        }
        clickTimeLineAt(r.frame);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == static_cast<float>(r.frame); }));
        kgiTestKey("space");
        EXPECT_TRUE(kgiTestRunUntil([&] { return hasKeyAt(r.frame); })) << "no key at " << r.frame;
    }
    EXPECT_EQ(robot->getKeyTimes().size(), 2u);
}

TEST_P(KeyboardFocus, AFileDialogTakesTheKeysInItsNameFieldAsItOpensAndAfterAClickBackIntoIt) {
    ASSERT_TRUE(robot->addKey(0)) << "Save Motion As saves keys";
    // The worst start: the options window shown and used, as a user does
    // before saving.
    ASSERT_NE(showAndUseOptions(), nullptr);
    const struct Row {
        const char* menu;
        int command;
    } rows[] = {{"File > Save Motion As...", Ids::ID_SAVE_MDM_AS}, {"Pose > Load Pose...", Ids::ID_POSE_LOAD}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.menu);
        std::string typedFirst, typedAfterClick;
        const bool opened = chooseAndWorkIn(r.command, FXMETACLASS(FX::FXFileDialog), [&](FX::FXWindow* dialog) {
            FX::FXTextField* field = nameField(dialog);
            if (field) {
                typeText("walk");
                EXPECT_TRUE(kgiTestRunUntil([&] { return field->getText() == "walk"; }));
                typedFirst = field->getText().text();
                // The file list clicked, then the name field after its text.
                if (FX::FXWindow* list = childOfKind(dialog, FXMETACLASS(FX::FXFileList))) clickMiddle(list);
                clickAt(field, field->getWidth() - 4, field->getHeight() / 2);
                typeText("s");
                EXPECT_TRUE(kgiTestRunUntil([&] { return field->getText() == "walks"; }));
                typedAfterClick = field->getText().text();
            }
            kgiTestKey("Escape");
        });
        ASSERT_TRUE(opened) << "no file dialog";
        EXPECT_EQ(typedFirst, "walk") << "typed straight after it opened";
        EXPECT_EQ(typedAfterClick, "walks") << "typed after a click back into the field";
        EXPECT_EQ(shownWindow(FXMETACLASS(FX::FXFileDialog)), nullptr) << "Escape cancelled it";
    }
    EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
}

TEST_P(KeyboardFocus, ABoxTakesTheKeysAndTheWindowItOpenedOverGetsThemBackWhenItCloses) {
    // The program's own boxes, shown on the screen.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    // The options window open above the others, the main window clicked.
    ASSERT_NE(showAndUseOptions(), nullptr);
    clickTimeLineAt(8);
    ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 8.0f; }));
    // Without a key to save, Save Motion As... says so in a box.
    bool closedByReturn = false;
    const bool shown = chooseAndWorkIn(Ids::ID_SAVE_MDM_AS, FXMETACLASS(FX::FXMessageBox), [&](FX::FXWindow* box) {
        kgiTestKey("Return");
        closedByReturn = kgiTestRunUntil([&] { return !box->shown(); });
    });
    kgiCharacterServices::install(services.get());
    ASSERT_TRUE(shown) << "no box";
    EXPECT_TRUE(closedByReturn) << "the box did not take Return";
    EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == main->id(); }))
        << "the focus did not go back to the main window";
    kgiTestKey("space");
    EXPECT_TRUE(kgiTestRunUntil([&] { return hasKeyAt(8); }));
}

TEST_P(KeyboardFocus, AnOpenMenuTakesTheKeysAndEscapeClosesIt) {
    for (int f : {5, 20}) ASSERT_TRUE(robot->addKey(f));
    clickTimeLineAt(12);
    ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 12.0f; }));
    FX::FXMenuTitle* keys = titleOf(Ids::ID_KEYS_UNDO);
    ASSERT_NE(keys, nullptr);
    FX::FXPopup* pane = keys->getMenu();
    clickMiddle(keys);
    ASSERT_TRUE(kgiTestRunUntil([&] { return pane->shown() && viewable(pane); })) << "the Keys menu opened";
    const float start = world->getStartFrame(), end = world->getEndFrame();

    kgiTestKey("space");
    kgiTestKey("Return");
    kgiTestKeyDown("Control_L");
    kgiTestKey("a");
    kgiTestKeyUp("Control_L");
    settle();
    EXPECT_FALSE(hasKeyAt(12)) << "Space added a key behind the menu";
    EXPECT_FALSE(world->isPlaying()) << "Return played";
    EXPECT_EQ(world->getStartFrame(), start) << "Ctrl+A set the play range";
    EXPECT_EQ(world->getEndFrame(), end) << "Ctrl+A set the play range";
    EXPECT_TRUE(pane->shown());

    kgiTestKey("Escape");
    EXPECT_TRUE(kgiTestRunUntil([&] { return !pane->shown(); })) << "Escape left the menu open";
    // The keys are the window's again, and the menu opens again at once.
    kgiTestKey("space");
    EXPECT_TRUE(kgiTestRunUntil([&] { return hasKeyAt(12); }));
    clickMiddle(keys);
    EXPECT_TRUE(kgiTestRunUntil([&] { return pane->shown(); })) << "the title took a click after Escape";
    kgiTestKey("Escape");
    EXPECT_TRUE(kgiTestRunUntil([&] { return !pane->shown(); }));
}

TEST_P(KeyboardFocus, ABoxOpenedByAKeyLeavesTheNextKeyToCount) {
    // The program's own boxes, shown on the screen, and the key limit of
    // two keys reached: Space at a new time opens "Warning - 153".
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    const int keysMax = app->getSettings().keysMax;
    app->getSettings().keysMax = 2;
    for (int f : {0, 10}) ASSERT_TRUE(robot->addKey(f));
    enum Where { TIME_LINE, VIEW_3D };
    enum Close { BY_RETURN, BY_SPACE, BY_CLICK };
    const struct Row {
        const char* what;
        Where where;
        Close close;
    } rows[] = {
        {"time line, Return", TIME_LINE, BY_RETURN}, {"time line, Space", TIME_LINE, BY_SPACE},
        {"time line, a click", TIME_LINE, BY_CLICK}, {"3D view, Return", VIEW_3D, BY_RETURN},
        {"3D view, Space", VIEW_3D, BY_SPACE},       {"3D view, a click", VIEW_3D, BY_CLICK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A time without a key, the window clicked.
        if (r.where == TIME_LINE) {
            clickTimeLineAt(20);
        } else {
            ASSERT_NE(view(), nullptr);
            world->setCurrentTime(20.0f);
            clickAt(view()->getCanvas(), 8, 8);
        }
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 20.0f; }));
        bool closed = false;
        const std::string caption = pressAndWorkInBox("space", false, [&](FX::FXWindow* box) {
            if (r.close == BY_RETURN) kgiTestKey("Return");
            if (r.close == BY_SPACE) kgiTestKey("space");
            if (r.close == BY_CLICK) {
                // An information box has one button: OK.
                if (FX::FXWindow* ok = childOfKind(box, FXMETACLASS(FX::FXButton))) clickMiddle(ok);
            }
            closed = kgiTestRunUntil([&] { return !box->shown(); });
        });
        EXPECT_EQ(caption, "Warning - 153");
        EXPECT_TRUE(closed) << "the box stayed";
        EXPECT_FALSE(hasKeyAt(20));
        // The next key, once the keyboard is back where the row began (a
        // window manager hands it back after the box has gone, in its own
        // time): Right steps the time by a frame.
        const FX::FXID home = r.where == TIME_LINE ? main->id() : view()->id();
        EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == home; }))
            << "the focus did not go back to the window the key was typed in";
        kgiTestKey("Right");
        EXPECT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 21.0f; }))
            << "the key after the box did nothing; the time is " << world->getCurrentTime();
    }
    app->getSettings().keysMax = keysMax;
    kgiCharacterServices::install(services.get());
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

TEST_P(KeyboardFocus, OpenMotionTakesTheNameTypedWithoutItsExtensionAndSaysSoWhenNoSuchFileExists) {
    // "first" saved as Save Motion As... saves it: first.mdm in the motion
    // folder, with keys at 0 and 12.
    for (int f : {0, 12}) ASSERT_TRUE(robot->addKey(f));
    kgiPartTable* table = kgiPartTable::installed();
    ASSERT_NE(table, nullptr);
    const fs::path folder = app->getMotionDir();
    fs::create_directories(folder);
    fs::remove(folder / "nosuch");
    fs::remove(folder / "nosuch.mdm");
    ASSERT_TRUE(table->exportMotionMdm((folder / "first.mdm").string()));
    for (int f : {0, 12}) ASSERT_TRUE(robot->deleteKey(f));
    robot->markSaved();

    const std::string title = "Load Zodarovu motion...";
    bool cameBack = false;
    const bool opened = chooseAndWorkInEach(Ids::ID_LOAD_MDM, FXMETACLASS(FX::FXFileDialog),
                                            {[](FX::FXWindow*) {
                                                 typeText("nosuch");
                                                 kgiTestKey("Return");
                                             },
                                             [&](FX::FXWindow*) {
                                                 cameBack = true;
                                                 typeText("first");
                                                 kgiTestKey("Return");
                                             }});
    EXPECT_TRUE(opened) << "a step found no dialog";
    EXPECT_TRUE(cameBack) << "the dialog did not come back after the box";
    EXPECT_EQ(services->boxes, std::vector<std::string>{title + "|Neither nosuch nor nosuch.mdm exists in this folder." +
                                                        "\nChoose a file from the list."});
    robot = world->getCurrentCharacter();
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->getKeyTimes(), (std::vector<float>{0, 12})) << "first.mdm was not opened";
    EXPECT_EQ(fs::path(app->getCurrentFile()).filename(), "first.mdm");
    fs::remove(folder / "first.mdm");
}

TEST_P(KeyboardFocus, AQuestionBeforeEditsGoHasNoAsItsFocusedDefaultAndAShiftedSpacePressesNothing) {
    // The program's own boxes, shown on the screen, and a key made with
    // Space: an edit not saved, which File > New asks about.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    clickTimeLineAt(6);
    ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 6.0f; }));
    kgiTestKey("space");
    ASSERT_TRUE(kgiTestRunUntil([&] { return hasKeyAt(6); }));
    ASSERT_TRUE(robot->hasUnsavedEdits());
    const struct Row {
        const char* answer;
    } rows[] = {{"space"}, {"Return"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        bool noFocused = false, noDefault = false, stayedAfterShiftSpace = false, closed = false;
        const bool shown = chooseAndWorkIn(Ids::ID_NEW, FXMETACLASS(FX::FXMessageBox), [&](FX::FXWindow* w) {
            FX::FXWindow* box = w;
            FX::FXWindow* no = childSending(box, FX::FXMessageBox::ID_CLICKED_NO);
            FX::FXWindow* yes = childSending(box, FX::FXMessageBox::ID_CLICKED_YES);
            if (!no || !yes) return;
            noFocused = no->hasFocus() && !yes->hasFocus();
            noDefault = no->isDefault() && !yes->isDefault();
            // Shift+Space switches an input method on and off.
            kgiTestKeyDown("Shift_L");
            kgiTestKey("space");
            kgiTestKeyUp("Shift_L");
            settle();
            stayedAfterShiftSpace = box->shown();
            kgiTestKey(r.answer);
            closed = kgiTestRunUntil([&] { return !box->shown(); });
        });
        ASSERT_TRUE(shown) << "no question";
        EXPECT_TRUE(noFocused) << "No is not the focused button";
        EXPECT_TRUE(noDefault) << "No is not the default button";
        EXPECT_TRUE(stayedAfterShiftSpace) << "Shift+Space pressed a button";
        EXPECT_TRUE(closed);
        EXPECT_EQ(world->getCurrentCharacter(), robot) << "the project was replaced";
        EXPECT_TRUE(hasKeyAt(6)) << "the key went";
    }
    kgiCharacterServices::install(services.get());
}

TEST_P(KeyboardFocus, EscapeClosesTheOptionsWindowAndItsButtonShowsItAgain) {
    kgiOptionsDialog* options = showAndUseOptions();
    ASSERT_NE(options, nullptr);
    kgiTestKey("Escape");
    EXPECT_TRUE(kgiTestRunUntil([&] { return !options->shown(); })) << "Escape left the options window open";
    // The keys are the main window's again.
    clickTimeLineAt(14);
    ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 14.0f; }));
    kgiTestKey("space");
    EXPECT_TRUE(kgiTestRunUntil([&] { return hasKeyAt(14); }));
    EXPECT_EQ(showAndUseOptions(), options) << "the options window did not come back";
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
    rescue.action = [] { cancelShown(FXMETACLASS(FX::FXMessageBox)); };
    app->addTimeout(&open, kgiTimeoutAction::ID_FIRE, 10);
    app->addTimeout(&inside, kgiTimeoutAction::ID_FIRE, 50);
    app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, 30000);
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

TEST_P(KeyboardFocus, ASpaceHeldWhenItsBoxOpensNeitherPressesTheBoxsButtonNorClosesIt) {
    // The key limit of two keys reached: Space at a new time opens
    // "Warning - 153", and the person keeps it down a while.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    const int keysMax = app->getSettings().keysMax;
    app->getSettings().keysMax = 2;
    for (int f : {0, 10}) ASSERT_TRUE(robot->addKey(f));
    clickTimeLineAt(20);
    ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 20.0f; }));

    bool stayedWhileHeld = false, stayedAfterRelease = false, closedByReturn = false;
    const std::string caption = pressAndWorkInBox(
        "space", false,
        [&](FX::FXWindow* box) {
            // Held for longer than the server waits before it repeats.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            EXPECT_TRUE(kgiTestRunUntil([&] { return std::chrono::steady_clock::now() >= until || !box->shown(); }));
            stayedWhileHeld = box->shown();
            kgiTestKeyUp("space");
            settle();
            stayedAfterRelease = box->shown();
            kgiTestKey("Return");
            closedByReturn = kgiTestRunUntil([&] { return !box->shown(); });
        },
        true);
    app->getSettings().keysMax = keysMax;
    kgiCharacterServices::install(services.get());

    EXPECT_EQ(caption, "Warning - 153");
    EXPECT_TRUE(stayedWhileHeld) << "a repeat of the held Space pressed the box's button";
    EXPECT_TRUE(stayedAfterRelease) << "the release of the Space that opened it closed it";
    EXPECT_TRUE(closedByReturn) << "Return did not close it";
    EXPECT_FALSE(hasKeyAt(20));
}

// The window a box is transient for (WM_TRANSIENT_FOR); 0 for none.
unsigned long transientFor(const FX::FXWindow* box) {
    Window owner = 0;
    if (!box || !box->id() ||
        !XGetTransientForHint(static_cast<Display*>(kgiTestApp()->getDisplay()), box->id(), &owner))
        return 0;
    return owner;
}

TEST_P(KeyboardFocus, ABoxAskedForBelongsToTheWindowItWasAskedInAndStandsAboveTheEditorsWindows) {
    // The program's own boxes, shown on the screen, the options window open
    // above the main window and used, as in the report: "Warning - 141"
    // from File > New with communication on opened under the options
    // window. The box the person asks for in a window is transient for
    // that window and stands above every window of the editor; one the
    // program opens by itself belongs to none.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    static kgiStandInSessionState sessionState;
    sessionState = kgiStandInSessionState();
    // Communication off and its session gone, also after a failed check.
    struct SessionGone {
        kgiApp* app;
        ~SessionGone() {
            app->setRobotCommunication(false);
            app->deleteRobotSession();
        }
    } sessionGone{app};
    kgiAppMakers makers = app->getMakers();
    makers.robotSession = []() -> kgiRobotConnection* { return new kgiStandInSession(sessionState); };
    app->setMakers(makers);
    const int keysMax = app->getSettings().keysMax;
    kgiOptionsDialog* options = showAndUseOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(view(), nullptr);

    struct Seen {
        std::string caption;
        unsigned long owner = 1;
        bool above = false;
    };
    // In the box's loop: its owner, and whether it comes to stand above
    // the three windows (a window manager stacks it in its own time); then
    // Return closes it.
    const auto look = [&](Seen& seen) {
        return [&, this](FX::FXWindow* box) {
            seen.caption = static_cast<FX::FXTopWindow*>(box)->getTitle().text();
            seen.owner = transientFor(box);
            seen.above = kgiTestRunUntil([&] {
                return kgiTestStackedAbove(box, main.get()) && kgiTestStackedAbove(box, options) &&
                       kgiTestStackedAbove(box, view());
            });
            kgiTestKey("Return");
            EXPECT_TRUE(kgiTestRunUntil([&] { return !box->shown(); })) << "Return closes the box";
        };
    };

    // Asked in the options window by a key: Return in a joint's value
    // field with a value no joint takes ("Warning - 160").
    {
        SCOPED_TRACE("a joint value typed in the options window");
        // The first row with a joint.
        FX::FXTextField* field = nullptr;
        for (FX::FXTextField* f : options->widgets().valueFields)
            if (!field && f && f->getUserData()) field = f;
        ASSERT_NE(field, nullptr);
        auto* tabs = static_cast<FX::FXTabBook*>(childOfKind(options, FXMETACLASS(FX::FXTabBook)));
        ASSERT_NE(tabs, nullptr);
        // The tab before the page that holds the field.
        FX::FXWindow* page = field;
        while (page->getParent() != tabs) page = page->getParent();
        clickMiddle(page->getPrev());
        ASSERT_TRUE(kgiTestRunUntil([&] { return viewable(field); }));
        clickMiddle(field);
        ASSERT_TRUE(kgiTestRunUntil([&] { return field->hasFocus(); }));
        field->setText("9999");
        Seen seen;
        EXPECT_EQ(pressAndWorkInBox("Return", false, look(seen)), "Warning - 160");
        EXPECT_EQ(seen.owner, options->id()) << "not transient for the options window";
        EXPECT_TRUE(seen.above) << "the box stood below a window of the editor";
    }
    // Asked in the main window by a key: Space at the key limit.
    {
        SCOPED_TRACE("Space at the key limit in the time line");
        app->getSettings().keysMax = 1;
        ASSERT_TRUE(robot->addKey(0));
        clickTimeLineAt(8);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 8.0f; }));
        Seen seen;
        EXPECT_EQ(pressAndWorkInBox("space", false, look(seen)), "Warning - 153");
        app->getSettings().keysMax = keysMax;
        EXPECT_EQ(seen.owner, main->id()) << "not transient for the main window";
        EXPECT_TRUE(seen.above) << "the box stood below a window of the editor";
    }
    // Asked in the main window's menu by a click: File > New while
    // communication is on.
    {
        SCOPED_TRACE("File > New with communication on");
        app->setRobotCommunication(true);
        ASSERT_TRUE(app->isRobotCom());
        clickTimeLineAt(12);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 12.0f; }));
        Seen seen;
        EXPECT_TRUE(chooseAndWorkIn(Ids::ID_NEW, FXMETACLASS(FX::FXMessageBox), look(seen)));
        EXPECT_EQ(seen.caption, "Warning - 141");
        EXPECT_EQ(seen.owner, main->id()) << "not transient for the main window";
        EXPECT_TRUE(seen.above) << "the box stood below a window of the editor";
        app->setRobotCommunication(false);
        ASSERT_TRUE(kgiTestRunUntil([&] { return app->getRobotSession() == nullptr; }));
    }
    // Opened by the program itself, from a timeout as the idle pass opens
    // a lost link's box: it belongs to no window.
    {
        SCOPED_TRACE("a box the program opens by itself");
        Seen seen;
        bool returned = false;
        kgiTimeoutAction open, inside, rescue;
        open.action = [&] {
            boxes.showMessage("Warning - 102", "The robot does not answer.");
            returned = true;
        };
        inside.action = [&] {
            FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox));
            if (!box || app->getModalWindow() != box || !viewable(box)) {
                app->addTimeout(&inside, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            seen.caption = static_cast<FX::FXTopWindow*>(box)->getTitle().text();
            seen.owner = transientFor(box);
            if (FX::FXWindow* ok = childSending(box, FX::FXMessageBox::ID_CLICKED_OK)) clickMiddle(ok);
        };
        rescue.action = [] { cancelShown(FXMETACLASS(FX::FXMessageBox)); };
        app->addTimeout(&open, kgiTimeoutAction::ID_FIRE, 10);
        app->addTimeout(&inside, kgiTimeoutAction::ID_FIRE, 50);
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, 30000);
        EXPECT_TRUE(kgiTestRunUntil([&] { return returned; }));
        app->removeTimeout(&open, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&inside, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        EXPECT_EQ(seen.caption, "Warning - 102");
        EXPECT_EQ(seen.owner, 0u) << "a box nobody asked for belongs to a window";
    }
    app->getSettings().keysMax = keysMax;
    kgiCharacterServices::install(services.get());
}

KGI_BOTH_WAYS(KeyboardFocus);

} // namespace

