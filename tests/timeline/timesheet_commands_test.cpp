// The main window's file, project, media and window commands, sent to the
// real window with the factory robot loaded (main_window_fixture.h).
#include "main_window_fixture.h"

#include "kgiLangKeys.h"
#include "kgiSettings.h"
#include "support/kgiTestWait.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using W = kgiTimesheetWindow;

using namespace kgiMainWindowTesting;

namespace {

// gtest builds a new fixture for every test, so the recorders compared below (boxes,
// dialogs.shown, joints.record, media.record and the lesson's calls) hold only what that test
// caused or left after clearing them.
class TimesheetCommands : public kgiMainWindowTest {};

TEST_F(TimesheetCommands, SavesWithoutKeysWarnAndWriteNothing) {
    ASSERT_TRUE(keys().empty());
    // Every save command, whether timesheet or motion and with or without "as", stops at the same
    // no-data warning. Boxes are recorded as "caption|text", and no dialog, joint call or lesson
    // call follows.
    for (int command : {W::ID_SAVE_TIMESHEET, W::ID_SAVE_TIMESHEET_AS, W::ID_SAVE_MDM, W::ID_SAVE_MDM_AS}) {
        services->boxes.clear();
        EXPECT_EQ(send(command), 1) << command;
        EXPECT_EQ(services->boxes, std::vector<std::string>{"Warning - 150|" + text(kgiLangKey::Wr_No_Data)}) << command;
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(joints.record.calls.empty());
    EXPECT_TRUE(lesson().calls.empty());
}

// With robot communication on, each project command is refused with one warning. This holds even
// with an unsaved pose edit, which would otherwise raise the unsaved-edits question.
TEST_F(TimesheetCommands, WithCommunicationOnTheProjectCommandsAreRefused) {
    keyAt({0, 24});
    // A pose edit not saved: still no question before the refusal.
    send(W::ID_POSE_RESET);
    ASSERT_TRUE(robot->hasUnsavedEdits());
    joints.record.clear();
    media.tracks = 2;
    app->setRobotCommunication(true);
    ASSERT_TRUE(app->isRobotCom());
    const std::string clip = makeClip({0, 10});
    for (int command : {W::ID_NEW, W::ID_IMPORT_PSF, W::ID_LOAD_MDM, W::ID_ADD_MDM, W::ID_LOAD_TIMESHEET}) {
        services->boxes.clear();
        // One answer is queued per command. Only the load-timesheet command asks for a file, so it
        // alone consumes its answer, and dialogs.shown ends with exactly one entry.
        dialogs.answers = {command == W::ID_LOAD_TIMESHEET ? clip : (dir / "x").string()};
        EXPECT_EQ(send(command), 1) << command;
        EXPECT_EQ(services->boxes, std::vector<std::string>{"Warning - 141|" + text(kgiLangKey::ROBOT_COM_No_OFF)})
            << command;
        // The load timesheet command asks for its file first, then is refused
        // at its new-project step and imports nothing.
        EXPECT_EQ(world->getCurrentCharacter(), robot) << command;
        EXPECT_EQ(keys(), (Times{0, 24})) << command;
    }
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(joints.record.calls.empty());
    EXPECT_TRUE(media.record.calls.empty());
    EXPECT_EQ(media.tracks, 2);
}

// The range is set to the first and last key in either direction. Keys {30,45,60} turn 0..20 into
// 30..60, keys {2,5} turn 10..20 into 2..5, and with no keys the range falls to 0..0.
TEST_F(TimesheetCommands, RefreshSetsTheRangeFromTheKeysWhicheverWayItMoves) {
    struct Case {
        Times startRange;
        Times keys;
        Times expected;
    } cases[] = {
        {{0, 20}, {30, 45, 60}, {30, 60}},  // both ends beyond the old end
        {{10, 20}, {2, 5}, {2, 5}},         // both below the old start
        {{3, 8}, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        kgiCharacter* robotNow = world->getCurrentCharacter();
        // Keys are cleared between cases so that each case sees only its own keys.
        robotNow->deleteKeys(0, 1000);
        if (!c.keys.empty()) keyAt(c.keys);
        world->setFrameRange(c.startRange[0], c.startRange[1]);
        // updateTimeline(false) asks for no lesson check; the EXPECT after the loop shows that the
        // lesson was never called.
        app->updateTimeline(false);
        EXPECT_EQ(range(), c.expected) << c.keys.size();
    }
    EXPECT_TRUE(lesson().calls.empty()) << "no lesson check asked";

    // With the check: reported when allowed; locked, only the not-good sound.
    keyAt({4, 9});
    world->setFrameRange(0, 20);
    window->refreshTimeline(true);
    EXPECT_EQ(range(), (Times{4, 9}));
    EXPECT_EQ(lesson().count("nextStep"), 1);
    // Every command is unlocked, then entry 53 of the locks is set to 0. The refresh with a check
    // then leaves 0..20 alone, adds no nextStep and plays only the not-good sound.
    kgiMainCommandLocks locks;
    window->unlockAllCommands(locks);
    locks[53] = 0;
    window->updateCommandStates(locks);
    world->setFrameRange(0, 20);
    fakes().sound.played.clear();
    window->refreshTimeline(true);
    EXPECT_EQ(range(), (Times{0, 20}));
    EXPECT_EQ(lesson().count("nextStep"), 1);
    EXPECT_EQ(fakes().sound.played, (std::vector<std::pair<int, bool>>{{kgiApp::NOT_GOOD_SOUND, false}}));

    // Without a current character nothing changes.
    world->setCurrentCharacter(-1);
    window->refreshTimeline(false);
    EXPECT_EQ(range(), (Times{0, 20}));
}

// The appended motion starts one frame after the last key. Keys {0,24} give start 25, and onImport
// adds keys at 25 and 37, so the range becomes 25..37. The second add starts at 37 + 1 = 38,
// giving 38..50.
TEST_F(TimesheetCommands, AddRobotMotionAppendsAfterTheLastKeyAndKeepsTheBasePart) {
    keyAt({0, 24});
    joints.onImport = [this](int start) { keyAt({static_cast<float>(start), static_cast<float>(start + 12)}); };
    const std::string file = existingFile(dir / "motion" / "wave.mdm");
    // The file opened stays the one Save writes: the appended one only
    // gives keys.
    const std::string opened = (dir / "opened" / "walk.mdm").string();
    // The current file is set beforehand so that the test can show adding does not replace it.
    // Only the motion folder follows the added file.
    app->setCurrentFile(opened);
    dialogs.answers = {file};
    EXPECT_EQ(send(W::ID_ADD_MDM), 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Add Zodarovu motion...");
    EXPECT_EQ(dialogs.shown[0].filter, "Zodarovu Motion (*.mdm)");
    EXPECT_EQ(joints.record.calls, (std::vector<std::string>{"importMotionMdm(" + file + ",25)", "alignBasePart(Body,1)"}));
    EXPECT_EQ(range(), (Times{25, 37}));
    EXPECT_EQ(app->getCurrentFile(), opened);
    EXPECT_EQ(app->getMotionDir(), (dir / "motion").string());

    // A base part the settings name that the model lacks: no re-placing.
    const std::string kept = app->getSettings().addBasePart;
    // The setting is restored right after the send, before any EXPECT can end the test early, so
    // later steps use the original base part.
    app->getSettings().addBasePart = "NoSuchPart";
    joints.record.clear();
    dialogs.answers = {file};
    send(W::ID_ADD_MDM);
    app->getSettings().addBasePart = kept;
    EXPECT_EQ(joints.record.calls, std::vector<std::string>{"importMotionMdm(" + file + ",38)"});
    EXPECT_EQ(range(), (Times{38, 50}));

    // A failed import keeps the file and folder, and the range.
    joints.fileResult = false;
    dialogs.answers = {existingFile(dir / "other" / "bad.mdm")};
    send(W::ID_ADD_MDM);
    EXPECT_EQ(app->getCurrentFile(), opened);
    EXPECT_EQ(app->getMotionDir(), (dir / "motion").string());
    EXPECT_EQ(range(), (Times{38, 50}));
}

// The project is replaced before the import. Even when the import fails, the model is reloaded,
// keys and media tracks are gone and the current file is cleared.
TEST_F(TimesheetCommands, LoadRobotMotionStartsANewProjectEvenWhenTheImportFails) {
    keyAt({0, 24});
    media.tracks = 2;
    joints.fileResult = false;
    dialogs.answers = {existingFile(dir / "bad.mdm")};
    EXPECT_EQ(send(W::ID_LOAD_MDM), 1);
    EXPECT_EQ(dialogs.shown.at(0).folder, app->getMotionDir());
    EXPECT_EQ(joints.record.count("loadModelIni(DORUZAVO_1.ts)"), 1) << "the project was replaced";
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(media.tracks, 0);
    EXPECT_EQ(media.record.calls.front(), "removeAllTracks");
    EXPECT_EQ(app->getCurrentFile(), "");

    joints.fileResult = true;
    // The import starts at frame 0 in a new project. onImport keys it at 0 and 16, and the file
    // and its folder become current only when the import succeeds.
    joints.onImport = [this](int start) { keyAt({static_cast<float>(start), 16}); };
    const std::string file = existingFile(dir / "walk.mdm");
    dialogs.answers = {file};
    send(W::ID_LOAD_MDM);
    EXPECT_EQ(joints.record.count("importMotionMdm(" + file + ",0)"), 1);
    EXPECT_EQ(range(), (Times{0, 16}));
    EXPECT_EQ(app->getCurrentFile(), file);
    EXPECT_EQ(app->getMotionDir(), dir.string());
}

// Each case crosses New or Open Motion with a key edit or a pose edit. Every case reloads the
// factory robot first, so one case's edits do not carry into the next.
TEST_F(TimesheetCommands, NewAndOpenMotionAskBeforeUnsavedEditsGoAndNoKeepsThem) {
    joints.onImport = [this](int start) { keyAt({static_cast<float>(start), 30}); };
    const std::string file = existingFile(dir / "walk.mdm");
    struct Case {
        int command;
        const char* caption;
        int edit;  // a key edit (Keys > Paste) or a pose edit (Pose > Reset)
    } cases[] = {
        {W::ID_NEW, "New", W::ID_KEYS_PASTE},
        {W::ID_NEW, "New", W::ID_POSE_RESET},
        {W::ID_LOAD_MDM, "Open Motion...", W::ID_KEYS_PASTE},
        {W::ID_LOAD_MDM, "Open Motion...", W::ID_POSE_RESET},
    };
    const std::string question = text(kgiLangKey::Me_NewCheck);
    for (const Case& c : cases) {
        const std::string name = std::string(c.caption) + " after " + std::to_string(c.edit);
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        robot = world->getCurrentCharacter();
        EXPECT_FALSE(robot->hasUnsavedEdits()) << name << ": a fresh start";
        world->setCurrentTime(5);
        send(W::ID_KEYS_COPY);
        // Copy and paste at frame 5, then Save As into "saved", leave a change that has been
        // written. The command that follows must run without a question.
        send(W::ID_KEYS_PASTE);
        // Saved: nothing to lose, no question.
        dialogs.answers = {(dir / "saved").string()};
        send(W::ID_SAVE_MDM_AS);
        services->boxes.clear();
        dialogs.shown.clear();
        dialogs.answers = {file};
        joints.record.clear();
        send(c.command);
        EXPECT_TRUE(services->boxes.empty()) << name << ": " << services->boxes.front();
        EXPECT_EQ(joints.record.count("loadModelIni(DORUZAVO_1.ts)"), 1) << name << ": the command ran";

        // A fresh start, or a motion just opened, holds nothing unsaved
        // either. An edit then asks; no keeps everything as it was.
        robot = world->getCurrentCharacter();
        EXPECT_FALSE(robot->hasUnsavedEdits()) << name;
        const Times keysBefore = keys();
        services->boxes.clear();
        dialogs.shown.clear();
        // The edit is made at frame 7, a different frame from the saved paste, so the keys after
        // it differ from those before.
        world->setCurrentTime(7);
        send(c.edit);
        const Times edited = keys();
        const kutUndoEntry* keyLast = robot->getKeyUndo().getLast();
        const kutUndoEntry* poseLast = robot->getPoseUndo().getLast();
        joints.record.clear();
        // Answering no must leave everything untouched: the character, the keys, the last undo
        // entry of both undo stacks, and the joint table, which is never called. The question
        // comes before the file dialog, which never opens.
        services->answers = {false};
        send(c.command);
        EXPECT_EQ(services->boxes, std::vector<std::string>{std::string(c.caption) + "|" + question}) << name;
        EXPECT_TRUE(dialogs.shown.empty()) << name << ": asked before the file";
        EXPECT_EQ(world->getCurrentCharacter(), robot) << name;
        EXPECT_EQ(keys(), edited) << name;
        EXPECT_EQ(robot->getKeyUndo().getLast(), keyLast) << name;
        EXPECT_EQ(robot->getPoseUndo().getLast(), poseLast) << name;
        EXPECT_TRUE(joints.record.calls.empty()) << name;
        ASSERT_TRUE(robot->hasUnsavedEdits()) << name;
        // The edit undone is still a change since the load: asked again;
        // yes runs the command.
        if (c.edit == W::ID_KEYS_PASTE) {
            send(W::ID_KEYS_UNDO);
            EXPECT_EQ(keys(), keysBefore) << name;
        }
        services->boxes.clear();
        services->answers = {true};
        dialogs.answers = {file};
        send(c.command);
        EXPECT_EQ(services->boxes.size(), 1u) << name;
        EXPECT_EQ(joints.record.count("loadModelIni(DORUZAVO_1.ts)"), 1) << name << ": the command ran";
        // New leaves no keys; Open Motion leaves onImport's keys at 0 and 30, since the import
        // starts at frame 0.
        EXPECT_EQ(keys(), (c.command == W::ID_NEW ? Times{} : Times{0, 30})) << name;
    }
}

TEST_F(TimesheetCommands, NewProjectReloadsTheFactoryRobot) {
    keyAt({0, 24});
    world->setFrameRange(0, 24);
    world->setCurrentTime(12);
    app->setCurrentFile("/somewhere/walk.mdm");
    // The options dialog is opened so that New can be shown to close it: it is null afterwards.
    app->showOptionsDialog(true);
    ASSERT_NE(app->getOptionsDialog(), nullptr);
    EXPECT_EQ(send(W::ID_NEW), 1);
    kgiCharacter* fresh = world->getCurrentCharacter();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(kgiCharacterTable::instance()->size(), 1);
    EXPECT_TRUE(keys().empty());
    // Every state the test set is reset: the range becomes 0..10, time 0, and the current file
    // empty. Exactly one character remains, and the joint calls run in this order: model, joint
    // limits for the new root, initial pose.
    EXPECT_EQ(range(), (Times{0, 10}));
    EXPECT_EQ(world->getCurrentTime(), 0.0f);
    EXPECT_EQ(app->getCurrentFile(), "");
    EXPECT_EQ(app->getOptionsDialog(), nullptr);
    EXPECT_EQ(media.record.calls, std::vector<std::string>{"removeAllTracks"});
    EXPECT_EQ(joints.record.calls, (std::vector<std::string>{"loadModelIni(DORUZAVO_1.ts)",
                                                             "setupJointLimits(" + fresh->getRoot()->getName() + ")",
                                                             "applyInitialPose"}));
}

// Loading a timesheet replaces the project. The clip's keys {0,10,30} stand alone, the old key at
// 40 is gone, the range is 0..30 and time is 0. Media tracks are removed before the clip's media
// list is loaded.
TEST_F(TimesheetCommands, LoadTimesheetImportsItsKeysIntoANewProject) {
    const std::string clip = makeClip({0, 10, 30});
    keyAt({0, 5, 40});
    world->setCurrentTime(7);
    dialogs.answers = {clip};
    EXPECT_EQ(send(W::ID_LOAD_TIMESHEET), 1);
    EXPECT_EQ(dialogs.shown.at(0).title, "Load timesheet");
    EXPECT_EQ(keys(), (Times{0, 10, 30})) << "the old project's key at 40 went with it";
    EXPECT_EQ(range(), (Times{0, 30}));
    EXPECT_EQ(world->getCurrentTime(), 0.0f);
    EXPECT_EQ(folder(window->getLastTimesheetFolder()), (dir / "clips").string());
    EXPECT_EQ(media.record.calls, (std::vector<std::string>{"removeAllTracks", "loadMediaList(" + clip + ",0)"}));

    // A cancelled dialog changes nothing; a file that does not load keeps
    // the folder.
    kgiCharacter* loaded = world->getCurrentCharacter();
    // No answer is queued, so the dialog is cancelled.
    send(W::ID_LOAD_TIMESHEET);
    EXPECT_EQ(world->getCurrentCharacter(), loaded);
    // A file that exists but does not load leaves the remembered folder at the last good one,
    // dir/clips.
    dialogs.answers = {existingFile(dir / "elsewhere" / "none.ts")};
    send(W::ID_LOAD_TIMESHEET);
    EXPECT_EQ(folder(window->getLastTimesheetFolder()), (dir / "clips").string());
}

// A broken file leaves the current character and the remembered folder as they were.
TEST_F(TimesheetCommands, AddTimesheetAddsACharacterAndKeepsTheCurrentOneOnFailure) {
    const std::string clip = makeClip({0, 10});
    dialogs.answers = {existingFile(dir / "broken.ts")};
    EXPECT_EQ(send(W::ID_ADD_TIMESHEET), 1);
    EXPECT_EQ(world->getCurrentCharacter(), robot) << "kept on failure";
    EXPECT_NE(folder(window->getLastTimesheetFolder()), dir.string());

    // A project that loads ends the robot session.
    app->setRobotCommunication(true);
    // While communication is on, a session exists. Adding a project that loads ends both the
    // communication and the session, and makes the table hold two characters.
    ASSERT_NE(app->getRobotSession(), nullptr);
    dialogs.answers = {clip};
    send(W::ID_ADD_TIMESHEET);
    EXPECT_FALSE(app->isRobotCom());
    EXPECT_EQ(app->getRobotSession(), nullptr);
    EXPECT_EQ(keys(), (Times{0, 10}));
    EXPECT_EQ(kgiCharacterTable::instance()->size(), 2);
    EXPECT_EQ(folder(window->getLastTimesheetFolder()), (dir / "clips").string());
    EXPECT_EQ(joints.record.count("applyInitialPose"), 0) << "a character with keys keeps its pose";
}

// The clip's keys {0,10,20} are shifted to start one frame after the last key 24, giving 25, 35,
// 45. The range and the current time move to the added part, and the base part is re-placed using
// the root's name.
TEST_F(TimesheetCommands, AddMotionAppendsAfterTheLastKeyAndReplacesTheRoot) {
    const std::string clip = makeClip({0, 10, 20});
    keyAt({0, 24});
    dialogs.answers = {clip};
    EXPECT_EQ(send(W::ID_ADD_MOTION), 1);
    EXPECT_EQ(dialogs.shown.at(0).title, "Add motion...");
    EXPECT_EQ(keys(), (Times{0, 24, 25, 35, 45}));
    EXPECT_EQ(range(), (Times{25, 45}));
    EXPECT_EQ(world->getCurrentTime(), 25.0f);
    EXPECT_EQ(joints.record.calls, std::vector<std::string>{"alignBasePart(" + robot->getRoot()->getName() + ",1)"});
    EXPECT_EQ(folder(window->getLastTimesheetFolder()), (dir / "clips").string());

    // Unloading leaves no character, so Add Motion is not handled and send returns 0.
    send(W::ID_UNLOAD);
    EXPECT_EQ(world->getCurrentCharacter(), nullptr);
    EXPECT_EQ(kgiCharacterTable::instance()->size(), 0);
    EXPECT_EQ(send(W::ID_ADD_MOTION), 0) << "no current character";
}

// The last-write time of the factory timesheet is taken first, to show that Save As writes only
// into the new folder.
TEST_F(TimesheetCommands, SaveAsWritesIntoTheChosenFolderAndSaveThenStaysThere) {
    const fs::path factoryTs = fs::path(kgiTestBaseDir()) / "DORUZAVO_1base" / "DORUZAVO_1.ts";
    const auto stamp = fs::last_write_time(factoryTs);
    keyAt({0, 12});
    media.tracks = 1;
    fs::create_directories(dir / "new");
    // The answer has no extension. The command builds a walk.prj folder beside it, holding walk.ts
    // and motion/walk.kmm, and saves the media list next to that timesheet.
    dialogs.answers = {(dir / "new" / "walk").string()};
    EXPECT_EQ(send(W::ID_SAVE_TIMESHEET_AS), 1);
    EXPECT_EQ(dialogs.shown.at(0).title, "Save timesheet as...");
    const fs::path project = dir / "new" / "walk.prj";
    EXPECT_TRUE(fs::exists(project / "walk.ts"));
    EXPECT_TRUE(fs::exists(project / "motion" / "walk.kmm"));
    EXPECT_EQ(media.record.calls, std::vector<std::string>{"saveMediaList(" + (project / "walk.ts").string() + ")"});
    EXPECT_EQ(folder(window->getLastTimesheetFolder()), (dir / "new").string());
    EXPECT_EQ(lesson().calls, std::vector<std::string>{"nextStep"});
    EXPECT_EQ(fs::last_write_time(factoryTs), stamp) << "the old project is left as it was";

    // Save asks, then writes the project where it now lives.
    keyAt({20});
    // Save now asks a question and writes to the project's new place. Reading it back into a
    // separate character gives the added key at 20.
    services->answers = {true};
    services->boxes.clear();
    send(W::ID_SAVE_TIMESHEET);
    EXPECT_EQ(services->boxes, std::vector<std::string>{text(kgiLangKey::Me_File_SaveCheckT) + "|" +
                                                        text(kgiLangKey::Me_File_SaveCheck)});
    kgiCharacter reread;
    ASSERT_TRUE(reread.load((project / "walk.ts").string()));
    EXPECT_EQ(reread.getKeyTimes(), (Times{0, 12, 20}));

    // Cancelled: the lesson steps back, nothing is written.
    fakes().lesson.record.clear();
    // With no answer queued the dialog is cancelled. The lesson steps back, and media.record still
    // holds only the earlier saveMediaList.
    send(W::ID_SAVE_TIMESHEET_AS);
    EXPECT_EQ(lesson().calls, std::vector<std::string>{"stepBack"});
    EXPECT_EQ(media.record.calls.size(), 1u);
}

TEST_F(TimesheetCommands, SaveRobotMotionAsNamesTheFileAndAsksBeforeReplacing) {
    keyAt({0, 12});
    fs::create_directories(dir / "motion");
    // The motion folder is captured before any save, because a successful save moves it to
    // dir/motion.
    const std::string motionDir = app->getMotionDir();
    // Save without a current motion file runs save as.
    dialogs.answers = {(dir / "motion" / "walk").string()};
    // With no current file, Save runs Save As, which adds .mdm to the chosen name. The file
    // becomes current, and each of the two commands reports one nextStep.
    EXPECT_EQ(send(W::ID_SAVE_MDM), 1);
    EXPECT_EQ(dialogs.shown.at(0).title, "Save Zodarovu motion...");
    EXPECT_EQ(dialogs.shown.at(0).folder, motionDir);
    const std::string walk = (dir / "motion" / "walk.mdm").string();
    EXPECT_EQ(joints.record.calls, std::vector<std::string>{"exportMotionMdm(" + walk + ")"});
    EXPECT_EQ(app->getCurrentFile(), walk);
    EXPECT_EQ(app->getMotionDir(), (dir / "motion").string());
    EXPECT_EQ(lesson().calls, (std::vector<std::string>{"nextStep", "nextStep"}));

    // The file is there now: replacing it is asked; no shows the dialog
    // again (cancelled here) and writes nothing.
    std::ofstream(walk) << "motion\n";
    joints.record.clear();
    fakes().lesson.record.clear();
    services->boxes.clear();
    dialogs.answers = {(dir / "motion" / "walk").string()};
    services->answers = {false};
    send(W::ID_SAVE_MDM_AS);
    ASSERT_EQ(services->boxes.size(), 1u);
    EXPECT_NE(services->boxes[0].find("walk.mdm already exists."), std::string::npos);
    EXPECT_TRUE(joints.record.calls.empty());
    EXPECT_EQ(lesson().calls, (std::vector<std::string>{"nextStep", "stepBack"}));

    // A file that cannot be written keeps the current file and steps the
    // lesson back as a cancel does: the step after the opening waits for a
    // write that never came.
    fakes().lesson.record.clear();
    // The export is attempted but reports failure. The current file stays walk.mdm and the lesson
    // steps back, as with a cancel.
    joints.fileResult = false;
    dialogs.answers = {(dir / "motion" / "run").string()};
    send(W::ID_SAVE_MDM_AS);
    EXPECT_EQ(joints.record.calls,
              std::vector<std::string>{"exportMotionMdm(" + (dir / "motion" / "run.mdm").string() + ")"});
    EXPECT_EQ(app->getCurrentFile(), walk);
    EXPECT_EQ(lesson().calls, (std::vector<std::string>{"nextStep", "stepBack"}));
    joints.fileResult = true;
    joints.record.clear();

    // Save with a current file asks, naming the file, and writes it.
    services->boxes.clear();
    // With a current file, Save names that file in its question and exports straight to it,
    // without a dialog.
    services->answers = {true};
    send(W::ID_SAVE_MDM);
    EXPECT_EQ(services->boxes, std::vector<std::string>{text(kgiLangKey::Me_File_SaveCheck) + "|" +
                                                        text(kgiLangKey::Me_File_SaveCheck) + "\n" + walk});
    EXPECT_EQ(joints.record.calls, std::vector<std::string>{"exportMotionMdm(" + walk + ")"});
}

// Each command shows its own dialog once and makes one joint call. The extension is added to the
// chosen name, and a pose load starts at frame 0.
TEST_F(TimesheetCommands, PoseFilesAndScriptsGoThroughTheJointTable) {
    struct Case {
        int command;
        const char* title;
        std::string chosen;
        std::string call;
    } cases[] = {
        {W::ID_POSE_SAVE, "Save Zodarovu pose...", (dir / "poses" / "sit").string(),
         "exportPoseMdp(" + (dir / "poses" / "sit.mdp").string() + ")"},
        {W::ID_POSE_LOAD, "Load Zodarovu pose...", existingFile(dir / "stand" / "up.mdp"),
         "importPoseMdp(" + (dir / "stand" / "up.mdp").string() + ",0)"},
        {W::ID_IMPORT_PSF, "Import Vude script file...", existingFile(dir / "dance.psf"),
         "importPellScript(" + (dir / "dance.psf").string() + ")"},
    };
    for (const Case& c : cases) {
        joints.record.clear();
        dialogs.shown.clear();
        dialogs.answers = {c.chosen};
        EXPECT_EQ(send(c.command), 1) << c.title;
        ASSERT_EQ(dialogs.shown.size(), 1u) << c.title;
        EXPECT_EQ(dialogs.shown[0].title, c.title);
        EXPECT_EQ(joints.record.calls, std::vector<std::string>{c.call}) << c.title;
    }
    // The last pose folder is where the most recent pose file, the loaded one, lies.
    EXPECT_EQ(folder(window->getLastPoseFolder()), (dir / "stand").string());
    // dialogs.shown is cleared each time round the loop, so entry 0 is the script import's dialog.
    EXPECT_EQ(dialogs.shown[0].folder, app->getBaseDir()) << "scripts start in the base directory";

    // A failed pose load keeps the folder.
    joints.fileResult = false;
    dialogs.answers = {existingFile(dir / "bad" / "x.mdp")};
    send(W::ID_POSE_LOAD);
    EXPECT_EQ(folder(window->getLastPoseFolder()), (dir / "stand").string());
}

// The media-window menu check is set before each case; the command shows the window and advances
// the lesson only when the check is on. An import counts as added only with a result above 0, and
// 0 or -1 steps the lesson back.
TEST_F(TimesheetCommands, MediaAndWindowCommands) {
    struct Case {
        int command;
        int importResult;
        bool mediaCheck;
        std::vector<std::string> lessonCalls;
        std::vector<std::string> mediaCalls;
    } cases[] = {
        // The import answers the track count: only a count above 0 added one.
        {W::ID_MEDIA_ADD, 1, false, {"nextStep", "nextStep"}, {"importMediaFile"}},
        {W::ID_MEDIA_ADD, 0, false, {"nextStep", "stepBack"}, {"importMediaFile"}},
        {W::ID_MEDIA_ADD, -1, false, {"nextStep", "stepBack"}, {"importMediaFile"}},
        {W::ID_MEDIA_REMOVE, 0, false, {}, {"removeAllTracks"}},
        {W::ID_MEDIA_WINDOW, 0, true, {"nextStep"}, {"showMediaWindow"}},
        {W::ID_MEDIA_WINDOW, 0, false, {}, {"hideMediaWindow"}},
        {W::ID_AUX_WINDOW, 0, false, {}, {}},
        {W::ID_ABOUT, 0, false, {}, {}},
        {W::ID_OPTIONS, 0, false, {"nextStep"}, {}},
    };
    for (const Case& c : cases) {
        fakes().lesson.record.clear();
        media.record.clear();
        media.importResult = c.importResult;
        window->findMenuCheck(W::ID_MEDIA_WINDOW)->setCheck(c.mediaCheck);
        EXPECT_EQ(send(c.command), 1) << c.command;
        EXPECT_EQ(lesson().calls, c.lessonCalls) << c.command;
        EXPECT_EQ(media.record.calls, c.mediaCalls) << c.command;
    }
    // Made by the options case above, the dialog must also have asked the options fake to refresh
    // everything.
    ASSERT_NE(app->getOptionsDialog(), nullptr) << "the options dialog was made and shown";
    EXPECT_TRUE(fakes().options.record.has("refreshAll"));
}

// helpCommand builds the argument array itself, so blanks and ';' stay inside one argument and are
// never split by a shell.
TEST_F(TimesheetCommands, HelpStartsTheViewerWithTheJoinedPathAndAnArgumentArray) {
    // The path is joined as it stands, blanks and ';' included, with its
    // leading white space gone.
    EXPECT_EQ(W::helpCommand("/base dir", " \thelp/my page;x.html"),
              (std::vector<std::string>{"xdg-open", "/base dir/help/my page;x.html"}));

    // The viewer a user's desktop would start, as a stand-in that writes
    // its arguments.
    fs::create_directories(dir / "bin");
    // The probe, copied in as xdg-open and found first on PATH, writes its arguments to the file
    // that KGI_PROBE_OUT names.
    fs::copy_file(KGI_ARGV_PROBE, dir / "bin" / "xdg-open");
    const fs::path out = dir / "viewer.txt";
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
    ::setenv("KGI_PROBE_OUT", out.c_str(), 1);
    EXPECT_EQ(send(W::ID_HELP), 1);
    ::setenv("PATH", oldPath.c_str(), 1);
    // The result is polled every 10 ms, because the file appears only once the started program has
    // run. PATH is restored just after the send.
    EXPECT_TRUE(kgiTestWaitUntil([&] { return fs::exists(out); },
                                 [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }))
        << "the page was not handed to a viewer";
    ::unsetenv("KGI_PROBE_OUT");
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::string page = app->languageText(kgiLangKey::HelpFileName).text();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "xdg-open");
    EXPECT_EQ(lines[2], app->getBaseDir() + "/" + page);
}

TEST_F(TimesheetCommands, CompanionThatCannotStartLeavesTheEditorRunningAndSaysWhy) {
    const fs::path settings = kgiSettingsFile::pathIn(app->getBaseDir());
    // The settings file is removed first, so its presence afterwards shows that settings were
    // saved before the start was tried. The program is absent, so the start fails with ENOENT.
    fs::remove(settings);
    ASSERT_FALSE(fs::exists(fs::path(W::companionPath(app->getBaseDir()))));
    const fs::path before = fs::current_path();
    keyAt({0, 5});
    // Stderr is captured so the test can check that the failure message is written there as well
    // as shown in an error box.
    testing::internal::CaptureStderr();
    EXPECT_EQ(send(W::ID_AGENT), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string message = W::companionFailure(ENOENT);
    EXPECT_EQ(message, "Vevur could not be started: No such file or directory");
    EXPECT_EQ(services->boxes, std::vector<std::string>{"Error|" + message});
    EXPECT_NE(err.find(message + "\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(settings)) << "the settings were saved first";
    // The working directory and the keys are unchanged after the failed start.
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(keys(), (Times{0, 5})) << "nothing of the editor's state is lost";
}

} // namespace
