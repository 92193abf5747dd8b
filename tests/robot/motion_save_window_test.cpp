// Which file Save Motion writes, and the names Save Motion As takes: the
// real main window on the factory robot, its file dialogs scripted.
#include "robot/robot_files_window_fixture.h"

#include "kgiOptionsDialog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kgiRobotFilesTest;

namespace {

class MotionSave : public RobotFilesWindow {
protected:
    void TearDown() override
    {
        if (app) app->deleteOptionsDialog();
        RobotFilesWindow::TearDown();
    }
    // A new motion with keys at `frames`, the right knee at `knee` plus the
    // frame, saved with Save Motion As under `name` in the test's folder.
    fs::path saveNew(const std::vector<int>& frames, float knee, const std::string& name)
    {
        send(W::ID_NEW);
        for (int f : frames) {
            world->setCurrentTime(float(f));
            turn("RKnee", knee + float(f));
            EXPECT_TRUE(robot()->addKey(f));
        }
        sendWith(W::ID_SAVE_MDM_AS, dir / name);
        const fs::path file = dir / (name + ".mdm");
        EXPECT_TRUE(fs::exists(file));
        return file;
    }
    std::string text(const char* key) const { return services->text(key); }
};

} // namespace

// The appended file only gives keys: Save writes the file that was opened,
// names it in its question, and without an opened file asks for a name.
TEST_F(MotionSave, SaveAfterAppendWritesTheOpenedFileAndLeavesTheAppendedOneAlone)
{
    const fs::path a = saveNew({0, 10}, 10.0f, "a");
    const fs::path b = saveNew({0, 20, 40}, 40.0f, "b");
    const std::string bBytes = readAll(b);

    sendWith(W::ID_LOAD_MDM, a);
    sendWith(W::ID_ADD_MDM, b);
    ASSERT_EQ(keys(), (Times{0, 10, 11, 31, 51}));
    services->boxes.clear();
    dialogs.shown.clear();
    send(W::ID_SAVE_MDM);
    EXPECT_TRUE(dialogs.shown.empty()) << "Save asked for a name with a file open";
    const std::string question = text(kgiLangKey::Me_File_SaveCheck);
    EXPECT_EQ(services->boxes, std::vector<std::string>{question + "|" + question + "\n" + a.string()});
    EXPECT_EQ(readAll(b), bBytes) << "the appended file was written over";
    sendWith(W::ID_LOAD_MDM, a);
    EXPECT_EQ(keys(), (Times{0, 10, 11, 31, 51})) << "the opened file lacks the combined motion";

    // After New there is no file to save to: Save asks for one, whatever
    // was appended since.
    send(W::ID_NEW);
    sendWith(W::ID_ADD_MDM, b);
    ASSERT_EQ(keys(), (Times{0, 20, 40}));
    dialogs.shown.clear();
    sendWith(W::ID_SAVE_MDM, dir / "c");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Save Zodarovu motion...");
    EXPECT_TRUE(fs::exists(dir / "c.mdm"));
    EXPECT_EQ(app->getCurrentFile(), (dir / "c.mdm").string());
    EXPECT_EQ(readAll(b), bBytes);
}

// A sample loaded from the Options window is a new motion without a file,
// as after New: Save asks for a name and never writes over the file opened
// before.
// A save changes no key, and so no play range either: a range narrowed to
// part of the motion stays through Save Motion As and Save.
TEST_F(MotionSave, SaveAndSaveAsKeepANarrowedPlayRange)
{
    send(W::ID_NEW);
    for (int f : {0, 16, 32, 49}) {
        world->setCurrentTime(float(f));
        turn("RKnee", 10.0f + float(f));
        ASSERT_TRUE(robot()->addKey(f));
    }
    app->updateTimeline(false);
    ASSERT_EQ(world->getEndFrame(), 49.0f) << "the range holds every key";
    ASSERT_TRUE(world->setFrameRange(0.0f, 16.0f));

    const struct {
        const char* what;
        std::function<void()> save;
    } saves[] = {
        {"Save Motion As", [&] { sendWith(W::ID_SAVE_MDM_AS, dir / "narrow"); }},
        {"Save Motion", [&] { send(W::ID_SAVE_MDM); }},
    };
    for (const auto& c : saves) {
        SCOPED_TRACE(c.what);
        services->boxes.clear();
        c.save();
        EXPECT_EQ(app->getCurrentFile(), (dir / "narrow.mdm").string());
        EXPECT_EQ(world->getStartFrame(), 0.0f);
        EXPECT_EQ(world->getEndFrame(), 16.0f);
    }
    EXPECT_EQ(keys(), (Times{0, 16, 32, 49}));
}

TEST_F(MotionSave, SaveAfterASampleAsksForANameAndLeavesTheOpenedFileAlone)
{
    const fs::path a = saveNew({0, 10}, 10.0f, "a");
    const std::string aBytes = readAll(a);
    sendWith(W::ID_LOAD_MDM, a);
    ASSERT_EQ(app->getCurrentFile(), a.string());

    services->boxes.clear();
    sendSampleCommand("2_WaveRight", kgiOptionsDialog::ID_SAMPLE_READ);
    EXPECT_TRUE(services->boxes.empty()) << "the opened file's keys were saved: nothing to ask";
    ASSERT_NE(keys(), (Times{0, 10})) << "the sample was not loaded";

    dialogs.shown.clear();
    sendWith(W::ID_SAVE_MDM, dir / "wave");
    EXPECT_EQ(dialogs.shown.size(), 1u) << "Save asked for no name";
    for (const auto& shown : dialogs.shown) EXPECT_EQ(shown.title, "Save Zodarovu motion...");
    EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
    EXPECT_EQ(readAll(a), aBytes) << "the opened file was written over";
    EXPECT_TRUE(fs::exists(dir / "wave.mdm"));
    EXPECT_EQ(app->getCurrentFile(), (dir / "wave.mdm").string());
}

// Every name the file system takes is saved, however long; a longer one is
// refused with the system's reason, and the file saved before stays the
// current one, unchanged.
TEST_F(MotionSave, SaveAsTakesEveryNameTheFileSystemTakesAndTellsWhyALongerOneIsRefused)
{
    if (pathconf(dir.c_str(), _PC_NAME_MAX) != 255)
        GTEST_SKIP() << "the temporary folder's file system does not limit names to 255 bytes";
    const fs::path earlier = saveNew({0, 10}, 10.0f, "earlier");
    const std::string earlierBytes = readAll(earlier);
    struct Case {
        size_t bytes;  // the file's name with its ".mdm"
        bool saved;
    };
    for (const Case& c : {Case{240, true}, Case{250, true}, Case{255, true}, Case{256, false}}) {
        SCOPED_TRACE(c.bytes);
        services->boxes.clear();
        app->setCurrentFile(earlier.string());
        const std::string stem(c.bytes - 4, 'n');
        const fs::path file = dir / (stem + ".mdm");
        sendWith(W::ID_SAVE_MDM_AS, dir / stem);
        if (c.saved) {
            EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
            EXPECT_EQ(app->getCurrentFile(), file.string());
            EXPECT_TRUE(fs::remove(file));
        } else {
            EXPECT_EQ(services->boxes,
                      std::vector<std::string>{"Error|" + text(kgiLangKey::Er_File_Write) + "\n" + file.string() +
                                               "\n(" + std::strerror(ENAMETOOLONG) + ")"});
            EXPECT_EQ(app->getCurrentFile(), earlier.string());
        }
        // Nothing else is left in the folder, no temporary file either.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        EXPECT_EQ(readAll(earlier), earlierBytes);
    }
}
