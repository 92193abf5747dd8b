// The options window's samples: Read replaces the keys (asking first when
// edits have not been saved), Append and Add put a sample after the keys
// with the base part in place, and a read that fails leaves everything as
// it was.
#include "robot/options_commands_fixture_test.h"

#include "kgiKeyUndo.h"
#include "kgiSettings.h"
#include "ksgNode.h"
#include "ksgTransform.h"

#include "core/pose_robot_fixture_test.h"

namespace {

using namespace kgiTestOptions;
using kgiTestRobot::maxDiff;

// Sample motions of the factory robot written as the program saves a
// motion, into a base folder of their own with a copy of the factory
// robot's character folder.
class OptionsSamples : public OptionsFixture {
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        if (robot == nullptr)
            return;
        const fs::path factory = fs::path(kgiTestBaseDir()) / "DORUZAVO_1base";
        dir = baseFolder("SPL1", {{"sample.txt", "nod\nmissing\nlong\n"}});
        fs::copy(factory / "character", dir / "character", fs::copy_options::recursive);
        // nod: three keys, the shoulder up and down again.
        writeSample("nod", {{0, 0.0f}, {8, 30.0f}, {16, 0.0f}});
        writeSample("long", {{0, 0.0f}, {4, 10.0f}, {8, 20.0f}, {12, 0.0f}});
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        robot = kgiWorld::instance()->getCurrentCharacter();
        app->setModelFolders("SPL1");
        ASSERT_NE(open(), nullptr);
        ASSERT_EQ(w().sampleList->getNumItems(), 3);
    }

    void writeSample(const std::string& name, const std::vector<std::pair<int, float>> keys)
    {
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        robot = kgiWorld::instance()->getCurrentCharacter();
        for (const auto& k : keys) {
            kgiWorld::instance()->setCurrentTime(static_cast<float>(k.first));
            ASSERT_TRUE(kgiRobotJointTable::instance()->setJointAngleByName(robot, "RShoulder", k.second));
            ASSERT_TRUE(robot->addKey(k.first));
        }
        // The save makes a project folder; a sample's files stand in the
        // base folder itself, beside the character folder they name.
        ASSERT_TRUE(robot->saveMotion((dir / (name + ".ts")).string()));
        const fs::path project = dir / (name + ".prj");
        fs::create_directories(dir / "motion");
        fs::rename(project / (name + ".ts"), dir / (name + ".ts"));
        fs::rename(project / "motion" / (name + ".kmm"), dir / "motion" / (name + ".kmm"));
        fs::remove_all(project);
    }
    float shoulderAt(float t)
    {
        kgiWorld::instance()->setCurrentTime(t);
        return kgiRobotJointTable::instance()->getJointAngleByName(robot, "RShoulder");
    }
    kmlMatrix4 bodyAt(float t)
    {
        kgiWorld::instance()->setCurrentTime(t);
        return robot->findNode("Body")->getWorld();
    }

    fs::path dir;
};

TEST_F(OptionsSamples, ReadReplacesTheKeysAndUndoBringsThemBack)
{
    for (int f : {0, 10, 40})
        keyAt(f);
    kgiWorld::instance()->setCurrentTime(25.0f);
    fakes.lesson.mode = 1;
    fakes.lesson.waitingForAction = true;
    select(w().sampleList, 0);
    fakes.mainWindow.record.clear();

    EXPECT_EQ(send(kgiOptionsDialog::ID_SAMPLE_READ), 1);
    EXPECT_EQ(robot->getKeyTimes(), (std::vector<float>{0, 8, 16}));
    EXPECT_EQ(kgiWorld::instance()->getCurrentTime(), 0.0f);
    EXPECT_EQ(kgiWorld::instance()->getAppendFrame(), 17);
    EXPECT_NEAR(shoulderAt(8.0f), 30.0f, 1e-3);
    EXPECT_EQ(fakes.lesson.record.count("nextStep"), 1);
    EXPECT_EQ(fakes.mainWindow.record.count("refreshTimeline"), 1);
    EXPECT_TRUE(services->boxes.empty());

    // The removal comes before the import's own entries: undoing them all
    // gives the old keys back.
    while (robot->undoKeys()) {
    }
    EXPECT_EQ(robot->getKeyTimes(), (std::vector<float>{0, 10, 40}));
}

