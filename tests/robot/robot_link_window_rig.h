#pragma once
// The robot link's window tests share one rig: the real main window
// "Time Line" on the factory robot, the application's own robot session
// and options window, and the simulated board in its own thread on COM1
// (named in the staged base directory's comports.txt). A test's fixture
// derives from it, sets the board up before setUpRig starts it, and gives
// the services that keep its boxes.
//
// The restart record is cleared before and after every test with
// kgiRobotGuard::clear, never by removing its file alone: the process keeps
// the record too, and would keep every later test of the same program off
// the board.
#include "kgiApp.h"
#include "kgiAppServices.h"
#include "kgiCharacterServices.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotGuard.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotSession.h"
#include "kgiSimBoard.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"

#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

class kgiRobotLinkWindowRig : public ::testing::TestWithParam<kgiTestWm> {
protected:
    // Starts the board, maps COM1 to it, clears the restart record, puts
    // `services` in for the boxes (kept by the test) and shows the main
    // window with the factory robot painted. makeSession makes the
    // session when communication is switched on (a plain one when empty).
    void setUpRig(kgiAppServices* services, std::function<kgiRobotConnection*()> makeSession = {})
    {
        KGI_REQUIRE_WINDOW_MANAGER(GetParam());
        app = kgiTestApp();
        ASSERT_TRUE(board.ok());
        board.start();
        std::ofstream(comPorts()) << "COM1=" << board.devicePath() << "\n";
        ASSERT_TRUE(kgiRobotGuard::clear(record()));
        settings = app->getSettings();
        app->getSettings().robotComId = 1;
        kgiRobotJointTable::instance();
        kgiCharacterServices::install(services);
        oldMakers = app->getMakers();
        kgiAppMakers makers = oldMakers;
        makers.robotSession = makeSession ? makeSession : []() -> kgiRobotConnection* { return new kgiRobotSession; };
        makers.optionsDialog = &kgiOptionsDialog::make;
        app->setMakers(makers);
        window.reset(new kgiTimesheetWindow(app));
        window->create();
        app->setMainWindow(window.get());
        app->setTimelineCanvas(window->timelineCanvas());
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        ASSERT_TRUE(kgiTestRunUntil([&] { return window->shown() && window->getCanvas()->getPaintCount() > 0; }));
    }

    // Stops playback, closes the options window, the session and the main
    // window, and puts back what setUpRig changed.
    void tearDownRig()
    {
        if (app == nullptr) return;
        kgiWorld::instance()->setPlaying(false);
        app->deleteOptionsDialog();
        if (app->isRobotCom()) app->setRobotCommunication(false);
        app->deleteRobotSession();
        app->setTimelineCanvas(nullptr);
        app->setMainWindow(nullptr);
        window.reset();
        app->flush(true);
        kgiTestRemoveCharacters();
        kgiWorld::instance()->setCurrentTime(0.0f);
        app->setMakers(oldMakers);
        app->getSettings() = settings;
        kgiCharacterServices::install(nullptr);
        board.stop();
        std::filesystem::remove(comPorts());
        kgiRobotGuard::clear(record());
    }

    static std::filesystem::path base() { return std::filesystem::path(kgiTestBaseDir()); }
    static std::filesystem::path comPorts() { return base() / "comports.txt"; }
    // The restart record's file.
    static std::string record() { return (base() / kgiRobotSession::GUARD_FILE).string(); }
    // Whether the widget and every window it lies in are shown.
    static bool visible(const FX::FXWindow* w)
    {
        for (; w && w->getParent(); w = w->getParent())
            if (!w->shown() || !w->id()) return false;
        return w != nullptr;
    }
    kgiRobotSession* session() const { return dynamic_cast<kgiRobotSession*>(app->getRobotSession()); }
    kgiOptionsDialog* options() const { return dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog()); }

    kgiApp* app = nullptr;
    kgiSimBoard board;
    std::unique_ptr<kgiTimesheetWindow> window;

private:
    kgiSettings settings;
    kgiAppMakers oldMakers;
};
