// The robot link as a person meets it: the real main window on the factory
// robot, the options window, the application's own robot session at its
// real pace (one link step per 15 ms), and the simulated board in its own
// thread on COM1 (named in the staged base directory's comports.txt).
// Clicks and keys go through the X server, with and without a window
// manager.
//  - Robot Information during a download: the editor keeps taking clicks
//    while the read waits (the board holds the download's next answer
//    until the test has clicked), the download's box comes when the
//    download ends, and the values when the read does.
//  - One late answer inside that read: the window shows the board's values
//    or says that it could not read them, never other values.
//  - Return closes the window.
//  - Switching communication off, File > Quit and closing "Time Line" while
//    the board is written: the write ends, its outcome is told, then the
//    port closes (or the program ends); a new switch-on and write succeed.
//  - The lost link's one box over Robot Information (its read unanswered,
//    or the cable pulled out during a write, while the board owes the
//    answer to a block): the keys go back to Robot Information, so Return
//    closes it.
#include "kgiApp.h"
#include "kgiAppServices.h"
#include "kgiCharacter.h"
#include "kgiGLFrameline.h"
#include "kgiGLTsMgr.h"
#include "kgiInfoDialog.h"
#include "kgiLangKeys.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotLink.h"
#include "kgiRobotGuard.h"
#include "kgiRobotSession.h"
#include "kgiSimBoard.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"

#include "robot/session_support_test.h"
#include "support/window/kgiTimeoutAction.h"
#include "robot_link_window_rig.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const uint32_t CH = kgiRobotSession::CHANNEL;

std::string str(const FX::FXString& s) { return s.text(); }

// Boxes are kept (with whether the board's port was still open when each
// came), questions answered Yes.
class Boxes : public kgiAppServices {
public:
    Boxes(const kgiApp& app, const std::string& device) : kgiAppServices(app), device(device) {}
    struct Box { std::string caption; bool portOpen; std::string text; };
    std::vector<Box> shown;
    void showMessage(const std::string& caption, const std::string& text) override
    {
        shown.push_back({caption, kgiTestSession::deviceOpen(device), text});
    }
    bool askYesNo(const std::string&, const std::string&) override { return true; }
    std::string device;
};

// The program's own boxes on the screen, each answered with Return as a
// person would; titles holds each box's title ("?" while it is open). When
// it ends, the boxes go back to the services given.
class ReturnToEveryBox {
public:
    ReturnToEveryBox(kgiApp& app, kgiAppServices* after) : app(app), realBoxes(app), after(after)
    {
        kgiCharacterServices::install(&realBoxes);
        answer.action = [this] {
            // Not again from the passes that run while it answers one.
            auto* box = dynamic_cast<FX::FXMessageBox*>(this->app.getModalWindow());
            if (box && box->shown() && box->id() && (titles.empty() || titles.back() != "?")) {
                titles.push_back("?");
                // Return once the box has the keys, as a person waits for it.
                EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == box->id(); }))
                    << "the box never had the keys";
                titles.back() = box->getTitle().text();
                kgiTestKey("Return");
                EXPECT_TRUE(kgiTestRunUntil([&] { return !box->shown(); })) << "Return did not close the box";
            }
            this->app.addTimeout(&answer, kgiTimeoutAction::ID_FIRE, 20);
        };
        app.addTimeout(&answer, kgiTimeoutAction::ID_FIRE, 20);
    }
    ~ReturnToEveryBox()
    {
        app.removeTimeout(&answer, kgiTimeoutAction::ID_FIRE);
        kgiCharacterServices::install(after);
    }
    ReturnToEveryBox(const ReturnToEveryBox&) = delete;
    ReturnToEveryBox& operator=(const ReturnToEveryBox&) = delete;

    std::vector<std::string> titles;

private:
    kgiApp& app;
    kgiAppServices realBoxes;
    kgiAppServices* after;
    kgiTimeoutAction answer;
};

// Whether the window the pointer is over on the screen is `widget` (or lies
// in it): no other window is in between, such as the frame a window
// manager still shows of a window just closed.
bool pointerOver(const FX::FXWindow* widget)
{
    Display* dpy = static_cast<Display*>(kgiTestApp()->getDisplay());
    Window w = DefaultRootWindow(dpy);
    for (;;) {
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned buttons = 0;
        if (!XQueryPointer(dpy, w, &root, &child, &rx, &ry, &wx, &wy, &buttons) || child == 0)
            return false;
        if (child == widget->id())
            return true;
        w = child;
    }
}

