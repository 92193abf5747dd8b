// The robot session inside the application, against the simulated board on
// COM1 (named in the base directory's comports.txt): switching
// communication on and off, a failed open, playback, a board that falls
// silent, and the whole path from start-up on the factory robot to a joint
// that reaches the board. Each test runs its kgiApp in a child process.
#include "support/kgiTestTemp.h"
#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiCharacterServices.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotLink.h"
#include "kgiRobotSession.h"
#include "kgiSimBoard.h"
#include "kgiWorld.h"
#include "ksgTransform.h"

#include "core/child_process_test.h"
#include "robot/session_support_test.h"
#include "support/app/kgiAppRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kgiTestSession::deviceOpen;
using kgiTestSession::steppingClock;

// Keeps the boxes; with idle set, runs an idle pass while a box is "open",
// as the toolkit does inside a modal box.
struct Boxes : kgiCharacterServices {
    std::vector<std::string> shown;
    kgiApp* idle = nullptr;
    void showMessage(const std::string& caption, const std::string& text) override
    {
        shown.push_back(caption + ": " + text);
        if (idle) idle->idleTick();
    }
};

void pointCom1At(const fs::path& base, const std::string& device)
{
    std::ofstream(base / "comports.txt") << "COM1=" << device << "\n";
}

kgiAppMakers sessionMaker(bool realClock)
{
    kgiAppMakers makers;
    makers.robotSession = [realClock]() -> kgiRobotConnection* {
        auto* s = new kgiRobotSession;
        if (!realClock) s->setTimeSource(steppingClock);
        return s;
    };
    return makers;
}

// Idle passes until done() holds; false when it still does not once
// `limit` has passed (kgiTestWait.h).
[[nodiscard]] bool passUntil(kgiApp& app, const std::function<bool()>& done, kgiTestWaitLimit limit = KGI_TEST_WAIT)
{
    return done() || kgiTestWaitUntil(done, [&app] { app.idleTick(); }, limit);
}

kgiRobotSession* sessionOf(kgiApp& app)
{
    return dynamic_cast<kgiRobotSession*>(app.getRobotSession());
}

// Idle passes until the information read that opening the link starts has
// ended.
[[nodiscard]] bool passUntilInfoRead(kgiApp& app, kgiRobotSession* session)
{
    return passUntil(app, [&] { return session->getLink().infoRead[1] == 0 && !session->isInfoReading(); });
}

// An application whose sessions talk to the simulated board on COM1 (with
// the stepping clock), and the boxes kept; the services and the board go
// with it.
struct BoardRig {
    kgiAppRig rig{false};
    kgiApp& app = *rig.app;
    kgiSimBoard board;
    Boxes boxes;

    BoardRig()
    {
        app.setMakers(sessionMaker(false));
        CHILD_CHECK(board.ok());
        board.start();
        pointCom1At(rig.base, board.devicePath());
        kgiCharacterServices::install(&boxes);
    }
    ~BoardRig()
    {
        kgiCharacterServices::install(nullptr);
        board.stop();
    }
    BoardRig(const BoardRig&) = delete;
    BoardRig& operator=(const BoardRig&) = delete;
};

// An application with the recording stand-ins, the options window among
// them, whose sessions are real ones (with the stepping clock); the boxes
// kept, and what the options window's status line was given.
struct StatusRig {
    kgiAppRig rig;
    kgiApp& app = *rig.app;
    Boxes boxes;
    const std::vector<std::string>& status = rig.fakes.options.statusTexts;

    StatusRig()
    {
        kgiAppMakers makers = rig.fakes.makers();
        makers.robotSession = sessionMaker(false).robotSession;
        app.setMakers(makers);
        app.createOptionsDialog();
        kgiCharacterServices::install(&boxes);
    }
    ~StatusRig() { kgiCharacterServices::install(nullptr); }
    StatusRig(const StatusRig&) = delete;

    // Communication switched on to `board` (started here) on COM1, and the
    // information read that opening starts, to its end: the session, or
    // null when that failed.
    kgiRobotSession* switchOnTo(kgiSimBoard& board)
    {
        if (!board.ok()) return nullptr;
        board.start();
        pointCom1At(rig.base, board.devicePath());
        app.setRobotCommunication(true);
        kgiRobotSession* session = sessionOf(app);
        return session && passUntilInfoRead(app, session) ? session : nullptr;
    }
    StatusRig& operator=(const StatusRig&) = delete;
};