TEST_F(OptionsSamples, ReadAsksBeforeEditsNotSavedGoAndNoKeepsEverything)
{
    const std::string question = text(kgiLangKey::Spl_Read) + "|" + text(kgiLangKey::Me_NewCheck);
    struct Row {
        const char* what;
        bool communication;
        bool yes;
    } rows[] = {
        {"no, communication off", false, false},
        {"no, communication on", true, false},
        {"yes, communication on", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        robot = kgiWorld::instance()->getCurrentCharacter();
        app->setModelFolders("SPL1");
        if (r.communication)
            communicationOn();
        // Keys as Space makes them (with their undo entries) and a pose
        // turned as the 3D view turns one: edits not saved.
        kgiWorld* world = kgiWorld::instance();
        for (int f : {0, 10}) {
            world->setCurrentTime(static_cast<float>(f));
            auto* entry = new kgiAddKeyUndo(robot, static_cast<float>(f));
            ASSERT_TRUE(robot->addKey(f));
            robot->addKeyUndo(entry);
        }
        world->setCurrentTime(5.0f);
        robot->addPoseUndo();
        ASSERT_TRUE(kgiRobotJointTable::instance()->setJointAngleByName(robot, "RShoulder", 45.0f));
        ASSERT_TRUE(robot->hasUnsavedEdits());
        const HistoryMark before = mark(*robot);
        const float shoulder = kgiRobotJointTable::instance()->getJointAngleByName(robot, "RShoulder");
        services->clear();
        services->answers = {r.yes};
        select(w().sampleList, 0);

        send(kgiOptionsDialog::ID_SAMPLE_READ);
        EXPECT_EQ(services->boxes, std::vector<std::string>{question});
        if (r.yes) {
            EXPECT_EQ(robot->getKeyTimes(), (std::vector<float>{0, 8, 16}));
            // The sample counts as loaded: a second read asks nothing.
            services->clear();
            send(kgiOptionsDialog::ID_SAMPLE_READ);
            EXPECT_TRUE(services->boxes.empty());
        } else {
            EXPECT_EQ(robot->getKeyTimes(), (std::vector<float>{0, 10}));
            EXPECT_TRUE(mark(*robot) == before) << "the key history as it was";
            EXPECT_EQ(world->getCurrentTime(), 5.0f);
            EXPECT_EQ(kgiRobotJointTable::instance()->getJointAngleByName(robot, "RShoulder"), shoulder)
                << "the pose as it was";
            EXPECT_TRUE(robot->undoPose()) << "the pose history as it was";
        }
        app->setRobotCommunication(false);
    }
}

TEST_F(OptionsSamples, AppendAsksNothing)
{
    kgiWorld::instance()->setCurrentTime(0.0f);
    auto* entry = new kgiAddKeyUndo(robot, 0.0f);
    ASSERT_TRUE(robot->addKey(0));
    robot->addKeyUndo(entry);
    ASSERT_TRUE(robot->hasUnsavedEdits());
    select(w().sampleList, 0);
    d->refreshAll();
    send(kgiOptionsDialog::ID_SAMPLE_ADD);
    EXPECT_TRUE(services->boxes.empty());
    EXPECT_EQ(robot->getKeyTimes(), (std::vector<float>{0, 1, 9, 17})) << "the sample after the lone key at 0";
}

TEST_F(OptionsSamples, AFailedReadLeavesKeysAndHistoryAsTheyWere)
{
    for (int f : {0, 10, 40})
        keyAt(f);
    const HistoryMark before = mark(*robot);
    // A sample over the key limit: which sample, its keys, the limit and
    // the file it is set in, then what to do; in a lesson, that the step
    // waits. The texts' marks show what fills them.
    struct MarkedTexts : kgiAnsweringServices {
        using kgiAnsweringServices::kgiAnsweringServices;
        std::string text(const char* key) const override
        {
            const std::string k = key;
            if (k == kgiLangKey::Wr_Sample_Keys_Max) return "sample %1: %2 keys, limit %3";
            if (k == kgiLangKey::Wr_Sample_Keys_Raise) return "raise to %1 in";
            return kgiAnsweringServices::text(key);
        }
    } marked(*app);
    kgiCharacterServices::install(&marked);
    const std::string overLimit = "Warning - 153|sample long: 4 keys, limit 3\nraise to 4 in\n" +
                                  kgiSettingsFile::pathIn(app->getBaseDir());
    struct Case {
        int item;
        int keysMax;
        int lessonMode;
        std::string box;
    } cases[] = {
        {1, 150, 0, "Error - 061|" + text(kgiLangKey::Er_TS_fail)},
        {2, 3, 0, overLimit},
        {2, 3, 1, overLimit + "\n" + text(kgiLangKey::Wr_Sample_Keys_Lesson)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        app->getSettings().keysMax = c.keysMax;
        fakes.lesson.mode = c.lessonMode;
        fakes.lesson.waitingForAction = c.lessonMode != 0;
        fakes.lesson.record.clear();
        marked.clear();
        select(w().sampleList, c.item);
        send(kgiOptionsDialog::ID_SAMPLE_READ);
        EXPECT_EQ(marked.boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(robot->getKeyTimes(), (std::vector<float>{0, 10, 40}));
        EXPECT_TRUE(mark(*robot) == before);
        EXPECT_EQ(fakes.lesson.record.count("nextStep"), 0) << "the step waits for the sample";
    }
    kgiCharacterServices::install(services.get());
    fakes.lesson.mode = 0;
    fakes.lesson.waitingForAction = false;
}

TEST_F(OptionsSamples, AddAppendsAfterTheLastKeyWithTheBasePartInPlace)
{
    // Keys at 0 and 30, the robot moved sideways at 30.
    keyAt(0);
    kgiWorld* world = kgiWorld::instance();
    world->setCurrentTime(30.0f);
    ksgTransform* root = kgiRobotJointTable::instance()->getNode(0)->asTransform();
    ASSERT_NE(root, nullptr);
    kmlMatrix4 moved = root->getLocal();
    const kmlVec4 at = moved.getColumn(3);
    moved.setTranslation(kmlVec3(at.get(0) + 40.0f, at.get(1), at.get(2) - 25.0f));
    root->setLocal(moved);
    root->update(0.0f, false, true);
    keyAt(30);
    const kmlMatrix4 bodyAt30 = bodyAt(30.0f);
    d->refreshAll();
    ASSERT_EQ(world->getAppendFrame(), 31);
    select(w().sampleList, 0);

    EXPECT_EQ(send(kgiOptionsDialog::ID_SAMPLE_ADD), 1);
    EXPECT_EQ(robot->getKeyTimes(), (std::vector<float>{0, 30, 31, 39, 47}));
    // The range the base part was aligned over (the stand-in main window's
    // time-line refresh leaves it; the program's sets every key).
    EXPECT_EQ(world->getStartFrame(), 31.0f);
    EXPECT_EQ(world->getEndFrame(), 47.0f);
    EXPECT_EQ(world->getCurrentTime(), 31.0f);
    EXPECT_EQ(world->getAppendFrame(), 48);
    EXPECT_LT(maxDiff(bodyAt(31.0f), bodyAt30), 1e-3f);
    EXPECT_NEAR(shoulderAt(39.0f), 30.0f, 1e-3);
    EXPECT_TRUE(services->boxes.empty());

    // A missing sample adds nothing.
    select(w().sampleList, 1);
    send(kgiOptionsDialog::ID_SAMPLE_ADD);
    EXPECT_EQ(robot->getKeyTimes(), (std::vector<float>{0, 30, 31, 39, 47}));
    EXPECT_EQ(world->getStartFrame(), 31.0f);
}

} // namespace
