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
#include "kgiApp.h"
#include "kgiAppServices.h"
#include "kgiCharacter.h"
#include "kgiGLFrameline.h"
#include "kgiGLTsMgr.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"

#include "support/app/kgiAnsweringServices.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Ids = kgiMainCommandIds;

// A click of button 1 at a widget's point, as a user makes it.
void clickAt(const FX::FXWindow* widget, int x, int y) {
    kgiTestMovePointer(widget, x, y);
    kgiTestPressButton(1);
    kgiTestReleaseButton(1);
}

void clickMiddle(const FX::FXWindow* widget) { clickAt(widget, widget->getWidth() / 2, widget->getHeight() / 2); }

void typeText(const std::string& text) {
    for (char c : text) kgiTestKey(std::string(1, c).c_str());
}

// The shown top-level window of that class; null when none is shown.
FX::FXWindow* shownWindow(const FX::FXMetaClass* kind) {
    for (FX::FXWindow* w = kgiTestApp()->getRootWindow()->getFirst(); w; w = w->getNext())
        if (w->isMemberOf(kind) && w->shown()) return w;
    return nullptr;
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

// A few rounds of events and passes: what has come in is taken in.
void settle() {
    int passes = 0;
    kgiTestRunUntil([&] { return ++passes == 5; });
}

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

    // The options window shown with its tool-bar button and used: a click
    // on a tab other than the one shown, as a user looks around in it.
    kgiOptionsDialog* showAndUseOptions() {
        FX::FXButton* options = nullptr;
        for (int b = 0; main->getButton(b); ++b)
            if (main->getButton(b)->getSelector() == Ids::ID_OPTIONS) options = main->getButton(b);
        if (!options) return nullptr;
        clickMiddle(options);
        auto* d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        if (!d || !kgiTestRunUntil([&] { return viewable(d); })) return nullptr;
        auto* tabs = static_cast<FX::FXTabBook*>(childOfKind(d, FXMETACLASS(FX::FXTabBook)));
        if (!tabs) return nullptr;
        clickMiddle(static_cast<FX::FXWindow*>(tabs->childAtIndex(2)));
        kgiTestRunUntil([&] { return tabs->getCurrent() == 1; });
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
    // opens runs its loop and is on the screen, runs `inside` in that loop,
    // as a user works in it. A window still open 30 s on is cancelled.
    // Whether it showed.
    bool chooseAndWorkIn(int command, const FX::FXMetaClass* kind, const std::function<void(FX::FXWindow*)>& inside) {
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
            shown = kgiTestRunUntil([&] { return viewable(w); });
            // What came with its showing is taken in, no more: a user who
            // knows what to type types it as soon as it is drawn.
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
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, 30000);
        // The window's modal loop runs in the release's handler.
        clickMiddle(entry);
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        return shown;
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
                kgiTestRunUntil([&] { return field->getText() == "walk"; });
                typedFirst = field->getText().text();
                // The file list clicked, then the name field after its text.
                if (FX::FXWindow* list = childOfKind(dialog, FXMETACLASS(FX::FXFileList))) clickMiddle(list);
                clickAt(field, field->getWidth() - 4, field->getHeight() / 2);
                typeText("s");
                kgiTestRunUntil([&] { return field->getText() == "walks"; });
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

KGI_BOTH_WAYS(KeyboardFocus);

} // namespace