// A click as a person clicks: once what they aim at shows under the pointer
// (a busy window manager takes a closed window's frame away in its own time,
// and a click on that frame is the manager's).
void clickAt(const FX::FXWindow* widget, int x, int y)
{
    kgiTestMovePointer(widget, x, y);
    EXPECT_TRUE(kgiTestRunUntil([&] { return pointerOver(widget); })) << "another window covers the point clicked";
    kgiTestPressButton(1);
    kgiTestReleaseButton(1);
}

class RobotLinkWindow : public kgiRobotLinkWindowRig {
protected:
    void SetUp() override
    {
        boxes.reset(new Boxes(*kgiTestApp(), board.devicePath()));
        setUpRig(boxes.get());
    }
    void TearDown() override { tearDownRig(); }

    kgiRobotLink& link() const { return session()->getLink(); }

    // Communication on through the options window's check, and the read
    // that opening starts, to its end; null when either did not come.
    kgiOptionsDialog* switchOn()
    {
        app->showOptionsDialog(true);
        auto* d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        if (!d)
            return nullptr;
        openRobotTab(d);
        toggle(d->widgets().robotCom);
        return infoReadEnded() ? d : nullptr;
    }
    // Passes until the information read that opening the link starts has
    // ended; false when it did not.
    [[nodiscard]] bool infoReadEnded()
    {
        return kgiTestRunUntil([&] { return session() && link().infoRead[CH] == 0 && !session()->isInfoReading(); });
    }
    // The robot tab's page, opened with a click on its tab once the window
    // is on the screen (a window manager maps it in its own time).
    static void openRobotTab(kgiOptionsDialog* d)
    {
        EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestOnScreen(d->widgets().robotTab); }));
        kgiTestFocus(d);
        clickAt(d->widgets().robotTab, 10, 5);
        EXPECT_TRUE(kgiTestRunUntil([&] { return visible(d->widgets().robotInfo); })) << "the robot tab";
    }
    static void clickRobotInformation(kgiOptionsDialog* d)
    {
        const FX::FXButton* info = d->widgets().robotInfo;
        clickAt(info, info->getWidth() / 2, info->getHeight() / 2);
    }
    // A check of the options window clicked through its command.
    void toggle(FX::FXMenuCheck* check)
    {
        auto* d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        check->setCheck(!check->getCheck());
        d->handle(check, FXSEL(FX::SEL_COMMAND, check->getSelector()), reinterpret_cast<void*>(FX::FXuval(check->getCheck())));
    }
    // A write of about `values` values to the board, started.
    void startWrite(int values)
    {
        kgiRobotLink& l = link();
        const int32_t slot = values - 555;  // what the board's image holds beside slot 1
        l.fileBuffer[CH][14] = (slot + 89) & 0xFF;
        l.fileBuffer[CH][15] = (slot + 89) >> 8;
        for (int32_t i = 0; i < slot; ++i) l.fileBuffer[CH][86 + i] = (i * 7) & 0xFF;
        ASSERT_EQ(l.setMotionSlot(1, 0, CH), 1);
        ASSERT_TRUE(app->requestMotionDownload(1));
        ASSERT_TRUE(kgiTestRunUntil([&] { return l.download[CH] != 0; }));
    }
    // The image the link sends, as the board keeps it: as long as its
    // header says.
    static std::vector<uint8_t> imageSent(const kgiRobotLink& l)
    {
        const uint32_t length = l.Remo_File_Tbl[CH][14] | (l.Remo_File_Tbl[CH][15] << 8);
        std::vector<uint8_t> v;
        for (uint32_t i = 0; i < length; ++i) v.push_back(static_cast<uint8_t>(l.Remo_File_Tbl[CH][i]));
        return v;
    }
    std::vector<std::string> captions() const
    {
        std::vector<std::string> c;
        for (const Boxes::Box& b : boxes->shown) c.push_back(b.caption);
        return c;
    }

    std::unique_ptr<Boxes> boxes;
};

