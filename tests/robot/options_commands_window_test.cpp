// The options window's checks, port box and radios, the writes to the
// robot and the guard before them, the commands no widget sends, the
// message map, and the keys the window handles itself.
#include "robot/options_commands_fixture_test.h"

#include "kgiCollisionCheck.h"

#include <fxkeys.h>

namespace {

using namespace kgiTestOptions;

class OptionsCommands : public OptionsFixture {};

// --- checks, combo and radios ---

TEST_F(OptionsCommands, TeachAndReflectionChecksExcludeEachOther)
{
    // open() shows the window through the application and stores it in d, which the click, send
    // and w helpers below all use.
    ASSERT_NE(open(), nullptr);
    const kgiOptionsDialog::Widgets& x = w();
    kgiWorld* world = kgiWorld::instance();
    world->setEndFrame(1000.0f);
    // These values index both checks and ids, so the order all, upper, lower, reflection must
    // match those arrays and each case's checked vector.
    enum Check { ALL, UPPER, LOWER, REFLECT };
    FX::FXMenuCheck* checks[] = {x.allFree, x.upperFree, x.lowerFree, x.poseReflection};
    const int ids[] = {kgiOptionsDialog::ID_ALL_FREE, kgiOptionsDialog::ID_UPPER_FREE, kgiOptionsDialog::ID_LOWER_FREE,
                       kgiOptionsDialog::ID_POSE_REFLECTION};
    // Each case clicks checks in turn, starting with all four off. playingBeforeLast sets playback
    // just before the last click. lastCalls holds only the session calls made by that last click,
    // because the record is cleared there.
    struct Case {
        const char* name;
        std::vector<Check> clicks;
        bool playingBeforeLast;
        std::vector<bool> checked;  // all, upper, lower, reflection
        std::vector<std::string> lastCalls;  // the session's calls of the last click
        bool playing;
        bool sync;
    };
    // Worked case: LOWER then REFLECT with playback on means reflection clears the teach check,
    // stops the pose read, stops playback and sets the sync flag. A second REFLECT click during
    // playback is refused, so the check stays on and nothing is called.
    const Case cases[] = {
        {"upper after all", {ALL, UPPER}, false, {false, true, false, false}, {"stopPoseRead", "requestPoseRead(1)"},
         false, false},
        {"all off again", {ALL, ALL}, false, {false, false, false, false}, {"stopPoseRead"}, false, false},
        {"reflection after a teach check", {LOWER, REFLECT}, true, {false, false, false, true}, {"stopPoseRead"},
         false, true},
        {"teach after reflection", {REFLECT, UPPER}, false, {false, true, false, false},
         {"stopPoseRead", "requestPoseRead(1)"}, false, false},
        {"reflection off during playback", {REFLECT, REFLECT}, true, {false, false, false, true}, {}, true, true},
        {"reflection off when stopped", {REFLECT, REFLECT}, false, {false, false, false, false}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The link is opened again for every case, and the checks, sync flag and playback are
        // reset, so no case inherits state from the one before.
        communicationOn();
        for (FX::FXMenuCheck* check : checks)
            check->setCheck(false);
        app->setRobotSyncFlag(false);
        world->setPlaying(false);
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            if (i + 1 == c.clicks.size()) {
                world->setPlaying(c.playingBeforeLast);
                fakes.session.record.clear();
            }
            // click turns the check first, then sends its new state as the data. A return of 1
            // means the window handled the command.
            EXPECT_EQ(click(checks[c.clicks[i]], ids[c.clicks[i]]), 1);
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(checks[k]->getCheck() != FALSE, c.checked[size_t(k)]) << k;
        EXPECT_EQ(fakes.session.record.calls, c.lastCalls);
        EXPECT_EQ(world->isPlaying(), c.playing);
        EXPECT_EQ(app->getRobotSyncFlag(), c.sync);
        EXPECT_TRUE(services->boxes.empty());
        // Two cases leave playback on, so it is stopped before the next case starts.
        world->setPlaying(false);
    }

    // Communication off: a checking click is undone and told, an
    // unchecking one passes silently.
    app->setRobotCommunication(false);
    app->idleTick();
    // With the link closed, a click that checks a box is turned back and shows the warning once. A
    // click that unchecks one passes silently and leaves it off.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        services->clear();
        checks[k]->setCheck(false);
        click(checks[k], ids[k]);
        EXPECT_FALSE(checks[k]->getCheck());
        EXPECT_EQ(services->boxes, std::vector<std::string>{warning140()});
        services->clear();
        checks[k]->setCheck(true);
        click(checks[k], ids[k]);
        EXPECT_FALSE(checks[k]->getCheck());
        EXPECT_TRUE(services->boxes.empty());
    }
}

TEST_F(OptionsCommands, CommunicationCheckAgreesWithTheLink)
{
    ASSERT_NE(open(), nullptr);
    FX::FXMenuCheck* check = w().robotCom;
    kgiWorld* world = kgiWorld::instance();
    world->setEndFrame(1000.0f);

    EXPECT_EQ(click(check, kgiOptionsDialog::ID_ROBOT_COM), 1);
    EXPECT_TRUE(app->isRobotCom());
    EXPECT_TRUE(check->getCheck());

    // Refused before anything is switched: in a lesson (not handled) and
    // during playback that the robot follows.
    fakes.lesson.mode = 1;
    // In lesson mode 1 the handler returns 0 and changes nothing, leaving the link open and the
    // check on.
    EXPECT_EQ(click(check, kgiOptionsDialog::ID_ROBOT_COM), 0);
    EXPECT_TRUE(app->isRobotCom());
    EXPECT_TRUE(check->getCheck());
    fakes.lesson.mode = 0;
    w().poseReflection->setCheck(true);
    world->setPlaying(true);
    // Reflection is on while the world plays, so the click is handled but refused: the check is
    // turned back on, the link stays open and no box appears.
    EXPECT_EQ(click(check, kgiOptionsDialog::ID_ROBOT_COM), 1);
    EXPECT_TRUE(app->isRobotCom());
    EXPECT_TRUE(check->getCheck());
    world->setPlaying(false);
    EXPECT_TRUE(services->boxes.empty());

    // Otherwise the link closes, and every guarded command refuses again.
    EXPECT_EQ(click(check, kgiOptionsDialog::ID_ROBOT_COM), 1);
    EXPECT_FALSE(app->isRobotCom());
    EXPECT_FALSE(check->getCheck());
    // With the link closed, a guarded command shows exactly the ROBOT_COM_No_Check warning.
    send(kgiOptionsDialog::ID_WRITE_TMP);
    EXPECT_EQ(services->boxes, std::vector<std::string>{warning140()});

    // A link that does not open leaves the check off.
    app->idleTick();
    fakes.session.openAnswer = false;
    click(check, kgiOptionsDialog::ID_ROBOT_COM);
    EXPECT_FALSE(app->isRobotCom());
    EXPECT_FALSE(check->getCheck());
}

TEST_F(OptionsCommands, PortComboMovesOnlyWhileTheLinkIsClosed)
{
    app->getSettings().robotComId = 2;
    ASSERT_NE(open(), nullptr);
    FX::FXComboBox* combo = w().comPort;
    combo->setCurrentItem(4);
    send(kgiOptionsDialog::ID_COM_PORT, combo);
    // Combo index 4 stores 5, so the saved id is the index plus one.
    EXPECT_EQ(app->getSettings().robotComId, 5);

    communicationOn();
    combo->setCurrentItem(7);
    send(kgiOptionsDialog::ID_COM_PORT, combo);
    // While the link is open, the combo is put back on its stored item and the setting is left at
    // 5.
    EXPECT_EQ(combo->getCurrentItem(), 4);
    EXPECT_EQ(app->getSettings().robotComId, 5);
}

TEST_F(OptionsCommands, BasePartComesFromTheRadioClicked)
{
    ASSERT_NE(open(), nullptr);
    FX::FXRadioButton* radios[] = {w().body, w().rightFoot, w().leftFoot};
    // Indexed like radios: the body, right foot and left foot radios store these part names.
    const char* parts[] = {"Body", "RAnkle2", "LAnkle2"};
    // The focus stays where it is, as when the window is not active.
    w().keysMax->setFocus();
    // The toolkit checks the clicked radio itself, but the window must uncheck the others.
    // Clicking the left foot twice, with the body between, shows it does so from any prior state.
    for (int clicked : {1, 2, 0, 2}) {
        SCOPED_TRACE(parts[clicked]);
        radios[clicked]->setCheck(true);
        EXPECT_EQ(send(kgiOptionsDialog::ID_BASE_PART, radios[clicked]), 1);
        EXPECT_EQ(app->getSettings().addBasePart, parts[clicked]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radios[i]->getCheck() != FALSE, i == clicked) << parts[i];
    }
}

TEST_F(OptionsCommands, CollisionAndSafetyChecksGoTogether)
{
    ASSERT_NE(open(), nullptr);
    FX::FXMenuCheck* collision = w().collision;
    FX::FXMenuCheck* safety = w().safety;
    ASSERT_FALSE(collision->getCheck());
    // Turning safety on also turns collision on and sets collisionDetail.
    click(safety, kgiOptionsDialog::ID_SAFETY);
    EXPECT_TRUE(collision->getCheck());
    EXPECT_TRUE(app->getSettings().collisionDetail);
    EXPECT_TRUE(d->isCollisionSafetyOn());

    // Turning collision off turns safety off with it and leaves no collision hits behind.
    click(collision, kgiOptionsDialog::ID_COLLISION);
    EXPECT_FALSE(app->getSettings().collisionDetail);
    EXPECT_FALSE(safety->getCheck());
    EXPECT_TRUE(kgiCollisionCheck::instance()->getHits().empty());
}

// --- writes to the robot ---

TEST_F(OptionsCommands, WritesWarnFirstAndClearTheLiveChecks)
{
    ASSERT_NE(open(), nullptr);
    // The services record a box as its two texts joined by a bar.
    const std::string fallDown =
        text(kgiLangKey::ROBOT_COM_Wr_FallDown) + "|" + text(kgiLangKey::ROBOT_COM_Wr_HoldRobot);
    // request is the download request each write leaves on the session: IRC 1, TMP 9, zero 0.
    // Setting NO_DOWNLOAD before each send shows that the write itself set it.
    struct Case {
        int id;
        std::vector<std::string> calls;
        int request;
    } cases[] = {
        {kgiOptionsDialog::ID_WRITE_IRC, {"stopPoseRead", "loadRemoconList"}, 1},
        {kgiOptionsDialog::ID_WRITE_TMP, {"stopPoseRead"}, 9},
        {kgiOptionsDialog::ID_WRITE_ZERO, {"stopPoseRead", "loadRemoconList"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        communicationOn();
        // Reflection and a teach check on together, as the board may leave
        // them.
        w().poseReflection->setCheck(true);
        app->setRobotSyncFlag(true);
        w().upperFree->setCheck(true);
        services->clear();
        fakes.session.record.clear();
        fakes.session.downloadRequest = kgiRobotConnection::NO_DOWNLOAD;
        EXPECT_EQ(send(c.id), 1);
        EXPECT_EQ(services->boxes, std::vector<std::string>{fallDown});
        EXPECT_EQ(fakes.session.record.calls, c.calls);
        EXPECT_EQ(fakes.session.downloadRequest, c.request);
        EXPECT_FALSE(w().poseReflection->getCheck());
        EXPECT_FALSE(w().upperFree->getCheck());
        EXPECT_FALSE(app->getRobotSyncFlag());
    }
    // Called directly, the write returns true and leaves request 1, the same value the IRC write
    // leaves.
    EXPECT_TRUE(d->writeMotionToRobot(1));
    EXPECT_EQ(fakes.session.downloadRequest, 1);
}

// --- the guard and the commands no widget sends ---

TEST_F(OptionsCommands, GuardedCommandsNeedCommunication)
{
    // Three list entries; selecting row 2 makes the session calls below carry 2.
    baseFolder("GC1", {{"remocon/list.txt", "1:walk\n2:bow\n3:kick\n"}});
    ASSERT_NE(open(), nullptr);
    select(w().remoconList, 2);
    // Cases with no calls are checked only for the guard, since sending them with the link open
    // would raise boxes or inputs.
    struct Case {
        int id;
        std::vector<std::string> calls;
    } cases[] = {
        {kgiOptionsDialog::ID_ROBOT_REQUEST, {"onCommand106"}},
        {kgiOptionsDialog::ID_SESSION_OP_A, {"onCommand107(2)"}},
        {kgiOptionsDialog::ID_SESSION_OP_B, {"onCommand108(2)"}},
        {kgiOptionsDialog::ID_PLAY_ENTRY, {"playMotion(2)"}},
        {kgiOptionsDialog::ID_PLAY_REMOCON, {"playMotion(2)"}},
        {kgiOptionsDialog::ID_PULSE_LINK, {"sendCommand53"}},
        {kgiOptionsDialog::ID_SESSION_QUERY, {"onCommand112(0)"}},
        {kgiOptionsDialog::ID_GUARD_ONLY, {}},
        {kgiOptionsDialog::ID_WRITE_IRC, {}},
        {kgiOptionsDialog::ID_WRITE_TMP, {}},
        {kgiOptionsDialog::ID_WRITE_ZERO, {}},
        {kgiOptionsDialog::ID_MOTION_NAME, {}},
        {kgiOptionsDialog::ID_ALL_FREE_OFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each refused command shows the warning once, records no session call and asks for no
        // input.
        app->prepareRobotSession();
        services->clear();
        fakes.session.record.clear();
        EXPECT_EQ(send(c.id), 1);
        EXPECT_EQ(services->boxes, std::vector<std::string>{warning140()});
        EXPECT_TRUE(fakes.session.record.calls.empty());
        EXPECT_TRUE(services->inputs.empty());
    }
    communicationOn();
    for (const Case& c : cases) {
        if (c.calls.empty())
            continue;
        SCOPED_TRACE(c.id);
        fakes.session.record.clear();
        send(c.id);
        EXPECT_EQ(fakes.session.record.calls, c.calls);
    }
    // The query keeps its answer until Play resets it.
    send(kgiOptionsDialog::ID_SESSION_QUERY);
    EXPECT_EQ(d->getQueryValue(), 1);
    fakes.session.record.clear();
    send(kgiOptionsDialog::ID_SESSION_QUERY);
    EXPECT_EQ(fakes.session.record.calls, std::vector<std::string>{"onCommand112(1)"});
    send(kgiOptionsDialog::ID_PLAY_REMOCON);
    EXPECT_EQ(d->getQueryValue(), 0);
}

TEST_F(OptionsCommands, CommandsWithoutAWidgetTakeTheSendersValues)
{
    ASSERT_NE(open(), nullptr);
    // These commands have no widget in the window, so separate fields act as senders: the real
    // field holds 2.5 and the integer field holds 42.
    kgiTestWindow holder(100, 40);
    auto* real = new FX::FXTextField(holder.shell(), 8, nullptr, 0, FX::TEXTFIELD_REAL);
    auto* whole = new FX::FXTextField(holder.shell(), 8, nullptr, 0, FX::TEXTFIELD_INTEGER);
    holder.show();
    real->setText("2.5");
    whole->setText("42");

    send(kgiOptionsDialog::ID_OPTION_FLOAT, real);
    EXPECT_FLOAT_EQ(app->getSettings().optionFloat, 2.5f);
    // Without a sender there is nothing to take.
    send(kgiOptionsDialog::ID_OPTION_FLOAT);
    EXPECT_FLOAT_EQ(app->getSettings().optionFloat, 2.5f);
    for (int id : {kgiOptionsDialog::ID_READ_VALUES, kgiOptionsDialog::ID_READ_INT, kgiOptionsDialog::ID_REMOVE_ITEM,
                   kgiOptionsDialog::ID_FRAME_COUNT})
        EXPECT_EQ(send(id, whole), 1) << id;
    // The Keys_MAX field's command (the field stays disabled).
    w().keysMax->setText("200");
    send(kgiOptionsDialog::ID_KEYS_MAX, w().keysMax);
    EXPECT_EQ(app->getSettings().keysMax, 200);

    // 125: the all-servo teach check off, or the box when it is not on.
    communicationOn();
    services->clear();
    // With the link open but the all-servo check off, the command shows the not-checked box. With
    // the check on, it clears the check silently.
    send(kgiOptionsDialog::ID_ALL_FREE_OFF);
    EXPECT_EQ(services->boxes,
              std::vector<std::string>{"ROBOT COM is not checked|" + text(kgiLangKey::ROBOT_COM_No_OFF)});
    services->clear();
    w().allFree->setCheck(true);
    send(kgiOptionsDialog::ID_ALL_FREE_OFF);
    EXPECT_FALSE(w().allFree->getCheck());
    EXPECT_TRUE(services->boxes.empty());
}

// --- the map ---

TEST_F(OptionsCommands, EveryCommandIsRoutedAndTheKeysAreNot)
{
    using D = kgiOptionsDialog;
    // The close message, 37 commands, and focus in and out for two fields make 42 selectors.
    std::vector<FX::FXSelector> routed = {FXSEL(FX::SEL_CLOSE, 0)};
    for (int id : {D::ID_READ_VALUES, D::ID_COLLISION, D::ID_OPTION_FLOAT, D::ID_SAFETY, D::ID_KEYS_MAX,
                   D::ID_MOTOR_NAME, D::ID_JOINT_VALUE, D::ID_READ_INT, D::ID_REMOVE_ITEM, D::ID_FRAME_COUNT,
                   D::ID_SAMPLE_READ, D::ID_SAMPLE_ADD, D::ID_SAMPLE_LIST, D::ID_ROBOT_COM, D::ID_COM_PORT,
                   D::ID_ROBOT_REQUEST, D::ID_SESSION_OP_A, D::ID_SESSION_OP_B, D::ID_MOTION_NAME, D::ID_PLAY_ENTRY,
                   D::ID_PULSE_LINK, D::ID_SESSION_QUERY, D::ID_REMOCON_LIST, D::ID_WRITE_ZERO, D::ID_WRITE_IRC,
                   D::ID_WRITE_TMP, D::ID_RENAME_ENTRY, D::ID_DELETE_ENTRY, D::ID_PLAY_REMOCON, D::ID_ROBOT_INFO,
                   D::ID_GUARD_ONLY, D::ID_ALL_FREE, D::ID_UPPER_FREE, D::ID_LOWER_FREE, D::ID_ALL_FREE_OFF,
                   D::ID_POSE_REFLECTION, D::ID_BASE_PART})
        routed.push_back(FXSEL(FX::SEL_COMMAND, id));
    for (int id : {D::ID_MOTOR_NAME, D::ID_JOINT_VALUE}) {
        routed.push_back(FXSEL(FX::SEL_FOCUSIN, id));
        routed.push_back(FXSEL(FX::SEL_FOCUSOUT, id));
    }
    EXPECT_EQ(routed.size(), 42u);
    for (FX::FXSelector sel : routed)
        EXPECT_NE(D::metaClass.search(sel), nullptr) << FXSELTYPE(sel) << "," << FXSELID(sel);
    // Routing the keys would let Space and Return typed into a field add
    // keys and start playback.
    EXPECT_EQ(D::metaClass.search(FXSEL(FX::SEL_KEYPRESS, 0)), nullptr);
    EXPECT_EQ(D::metaClass.search(FXSEL(FX::SEL_KEYRELEASE, 0)), nullptr);
}

// --- keys ---

TEST_F(OptionsCommands, EscapeClosesTheWindowAsItsCloseBoxDoesAndInALessonLeavesItOpen)
{
    // A zeroed event carrying only the Escape code. press sends both the press and the release
    // straight to the window.
    FX::FXEvent escape{};
    escape.code = KEY_Escape;
    const auto press = [&] {
        d->handle(d, FXSEL(FX::SEL_KEYPRESS, 0), &escape);
        d->handle(d, FXSEL(FX::SEL_KEYRELEASE, 0), &escape);
    };
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(d->shown());
    press();
    EXPECT_FALSE(d->shown()) << "without a window manager Escape is the only way to close it";

    // A lesson may need the window: neither its close box nor Escape hides it.
    open();
    // Lesson mode 1 keeps the window open against both the close message and Escape. The mode is
    // set back to 0 before the fixture tears down.
    fakes.lesson.mode = 1;
    d->handle(d, FXSEL(FX::SEL_CLOSE, 0), nullptr);
    EXPECT_TRUE(d->shown());
    press();
    EXPECT_TRUE(d->shown()) << "Escape closed it in a lesson";
    fakes.lesson.mode = 0;
}

} // namespace
