/*
 * Drives the real main window on the factory robot through its File and Pose commands: SetUp makes
 * a fresh temporary folder, installs the joint table, the scripted file dialogs and the recording
 * services, and only then creates the window and waits for its first paint. TearDown undoes these
 * in reverse and puts the earlier joint table back. A test sends a command with the path a dialog
 * will return, then compares joint values per name or counts red pixels in a grab of the frame
 * line.
 */
#pragma once
// The robot's motion, pose and script files as a user reaches them: the
// real main window on the factory robot with the program's joint table,
// its File and Pose commands answered by scripted file dialogs, and every
// box recorded (each question answered from a script, yes once it is
// empty).
#include "support/kgiTestTemp.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"

#include "kgiApp.h"
#include "kgiAppServices.h"
#include "kgiCharacter.h"
#include "kgiGLFrameline.h"
#include "kgiGLTsMgr.h"
#include "kgiKeyUndo.h"
#include "kgiLangKeys.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotSession.h"
#include "kgiWorld.h"

#include "support/app/kgiAppStandIns.h"
#include "support/app/kgiScriptedDialogs.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kgiRobotFilesTest {

namespace fs = std::filesystem;
using W = kgiTimesheetWindow;

class RecordingServices : public kgiAppServices {
public:
    explicit RecordingServices(const kgiApp& app) : kgiAppServices(app) {}
    std::vector<std::string> boxes;
    std::deque<bool> answers;
    void showMessage(const std::string& caption, const std::string& text) override
    {
        // Each box is kept as one "caption|text" string, so a test compares one string per box.
        boxes.push_back(caption + "|" + text);
    }
    bool askYesNo(const std::string& caption, const std::string& text) override
    {
        boxes.push_back(caption + "|" + text);
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The application's stand-ins live as long as the application.
inline kgiAppStandIns& fakes()
{
    // Never deleted, so every test in the process reuses the same instance and the makers it hands
    // out.
    static auto* f = new kgiAppStandIns;
    return *f;
}

using Times = std::vector<float>;
// Joint values by name.
using Values = std::map<std::string, float>;

class RobotFilesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_TEST_APP();
        app = kgiTestApp();
        // The owner's process id keeps separate runs apart; removing first clears what an earlier
        // run with the same id left.
        dir = fs::temp_directory_path() / ("kgi_robot_files_" + std::to_string(kgiTestOwnerPid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        app->setMakers(fakes().makers());
        // Kept so TearDown can reinstall whatever table was in place before.
        previousJoints = kgiPartTable::installed();
        kgiPartTable::install(&table);
        kgiFileDialogs::install(&dialogs);
        services = std::make_unique<RecordingServices>(*app);
        kgiCharacterServices::install(services.get());
        // The window is made only after the services and dialogs are installed, so it is built
        // with them.
        window.reset(new W(app));
        window->create();
        app->setMainWindow(window.get());
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        // Grabs and pixel counts need the canvas painted at least once.
        ASSERT_TRUE(kgiTestRunUntil([&] { return window->shown() && window->getCanvas()->getPaintCount() > 0; }));
        ASSERT_EQ(table.getNodeCount(), 25);
    }
    void TearDown() override
    {
        // When SetUp stopped before app was set, nothing was installed and nothing is undone.
        if (!app)
            return;
        // The window goes first, while the services, dialogs and joint table it was made with are
        // still installed.
        window.reset();
        app->flush(true);
        kgiTestRemoveCharacters();
        app->setCurrentFile(std::string());
        app->setMakers(kgiAppMakers{});
        kgiCharacterServices::install(nullptr);
        kgiFileDialogs::install(nullptr);
        kgiPartTable::install(previousJoints);
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    long send(int command) { return window->handle(nullptr, FXSEL(FX::SEL_COMMAND, command), nullptr); }
    long sendWith(int command, const fs::path& chosen)
    {
        // Replaces any queued answers, so the next file dialog the command opens returns exactly
        // this path.
        dialogs.answers = {chosen.string()};
        return send(command);
    }
    kgiCharacter* robot() const { return world->getCurrentCharacter(); }
    // Empty when no character is current.
    Times keys() const { return robot() ? robot()->getKeyTimes() : Times{}; }
    void turn(const char* joint, float value) { ASSERT_TRUE(table.setJointAngleByName(robot(), joint, value)); }
    Values valuesAt(float t) const
    {
        Values v;
        for (const auto& j : table.getJoints())
            v[j.first] = table.getJointAngleAt(robot()->findNode(j.first), t);
        return v;
    }
    Values valuesNow() const
    {
        Values v;
        for (const auto& j : table.getJoints())
            v[j.first] = table.getJointAngleByName(robot(), j.first);
        return v;
    }
    static void expectSame(const Values& want, const Values& got, const std::string& where)
    {
        // A size mismatch returns from this helper only; each joint is then checked within 0.001.
        ASSERT_EQ(got.size(), want.size()) << where;
        for (const auto& j : want)
            EXPECT_NEAR(got.at(j.first), j.second, 1e-3) << where << " " << j.first;
    }
    // Red pixels in the key row of the main window's frame line at frame f.
    int redInKeyCell(const kgiTestImage& shot, int f) const
    {
        kgiTimesheetCanvas* canvas = window->getCanvas();
        kgiGLFrameline* line = canvas->getManager()->getFrameLine();
        FX::FXint x = 0, y = 0;
        // The grab covers the whole window, so the canvas origin is turned into window coordinates
        // first.
        canvas->translateCoordinatesTo(x, y, window.get(), 0, 0);
        // Counts pure red pixels in a 6 by 17 area, one pixel in from the corner of frame f's cell
        // in the key row.
        return shot.count(x + line->columnOf(f) + 1, y + line->getY() + 1, 6, 17, {255, 0, 0});
    }
    kgiTestImage showTimeline(const char* name)
    {
        kgiTimesheetCanvas* canvas = window->getCanvas();
        // The paint count before the update lets the wait see a paint that came after it.
        const long before = canvas->getPaintCount();
        canvas->update();
        EXPECT_TRUE(kgiTestRunUntil([&] { return canvas->getPaintCount() > before; })) << "the time line was not painted";
        kgiTestImage shot = kgiTestGrab(window.get());
        shot.save(name);
        return shot;
    }

    // The Options window's sample `name` picked in its list, then its
    // Load or Append button (ID_SAMPLE_READ, ID_SAMPLE_ADD) pressed. The
    // window stays open; the test's TearDown deletes it.
    void sendSampleCommand(const char* name, int command)
    {
        kgiAppMakers makers = app->getMakers();
        makers.optionsDialog = &kgiOptionsDialog::make;
        app->setMakers(makers);
        app->showOptionsDialog(true);
        auto* options = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        ASSERT_NE(options, nullptr);
        FX::FXList* samples = options->widgets().sampleList;
        const int item = samples->findItem(name);
        ASSERT_GE(item, 0) << name;
        samples->setCurrentItem(item);
        samples->selectItem(item);
        // The list is passed as the sender, and the command goes straight to the dialog's handler,
        // as a button press would.
        options->handle(samples, FXSEL(FX::SEL_COMMAND, command), nullptr);
    }

    kgiApp* app = nullptr;
    kgiWorld* world = kgiWorld::instance();
    kgiRobotJointTable& table = *kgiRobotJointTable::instance();
    fs::path dir;
    kgiScriptedDialogs dialogs;
    std::unique_ptr<RecordingServices> services;
    std::unique_ptr<W> window;
    kgiPartTable* previousJoints = nullptr;
};


// Reads the whole file as bytes; an unopenable path gives an empty string.
inline std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace kgiRobotFilesTest