TEST_P(RobotLinkWindow, RobotInformationDuringADownloadKeepsTheEditorAnswering)
{
    kgiOptionsDialog* d = switchOn();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(session(), nullptr);
    const std::string finish = str(app->languageText(kgiLangKey::ROBOT_COM_Me_TransferFinish));
    startWrite(4000);
    // The board holds its answer to a block of the download until the test
    // has clicked: whatever the editor does meanwhile, it does before the
    // download's next block. An editor that waited for the download inside
    // a click would take the click only once the link had given the silent
    // board up, with the download failed.
    const FX::FXButton* info = d->widgets().robotInfo;
    kgiTestMovePointer(info, info->getWidth() / 2, info->getHeight() / 2);
    ASSERT_TRUE(kgiTestRunUntil([&] { return board.blocksReceived() > 0; }));
    board.holdNextAnswer();
    ASSERT_TRUE(kgiTestRunUntil([&] { return board.holding(); }));
    const unsigned blocks = board.blocksReceived();
    const auto downloadWaits = [&] {
        ASSERT_NE(session(), nullptr) << "the session gave the board up";
        EXPECT_TRUE(board.holding()) << "the board's answer went out";
        EXPECT_EQ(board.blocksReceived(), blocks) << "the download moved on";
        EXPECT_NE(link().download[CH], 0u) << "the download ended";
        EXPECT_EQ(link().downloadResult[CH], kgiRobotLink::DOWNLOAD_RUNNING)
            << "the link waited " << link().pollCount[CH] << " steps for the answer";
        EXPECT_TRUE(boxes->shown.empty());
    };

    // Robot Information, then a click on the time line, as a person clicks:
    // the window opens, and the click is taken, while the download waits.
    kgiWorld* world = kgiWorld::instance();
    world->setCurrentTime(0.0f);
    kgiTestPressButton(1);
    kgiTestReleaseButton(1);
    ASSERT_TRUE(kgiTestRunUntil([&] { return d->getInfoDialog() && d->getInfoDialog()->shown(); }))
        << "the window did not open";
    kgiInfoDialog* window = d->getInfoDialog();
    ASSERT_NO_FATAL_FAILURE(downloadWaits());

    kgiTimesheetCanvas* canvas = this->window->getCanvas();
    kgiGLFrameline* line = canvas->getManager()->getFrameLine();
    clickAt(canvas, line->columnOf(7) + 3, line->getY() + line->getKeyRowHeight() + 6);
    EXPECT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 7.0f; }))
        << "the click on the time line was not taken";
    EXPECT_EQ(window->getReadText(), app->languageText(kgiLangKey::ROBOT_COM_Info_Reading)) << "while the read waits";
    ASSERT_NO_FATAL_FAILURE(downloadWaits());
    board.releaseHeld();

    // The download's own box when it ends; the values once the read ends.
    ASSERT_TRUE(kgiTestRunUntil([&] { return window->getReadText().empty(); }));
    EXPECT_EQ(captions(), std::vector<std::string>{finish});
    const std::uint32_t* words = link().robotInfo[CH];
    EXPECT_EQ(str(window->getValueText(0)), std::to_string(board.info[0]));
    EXPECT_EQ(words[0], board.info[0]);
    EXPECT_EQ(str(window->getValueText(6)), "REMOCON ");
    EXPECT_EQ(board.outOfPlace(), 0u);
    kgiTestGrab(window).save("robot_information_" + kgiTestWmName(GetParam()));  // for looking at
}

TEST_P(RobotLinkWindow, ALateAnswerInsideTheRobotInformationReadShowsNoOtherValues)
{
    kgiOptionsDialog* d = switchOn();
    ASSERT_NE(d, nullptr);
    // The board holds back its answer to the fourth value of the read until
    // the link has given up waiting for it.
    kgiSimBoard::Faults f;
    f.holdAnswer = 5;
    board.setFaults(f);
    clickRobotInformation(d);
    ASSERT_TRUE(kgiTestRunUntil([&] { return !session() || link().linkLost[CH] == 1; }));
    board.releaseHeld();
    kgiInfoDialog* window = d->getInfoDialog();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(kgiTestRunUntil([&] { return !window->getReadText().empty() &&
                                             window->getReadText() != app->languageText(kgiLangKey::ROBOT_COM_Info_Reading); }));
    EXPECT_EQ(window->getReadText(), app->languageText(kgiLangKey::ROBOT_COM_Info_NotRead));
    for (int r = 0; r < kgiInfoDialog::ROWS; ++r)
        EXPECT_EQ(str(window->getValueText(r)), "") << r;
    EXPECT_EQ(captions(), std::vector<std::string>{"Warning - 102"});
    ASSERT_TRUE(kgiTestRunUntil([&] { return app->getRobotSession() == nullptr; }));
    EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
    // For looking at (the window manager may have it behind the box).
    kgiTestGrab(window).save("robot_information_not_read_" + kgiTestWmName(GetParam()));
}