// What the session told the lesson, the step engine's passes left out.
std::vector<std::string> lessonReports(const kgiStandInLesson& lesson)
{
    std::vector<std::string> reports;
    for (const std::string& c : lesson.record.calls)
        if (c != "runStep") reports.push_back(c);
    return reports;
}

int infoReadsSeen(kgiSimBoard& board)
{
    int n = 0;
    for (const kgiSimBoard::Received& r : board.received()) n += r.byte == 0xF0;
    return n;
}

void switchingOnAndOff()
{
    BoardRig r;
    kgiApp& app = r.app;
    kgiSimBoard& board = r.board;

    // On twice opens the port once; the idle passes run the information read.
    app.setRobotCommunication(true);
    kgiRobotSession* session = sessionOf(app);
    app.setRobotCommunication(true);
    CHILD_CHECK(session && sessionOf(app) == session && app.isRobotCom());
    CHILD_CHECK(deviceOpen(board.devicePath()));
    CHILD_CHECK(passUntilInfoRead(app, session));
    CHILD_CHECK(infoReadsSeen(board) == 1);
    CHILD_CHECK(session->getStatusDetail() == "ROBO Info Read Complete !");

    // Off during playback: the session stays through the passes while
    // playback runs, and goes once it has stopped.
    kgiWorld* world = kgiWorld::instance();
    world->setEndFrame(100000.0f);
    world->setPlaying(true);
    app.setRobotCommunication(false);
    app.idleTick();
    app.idleTick();
    CHILD_CHECK(app.getRobotSession() == session && deviceOpen(board.devicePath()));
    world->setPlaying(false);
    CHILD_CHECK(passUntil(app, [&] { return app.getRobotSession() == nullptr; }));
    CHILD_CHECK(!deviceOpen(board.devicePath()));
    CHILD_CHECK(r.boxes.shown.empty());
}

TEST(RobotSessionInApp, SwitchingOnTwiceOpensOnceAndOffClosesAfterPlayback)
{
    EXPECT_IN_CHILD(switchingOnAndOff);
}

void failedOpen()
{
    kgiAppRig rig(false);
    kgiApp& app = *rig.app;
    app.setMakers(sessionMaker(false));
    const std::string missing = (rig.base / "no_such_device").string();
    pointCom1At(rig.base, missing);
    Boxes boxes;
    kgiCharacterServices::install(&boxes);
    app.setRobotCommunication(true);
    CHILD_CHECK(!app.isRobotCom() && app.getRobotSession() == nullptr);
    CHILD_CHECK(boxes.shown == std::vector<std::string>{"Warning - 101: ROBOT_COM_No_Open [COM No = 1]\n" + missing +
                                                        " (No such file or directory)"});

    // In a lesson the failed open shows the notice of step 19 and asks the
    // lesson to start over; the open is not the step's action.
    kgiStandInLesson& lesson = rig.fakes.lesson;
    lesson.mode = 3;
    lesson.waitingForAction = true;
    app.setLessonManager(&lesson);
    app.setRobotCommunication(true);
    CHILD_CHECK(!app.isRobotCom());
    CHILD_CHECK(lessonReports(lesson) == (std::vector<std::string>{"showStep(19)", "restartProgram"}));
    app.setLessonManager(nullptr);
    kgiCharacterServices::install(nullptr);
}

TEST(RobotSessionInApp, AFailedOpenWarnsOnceAndLeavesCommunicationOff)
{
    EXPECT_IN_CHILD(failedOpen);
}

// The options window's status line after communication goes off, with the
// recording stand-in as the window.
void statusAfterClosing()
{
    StatusRig r;
    kgiApp& app = r.app;
    const fs::path& base = r.rig.base;
    const std::vector<std::string>& status = r.status;
    const std::string closed = "[Close] :    ";

    // A failed open: closed at once, with why, as the box says it, in view
    // after the box and still after the next pass.
    const std::string missing = (base / "no_such_device").string();
    pointCom1At(base, missing);
    app.setRobotCommunication(true);
    const std::string openFailed = "[Open Fail] : ROBOT_COM_No_Open (" + missing + ": No such file or directory)";
    CHILD_CHECK(!app.isRobotCom() && !status.empty() && status.back() == openFailed);
    app.idleTick();
    CHILD_CHECK(status.back() == openFailed);

    // Off after a working link: closing, then closed once the port is; no
    // pass after that writes the line again.
    kgiSimBoard board;
    CHILD_CHECK(r.switchOnTo(board));
    app.setRobotCommunication(false);
    CHILD_CHECK(status.back() == "[Busy ]:Closing Communication...");
    CHILD_CHECK(passUntil(app, [&] { return app.getRobotSession() == nullptr; }));
    CHILD_CHECK(!deviceOpen(board.devicePath()));
    CHILD_CHECK(status.back() == closed);
    const size_t closedAt = status.size();
    app.idleTick();
    CHILD_CHECK(status.size() == closedAt);
    CHILD_CHECK(r.boxes.shown == std::vector<std::string>{"Warning - 101: ROBOT_COM_No_Open [COM No = 1]\n" + missing +
                                                          " (No such file or directory)"});
    board.stop();
}

