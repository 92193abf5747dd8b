// The keyboard as a user meets it, with pointer clicks and keys only (the
// tests never set the focus themselves), with and without a window manager:
// the main window "Time Line" with its 3D window, the real options window
// and the toolkit's file dialogs, as the program makes them. The boxes and
// another program's window beside the editor have files of their own
// beside this one, in the same suite.
// - A click on the time line, then Space, adds a key: on a fresh start and
//   after the options window has been shown and used.
// - A file dialog takes the keys as it opens, in its file name field, and
//   a click back into the field after another takes them again.
// - An open menu takes the keys: Space, Return and Ctrl+A edit nothing
//   behind it, and Escape closes it.
// - Open Motion... takes a name typed without its extension and says so
//   when no such file exists.
// - Escape closes the options window, and its button shows it again.
#include "robot/keyboard_focus_rig.h"

#include "kgiCollisionCheckParts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kgiTestKeyboard;
namespace fs = std::filesystem;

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
// Every test of the suite, in this file and beside it, with and without a
// window manager.
KGI_BOTH_WAYS(KeyboardFocus);

} // namespace