TEST_P(RobotLinkWindow, ReturnClosesTheRobotInformationWindow)
{
    app->showOptionsDialog(true);
    auto* d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
    ASSERT_NE(d, nullptr);
    openRobotTab(d);
    clickRobotInformation(d);
    kgiInfoDialog* window = d->getInfoDialog();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(kgiTestRunUntil([&] { return window->shown() && window->getWidth() > 0; }));
    kgiTestFocus(window);
    ASSERT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == window->id(); }));
    kgiTestKey("Return");
    EXPECT_TRUE(kgiTestRunUntil([&] { return !window->shown(); }));
}

TEST_P(RobotLinkWindow, AfterTheLostLinkBoxReturnReachesRobotInformation)
{
    ReturnToEveryBox person(*app, boxes.get());
    std::vector<std::string>& shown = person.titles;

    // The board stops answering the information read; then its cable is
    // pulled out during a write that the read waits for (the last case: the
    // board is left in the transfer).
    for (bool unplugged : {false, true}) {
        SCOPED_TRACE(unplugged ? "unplugged during a write" : "the read");
        // Communication switched on with a click on its check, which keeps
        // the options window's focus.
        app->showOptionsDialog(true);
        auto* d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        ASSERT_NE(d, nullptr);
        openRobotTab(d);
        FX::FXMenuCheck* check = d->widgets().robotCom;
        if (unplugged) {
            board.setFaults(kgiSimBoard::Faults());
            board.powerCycle();
            kgiRobotGuard::clear(record());
        }
        clickAt(check, 8, check->getHeight() / 2);
        ASSERT_TRUE(infoReadEnded());
        kgiSimBoard::Faults f;
        if (unplugged) {
            // After the first case's box the robot is switched off and on,
            // as it said, and the question at the switch-on answered Yes
            // (the question itself: the session's tests).
            ASSERT_TRUE(app->isRobotCom());
            ASSERT_NO_FATAL_FAILURE(startWrite(4000));
            // The cable comes out while the board owes the answer to a
            // block: the board holds it, and then answers nothing more.
            ASSERT_TRUE(kgiTestRunUntil([&] { return board.blocksReceived() > 0; }));
            board.holdNextAnswer();
            ASSERT_TRUE(kgiTestRunUntil([&] { return board.holding(); }));
            f.silent = true;
            std::ofstream(comPorts()) << "COM1=/nonexistent/tty\n";
        } else {
            f.holdAnswer = 5;
        }
        board.setFaults(f);
        shown.clear();
        clickRobotInformation(d);
        kgiInfoDialog* info = d->getInfoDialog();
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(kgiTestRunUntil([&] { return app->getRobotSession() == nullptr && !app->getModalWindow(); }));
        kgiTestSettle();
        board.releaseHeld();
        EXPECT_EQ(shown, std::vector<std::string>{"Warning - 102"}) << "one box";
        EXPECT_FALSE(app->isRobotCom());

        // The keys are back with Robot Information: Return closes it, and
        // the communication check behind it stays as it is.
        EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == info->id(); }))
            << "the keys went elsewhere";
        kgiTestKey("Return");
        EXPECT_TRUE(kgiTestRunUntil([&] { return !info->shown(); })) << "Return missed Robot Information";
        kgiTestSettle();
        EXPECT_FALSE(app->isRobotCom());
        EXPECT_FALSE(check->getCheck());
        if (info->shown()) info->hide();
    }
}

// How the person ends communication while the board is written.
enum class Ending { SWITCH_OFF, FILE_QUIT, CLOSE_TIME_LINE };