TEST(RobotSessionInApp, TheStatusLineShowsTheClosedStateOnceThePortIsClosed)
{
    EXPECT_IN_CHILD(statusAfterClosing);
}

// Questions answered as the test says, and counted.
struct AskedBoxes : Boxes {
    std::vector<std::string> asked;
    bool answer = false;
    bool askYesNo(const std::string& caption, const std::string& text) override
    {
        asked.push_back(caption + ": " + text);
        return answer;
    }
};

// After a failure communication goes off and the session goes; the status
// line keeps "[Fail ]" and why until the next command: after the box of a
// board that stopped answering, and after No to the question whether the
// robot has been switched off and on since.
void failureStaysOnTheStatusLine()
{
    StatusRig r;
    kgiApp& app = r.app;
    const std::vector<std::string>& status = r.status;
    AskedBoxes boxes;
    kgiCharacterServices::install(&boxes);
    kgiSimBoard board;
    kgiRobotSession* session = r.switchOnTo(board);
    CHILD_CHECK(session);
    kgiSimBoard::Faults f;
    f.silent = true;
    board.setFaults(f);
    session->sendCommand53();
    CHILD_CHECK(passUntil(app, [&] { return app.getRobotSession() == nullptr; }));
    CHILD_CHECK(boxes.shown.size() == 1);
    const std::string lost = "[Fail ] : ROBOT_COM_Me_CommandFailed ROBOT_COM_No_Reply";
    CHILD_CHECK(!status.empty() && status.back() == lost);
    // Without a session nothing writes the line again.
    const size_t lostAt = status.size();
    app.idleTick();
    CHILD_CHECK(status.size() == lostAt);

    // The box said to switch the robot off and on; switched on again
    // without that, and No.
    board.setFaults(kgiSimBoard::Faults());
    app.setRobotCommunication(true);
    CHILD_CHECK(boxes.asked.size() == 1 && !app.isRobotCom());
    const std::string notDone = "[Fail ] : ROBOT_COM_Restart_NotDone";
    CHILD_CHECK(status.back() == notDone);
    const size_t notDoneAt = status.size();
    app.idleTick();
    CHILD_CHECK(status.size() == notDoneAt);
    kgiCharacterServices::install(nullptr);
    board.stop();
}

TEST(RobotSessionInApp, AFailureStaysOnTheStatusLineAfterCommunicationGoesOff)
{
    EXPECT_IN_CHILD(failureStaysOnTheStatusLine);
}

// A joint value outside its limits while a session is open is told on the
// robot status line, not in a box; the session's passes rewrite that line
// many times a second, and the warning must still be there to be read. The
// joint's label (the options dialog's field, code page 932) shows as text.
void jointWarningStays()
{
    StatusRig r;
    kgiApp& app = r.app;
    const std::vector<std::string>& status = r.status;
    r.rig.fakes.options.jointFieldText = "\x82\xd0\x82\xb4";  // "hiza" in kana
    kgiSimBoard board;
    kgiRobotSession* session = r.switchOnTo(board);
    CHILD_CHECK(session);
    // The link quiet: the last packets of the switch-on read answered (the
    // line reads "[Busy ]" until then, for as many passes as the board
    // takes).
    const kgiRobotLink& link = session->getLink();
    const uint32_t ch = kgiRobotSession::CHANNEL;
    CHILD_CHECK(passUntil(app, [&] { return link.machinesIdle(ch) && link.linkBusy[ch] == 0 && !link.inFlight[ch]; }));

    ksgTransform knee;
    knee.setName("Knee");
    kgiJointRecord limits;
    limits.axis = 2;
    limits.eulerOrder = kgiJointRecord::orderOfAxis(2);
    limits.minAngle = -30.0f;
    limits.maxAngle = 40.0f;
    limits.direction = 1;
    limits.scale = 1.0f;
    limits.offset = 100.0f;
    kgiRobotJointTable table;
    const std::string warning = "[Ready] : Wr_OutOfRange   \u3072\u3056:  max=140  min=70";
    CHILD_CHECK(!table.applyJointAngle(&knee, 50.0f, limits, 0.0f));
    CHILD_CHECK(!status.empty() && status.back() == warning);
    // The session's passes write the line again and again: twenty of its
    // writes later, every one has kept the warning.
    const size_t warnedAt = status.size();
    CHILD_CHECK(passUntil(app, [&] { return status.size() >= warnedAt + 20; }));
    for (size_t i = warnedAt; i < status.size(); ++i) CHILD_CHECK(status[i] == warning);
    CHILD_CHECK(r.boxes.shown.empty());
    app.setRobotCommunication(false);
    app.idleTick();
    board.stop();
}