TEST_P(RobotLinkWindow, EndingCommunicationDuringAWriteLetsItEndAndTellsItsOutcome)
{
    const std::string finish = str(app->languageText(kgiLangKey::ROBOT_COM_Me_TransferFinish));
    const std::string finishing = "[Busy ] : " + str(app->languageText(kgiLangKey::ROBOT_COM_Wr_Finishing));
    for (Ending ending : {Ending::SWITCH_OFF, Ending::FILE_QUIT, Ending::CLOSE_TIME_LINE}) {
        SCOPED_TRACE(static_cast<int>(ending));
        boxes->shown.clear();
        kgiOptionsDialog* d = switchOn();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(app->isRobotCom());
        startWrite(3000);
        kgiRobotLink* l = &link();
        const std::vector<uint8_t> image = imageSent(*l);

        bool saidFinishing = false;
        const auto watch = [&] {
            if (app->getRobotSession() && str(d->widgets().status->getText()).find(finishing) != std::string::npos)
                saidFinishing = true;
        };
        if (ending == Ending::SWITCH_OFF) {
            toggle(d->widgets().robotCom);
            ASSERT_TRUE(kgiTestRunUntil([&] {
                watch();
                return app->getRobotSession() == nullptr;
            }));
        } else {
            // The loop ends itself once the session has closed.
            kgiTimeoutAction act;
            act.action = [&] {
                if (ending == Ending::FILE_QUIT)
                    window->handle(nullptr, FXSEL(FX::SEL_COMMAND, kgiTimesheetWindow::ID_QUIT), nullptr);
                else
                    window->handle(app, FXSEL(FX::SEL_CLOSE, 0), nullptr);
            };
            kgiTimeoutAction watcher;
            watcher.action = [&] {
                watch();
                app->addTimeout(&watcher, kgiTimeoutAction::ID_FIRE, 5);
            };
            kgiTimeoutAction giveUp;
            giveUp.action = [&] { app->exit(7); };
            app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 10);
            app->addTimeout(&watcher, kgiTimeoutAction::ID_FIRE, 5);
            app->addTimeout(&giveUp, kgiTimeoutAction::ID_FIRE, 60000);
            EXPECT_EQ(app->run(), 0) << "the program ends once the write has";
            app->removeTimeout(&watcher, kgiTimeoutAction::ID_FIRE);
            app->removeTimeout(&giveUp, kgiTimeoutAction::ID_FIRE);
            EXPECT_EQ(app->getRobotSession(), nullptr);
        }
        EXPECT_TRUE(saidFinishing) << "the status line said that the write is being finished";
        // The outcome was told while the port was still open; then it closed.
        ASSERT_EQ(captions(), std::vector<std::string>{finish});
        EXPECT_TRUE(boxes->shown[0].portOpen);
        EXPECT_FALSE(kgiTestSession::deviceOpen(board.devicePath()));
        EXPECT_EQ(board.image(), image) << "the board holds the new image";
        EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
        EXPECT_TRUE(d->widgets().robotCom->isEnabled());
    }
    // A new switch-on and write succeed.
    boxes->shown.clear();
    kgiOptionsDialog* d = switchOn();
    ASSERT_NE(d, nullptr);
    startWrite(1000);
    const std::vector<uint8_t> image = imageSent(link());
    ASSERT_TRUE(kgiTestRunUntil([&] { return session()->getDownloadRequest() == -1; }));
    EXPECT_EQ(captions(), std::vector<std::string>{finish});
    EXPECT_EQ(board.image(), image);
}

TEST_P(RobotLinkWindow, TheCommunicationCheckClickedAgainAfterItsBoxTriesAgain)
{
    // The port cannot be opened: a click on the check brings "Warning - 101"
    // (the program's own box), Return closes it, and a click on the check
    // where the pointer still rests tries again. So does the question
    // whether the robot has been restarted, answered No.
    ReturnToEveryBox person(*app, boxes.get());
    std::vector<std::string>& shown = person.titles;
    app->showOptionsDialog(true);
    auto* d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
    ASSERT_NE(d, nullptr);
    openRobotTab(d);
    FX::FXMenuCheck* check = d->widgets().robotCom;
    const auto clickCheckTwice = [&](const std::string& caption) {
        shown.clear();
        for (int i = 0; i < 2; ++i) {
            clickAt(check, 8, check->getHeight() / 2);
            EXPECT_TRUE(kgiTestRunUntil(
                [&] { return shown.size() == size_t(i + 1) && shown.back() != "?" && !app->getModalWindow(); }));
            // The keys back with the options window, as the box leaves them.
            EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == d->id(); }));
            kgiTestSettle();
        }
        EXPECT_EQ(shown, (std::vector<std::string>{caption, caption}));
        EXPECT_FALSE(app->isRobotCom());
        EXPECT_FALSE(check->getCheck());
    };
    std::ofstream(comPorts()) << "COM1=/nonexistent/tty\n";
    clickCheckTwice("Warning - 101");
    kgiRobotGuard::set(record(), "a test");
    clickCheckTwice("Warning - 104");
}

KGI_BOTH_WAYS(RobotLinkWindow);

} // namespace