TEST(RobotSessionInApp, AJointValueOutsideItsLimitsStaysReadableOnTheStatusLine)
{
    EXPECT_IN_CHILD(jointWarningStays);
}

void silentBoard()
{
    BoardRig r;
    kgiApp& app = r.app;
    kgiSimBoard& board = r.board;
    Boxes& boxes = r.boxes;
    boxes.idle = &app;
    kgiStandInLesson& lesson = r.rig.fakes.lesson;
    lesson.mode = 2;
    lesson.waitingForAction = true;
    app.setLessonManager(&lesson);

    app.setRobotCommunication(true);
    kgiRobotSession* session = sessionOf(app);
    CHILD_CHECK(session);
    CHILD_CHECK(passUntilInfoRead(app, session));
    // The open was the lesson step's action.
    CHILD_CHECK(lessonReports(lesson) == std::vector<std::string>{"nextStep"});
    lesson.record.clear();
    kgiSimBoard::Faults f;
    f.silent = true;
    board.setFaults(f);
    session->sendCommand53();
    CHILD_CHECK(passUntil(app, [&] { return !app.isRobotCom(); }));
    CHILD_CHECK(session->getStatusWord() == "Fail ");
    CHILD_CHECK(boxes.shown == std::vector<std::string>{"Warning - 102: ROBOT_COM_No_Reply\nROBOT_COM_Restart_Robot"});
    // The lesson shows the notice of step 19 and starts over, once.
    CHILD_CHECK(lessonReports(lesson) == (std::vector<std::string>{"showStep(19)", "restartProgram"}));
    // The next pass deletes the session and the port is closed.
    app.idleTick();
    CHILD_CHECK(app.getRobotSession() == nullptr && !deviceOpen(board.devicePath()));
    CHILD_CHECK(boxes.shown.size() == 1);
    CHILD_CHECK(lessonReports(lesson).size() == 2);
    app.setLessonManager(nullptr);
}

TEST(RobotSessionInApp, ABoardFallingSilentWarnsOnceAndSwitchesCommunicationOff)
{
    EXPECT_IN_CHILD(silentBoard);
}

// A write cut at the transfer speed leaves the board where the program
// cannot know its state: the restart record is written at once into the
// base directory; after the program has ended and started again, nothing
// reaches the board while the answer to the question is No (the default),
// and a Yes (the robot switched off and on) clears the record.
void transferCutKeepsThePortShut()
{
    kgiAppRig rig{false};
    const fs::path record = rig.base / kgiRobotSession::GUARD_FILE;
    kgiSimBoard board;
    CHILD_CHECK(board.ok());
    board.start();
    pointCom1At(rig.base, board.devicePath());
    AskedBoxes boxes;
    kgiCharacterServices::install(&boxes);
    {
        kgiApp& app = *rig.app;
        app.setMakers(sessionMaker(false));
        app.setRobotCommunication(true);
        kgiRobotSession* session = sessionOf(app);
        CHILD_CHECK(session && passUntilInfoRead(app, session));
        kgiSimBoard::Faults f;
        f.silentAfterBlocks = 1;
        board.setFaults(f);
        session->setDownloadRequest(1);
        CHILD_CHECK(passUntil(app, [&] { return !app.isRobotCom(); }, kgiTestSession::WRITE_WAIT));
        CHILD_CHECK(boxes.shown.size() == 1);
        CHILD_CHECK(boxes.shown[0].find("ROBOT_COM_Restart_Robot") != std::string::npos);
        CHILD_CHECK(fs::exists(record));
        app.idleTick();
        CHILD_CHECK(app.getRobotSession() == nullptr);
    }
    // The program ends, and starts again on the same base directory.
    rig.app.reset();
    CHILD_CHECK(fs::exists(record));
    rig.app = std::make_unique<kgiApp>(rig.base.string());
    kgiCharacterServices::install(&boxes);
    kgiApp& app = *rig.app;
    app.setMakers(sessionMaker(false));
    board.setFaults(kgiSimBoard::Faults());
    const uint64_t before = board.bytesIn();
    boxes.shown.clear();
    app.setRobotCommunication(true);
    CHILD_CHECK(boxes.asked == std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    // No session stays to take a link step, and the port was never
    // opened: nothing can reach the board, this pass or any later one.
    CHILD_CHECK(!app.isRobotCom() && app.getRobotSession() == nullptr);
    CHILD_CHECK(!deviceOpen(board.devicePath()));
    app.idleTick();
    CHILD_CHECK(board.bytesIn() == before);
    CHILD_CHECK(fs::exists(record));
    CHILD_CHECK(boxes.shown.empty());
    // The robot switched off and on; Yes.
    board.powerCycle();
    boxes.answer = true;
    app.setRobotCommunication(true);
    CHILD_CHECK(app.isRobotCom());
    kgiRobotSession* session = sessionOf(app);
    CHILD_CHECK(session && passUntilInfoRead(app, session));
    CHILD_CHECK(session->getStatusDetail() == "ROBO Info Read Complete !");
    CHILD_CHECK(!fs::exists(record));
    CHILD_CHECK(boxes.asked.size() == 2);
    CHILD_CHECK(board.outOfPlace() == 0);
    app.setRobotCommunication(false);
    app.idleTick();
    kgiCharacterServices::install(nullptr);
    board.stop();
}

TEST(RobotSessionInApp, AWriteCutAtTheTransferSpeedKeepsThePortShutUntilTheRobotIsRestarted)
{
    EXPECT_IN_CHILD(transferCutKeepsThePortShut);
}

// The program as it runs, on the factory data, with the real clock.
void factoryRobotFollowsTheModel(const fs::path& base)
{
    ::alarm(120);
    kgiWorld::instance();
    kgiRobotJointTable::instance();
    int argc = 1;
    char arg0[] = "Zodarovu0";
    char* argv[] = {arg0, nullptr};
    kgiSimBoard board;
    CHILD_CHECK(board.ok());
    board.start();
    pointCom1At(base, board.devicePath());
    {
        kgiApp app(base.string());
        app.setMakers(sessionMaker(true));
        app.init(argc, argv, true);
        app.create();
        app.startUp(argc, argv);
        kgiCharacter* robot = kgiWorld::instance()->getCurrentCharacter();
        CHILD_CHECK(robot && robot->findNode("RThigh"));

        app.setRobotCommunication(true);
        kgiRobotSession* session = sessionOf(app);
        CHILD_CHECK(session && deviceOpen(board.devicePath()));
        auto pass = [&] {
            app.idleTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        CHILD_CHECK(kgiTestWaitUntil([&] { return session->getLink().infoRead[1] == 0 && !session->isInfoReading(); },
                                     pass));
        CHILD_CHECK(session->getStatusDetail() == "ROBO Info Read Complete !");

        // The robot follows the model: servo 0 (RThigh) reaches the board.
        CHILD_CHECK(app.setRobotSyncFlag(true));
        kgiRobotJointTable& table = *kgiRobotJointTable::instance();
        CHILD_CHECK(table.setJointAngleByName(robot, "RThigh", 12.0f));
        const int expected = table.servoValue(robot, 0);
        CHILD_CHECK(expected == 112);
        CHILD_CHECK(kgiTestWaitUntil([&] { return !board.pose().empty() && board.pose()[0] == expected; }, pass));

        app.setRobotCommunication(false);
        CHILD_CHECK(passUntil(app, [&] { return app.getRobotSession() == nullptr; }));
        CHILD_CHECK(!deviceOpen(board.devicePath()));
    }
    board.stop();
    std::_Exit(0);
}

TEST(RobotSessionInApp, TheFactoryRobotOnTheBoardFollowsAJointChangedInTheModel)
{
    if (!hasDisplay()) GTEST_SKIP() << "no display";
    const fs::path base = fs::temp_directory_path() / ("kgi_session_app_" + std::to_string(kgiTestOwnerPid()));
    fs::remove_all(base);
    fs::copy(KGI_DATA_DIR, base, fs::copy_options::recursive);
    fs::create_directories(base / "settings");
    EXPECT_IN_CHILD([&] { factoryRobotFollowsTheModel(base); });
    fs::remove_all(base);
}

} // namespace
