// The options window's joint page: a servo value typed into a joint's
// field, the part it moves marked while the field has the focus, and the
// motor names written to their file.
#include "robot/options_commands_fixture_test.h"
#include "kgiKmdData.h"
#include "kgiOptionsData.h"
#include "ksgNode.h"

#include <fxkeys.h>

#include <array>
#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace {

using namespace kgiTestOptions;

class OptionsJoints : public OptionsFixture {};

TEST_F(OptionsJoints, TypedServoValueSetsTheJointWithoutMargin)
{
    // One joint with scale 10 and offset 1000, limits -87..87 degrees (the
    // factory robot's own for it).
    const fs::path dir = baseFolder("JV1", {{"character/model.ini", "0 : RShoulder = 0 :2,-87,87,1 :6,10.0,1000.0;\n"},
                                             {"character/motNames.txt", "00 : Hip\n"}});
    kgiRobotJointTable* table = kgiRobotJointTable::instance();
    ASSERT_TRUE(table->loadModelIni((dir / "JV1.ts").string(), robot));
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(d->getJointCount(), 1);
    ksgNode* shoulder = robot->findNode("RShoulder");
    ASSERT_EQ(d->getRowNode(0), shoulder);
    FX::FXTextField* field = w().valueFields[0];
    // The joint's value as the window shows it, by its rule (which folds
    // values above 360).
    std::string shown;
    ASSERT_TRUE(kgiOptionsData::servoText(50.0f, table->findJoint("RShoulder"), shown));

    const std::string notNumber = "Warning - 161|" + text(kgiLangKey::Wr_Not_Number) + "   Hip:  max=1870  min=130";
    struct Case {
        const char* what;
        const char* typed;  // into the joint's field first; null: nothing
        FX::FXTextField* sender;
        std::vector<std::string> boxes;
    } cases[] = {
        {"1500: 50 degrees", "1500", field, {}},
        // Inside the margin the other joint commands allow: refused here.
        {"1870.5: 87.05 degrees", "1870.5", field,
         {"Warning - 160|" + text(kgiLangKey::Wr_OutOfRange) + "   Hip:  max=1870  min=130"}},
        // No number: told as such, with the limits to keep to.
        {"letters", "abc", field, {notNumber}},
        {"an empty field", "", field, {notNumber}},
        {"a sign alone", "-", field, {notNumber}},
        {"a number with more after it", "1500x", field, {notNumber}},
        // Any other sender changes nothing.
        {"sent by a name field", nullptr, w().nameFields[0], {}},
        {"sent by nothing", nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services->clear();
        if (c.typed)
            field->setText(c.typed);
        const long handled = send(kgiOptionsDialog::ID_JOINT_VALUE, c.sender);
        if (c.sender == field) {
            EXPECT_EQ(handled, 1);
        }
        EXPECT_FLOAT_EQ(table->getJointAngle(shoulder), 50.0f);
        EXPECT_EQ(services->boxes, c.boxes);
        EXPECT_EQ(str(field->getText()), shown) << "the field shows the joint's value";
    }

    // While communication is on, the Robot Communication page's status line
    // says it instead of a box, as it says "Warning - 160".
    communicationOn();
    services->clear();
    field->setText("abc");
    send(kgiOptionsDialog::ID_JOINT_VALUE, field);
    EXPECT_FLOAT_EQ(table->getJointAngle(shoulder), 50.0f);
    EXPECT_TRUE(services->boxes.empty());
    EXPECT_EQ(str(w().status->getText()), "Status: " + text(kgiLangKey::Wr_Not_Number) + "   Hip:  max=1870  min=130");
    EXPECT_EQ(str(field->getText()), shown);
}

// The meshes whose selection colour is on, below a node.
int selectedMeshes(const ksgNode* node)
{
    int n = 0;
    if (const kgiKmdData* data = kgiKmdData::of(node))
        n += data->isSelected() ? 1 : 0;
    for (const ksgNode* c = node->getChild(); c != nullptr; c = c->getSibling())
        n += selectedMeshes(c);
    return n;
}

TEST_F(OptionsJoints, AServoValueEnteredMovesTheJointAndItsPartShowsWhileTheFieldHasTheFocus)
{
    ASSERT_NE(open(), nullptr);
    int row = -1;
    for (int i = 0; i < d->getJointCount(); ++i)
        if (d->getJointName(i) == "RShoulder")
            row = i;
    ASSERT_GE(row, 0);
    w().tabBook->setCurrent(1);
    FX::FXTextField* field = w().valueFields[static_cast<size_t>(row)];
    ASSERT_TRUE(kgiTestRunUntil([&] { return field->shown() && field->getWidth() > 0; }));
    kgiTestFocus(d);

    // The focus into the field: its joint's part is marked.
    field->setFocus();
    ASSERT_TRUE(kgiTestRunUntil([&] { return field->hasFocus(); }));
    EXPECT_GT(selectedMeshes(robot->getRoot()), 0);
    EXPECT_GT(selectedMeshes(robot->findNode("RShoulder")), 0);

    // The field cleared, a servo value typed and entered: the joint moves
    // (offset 100). The keys as the toolkit hands them to the focused field.
    field->setText("");
    field->setCursorPos(0);
    for (const char* key : {"1", "3", "0", "\r"}) {
        FX::FXEvent event{};
        event.code = key[0] == '\r' ? FX::FXuint(KEY_Return) : FX::FXuint(key[0]);
        event.text = key[0] == '\r' ? FX::FXString() : FX::FXString(key);
        field->handle(field, FXSEL(FX::SEL_KEYPRESS, 0), &event);
        field->handle(field, FXSEL(FX::SEL_KEYRELEASE, 0), &event);
    }
    kgiRobotJointTable* table = kgiRobotJointTable::instance();
    ASSERT_TRUE(kgiTestRunUntil([&] { return std::abs(table->getJointAngleByName(robot, "RShoulder") - 30.0f) < 1e-3f; }))
        << table->getJointAngleByName(robot, "RShoulder") << " field " << str(field->getText());
    EXPECT_EQ(str(field->getText()), "130");
    EXPECT_TRUE(services->boxes.empty());

    // The focus leaves: no part stays marked.
    w().sampleList->setFocus();
    ASSERT_TRUE(kgiTestRunUntil([&] { return !field->hasFocus(); }));
    EXPECT_EQ(selectedMeshes(robot->getRoot()), 0);
}

// Keys typed into a joint's field land there as typed, a letter or a lone
// sign too (the README's examples of a text that is no number), through
// the X server as a person's keys do; Return judges the text: one that is
// no number is told and the field shows the joint's value again, a signed
// number is taken.
TEST_F(OptionsJoints, LettersAndSignsTypedLandInTheFieldAndReturnJudgesThem)
{
    ASSERT_NE(open(), nullptr);
    int row = -1;
    for (int i = 0; i < d->getJointCount(); ++i)
        if (d->getJointName(i) == "RShoulder")
            row = i;
    ASSERT_GE(row, 0);
    w().tabBook->setCurrent(1);
    FX::FXTextField* field = w().valueFields[static_cast<size_t>(row)];
    ASSERT_TRUE(kgiTestRunUntil([&] { return field->shown() && field->getWidth() > 0; }));
    kgiTestFocus(d);
    field->setFocus();
    ASSERT_TRUE(kgiTestRunUntil([&] { return field->hasFocus(); }));
    kgiRobotJointTable* table = kgiRobotJointTable::instance();
    const auto type = [](char ch) {
        const std::string name(1, ch);
        if (ch == '+') {
            kgiTestKeyDown("Shift_L");
            kgiTestKey("plus");
            kgiTestKeyUp("Shift_L");
        } else {
            kgiTestKey(ch == '-' ? "minus" : ch == '.' ? "period" : name.c_str());
        }
    };

    const struct {
        const char* typed;
        bool number;
    } cases[] = {
        {"1500x", false}, {"-", false}, {"+", false}, {"abc", false}, {"12-", false}, {"+130", true}, {"1.2e2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        services->clear();
        const float before = table->getJointAngleByName(robot, "RShoulder");
        const std::string shown = str(field->getText());
        field->setText("");
        field->setCursorPos(0);
        for (const char* ch = c.typed; *ch; ++ch)
            type(*ch);
        ASSERT_TRUE(kgiTestRunUntil([&] { return str(field->getText()) == c.typed; }))
            << "the field holds \"" << str(field->getText()) << "\"";
        kgiTestKey("Return");
        if (c.number) {
            EXPECT_TRUE(kgiTestRunUntil([&] { return str(field->getText()) != c.typed; }));
            EXPECT_NE(table->getJointAngleByName(robot, "RShoulder"), before);
            EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
            continue;
        }
        ASSERT_TRUE(kgiTestRunUntil([&] { return !services->boxes.empty(); })) << "nothing was told";
        EXPECT_EQ(services->boxes[0].rfind("Warning - 161|" + text(kgiLangKey::Wr_Not_Number), 0), 0u)
            << services->boxes[0];
        EXPECT_EQ(str(field->getText()), shown);
        EXPECT_EQ(table->getJointAngleByName(robot, "RShoulder"), before);
    }
}

TEST_F(OptionsJoints, MotorNamesAreWrittenWholeOrNotAtAll)
{
    const fs::path dir = baseFolder("MN1", {{"character/model.ini", "0 : RThigh = 0 :2,-90,90,1 :0,1.0,100.0;\n"
                                                                    "1 : RKnee = 0 :2,-90,90,1 :1,1.0,100.0;\n"
                                                                    "2 : LThigh = 0 :2,-90,90,1 :2,1.0,100.0;\n"},
                                             {"character/motNames.txt", "00 : old\n"}});
    ASSERT_TRUE(kgiRobotJointTable::instance()->loadModelIni((dir / "MN1.ts").string(), robot));
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(d->getJointCount(), 3);
    const fs::path file = dir / "character" / "motNames.txt";

    // The folder cannot take the whole file: the old one stays, silently.
    w().nameFields[0]->setText("abcdefgh");
    w().nameFields[1]->setText("");
    w().nameFields[2]->setText("b");
    {
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        small.rlim_cur = 8;
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        send(kgiOptionsDialog::ID_MOTOR_NAME, w().nameFields[0]);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(readFile(file), "00 : old\n");
    EXPECT_TRUE(services->boxes.empty());
    for (const fs::directory_entry& e : fs::directory_iterator(file.parent_path()))
        EXPECT_TRUE(e.path().filename() == "motNames.txt" || e.path().filename() == "model.ini") << e.path();

    w().nameFields[0]->setText("a");
    send(kgiOptionsDialog::ID_MOTOR_NAME, w().nameFields[0]);
    EXPECT_EQ(readFile(file), "00 : a\n01 : \n02 : b\n");
    std::array<std::string, kgiOptionsData::MAX_JOINT_ROWS> names;
    kgiOptionsData::readNameHeads(file.string(), names, true);
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[1], "");
    EXPECT_EQ(names[2], "b");

    // A name the code page cannot hold is refused, and no name is written
    // with a character left out.
    w().nameFields[1]->setText("caf\xc3\xa9");
    w().nameFields[2]->setText("\xe6\x97\xa5");
    send(kgiOptionsDialog::ID_MOTOR_NAME, w().nameFields[1]);
    EXPECT_EQ(readFile(file), "00 : a\n01 : \n02 : b\n");
    EXPECT_EQ(services->boxes, std::vector<std::string>{text(kgiLangKey::ROBOT_COM_Wr_ViolationCharacter) + "|" +
                                                        text(kgiLangKey::Wr_Name_Code_Page)});
    w().nameFields[1]->setText("k");
    send(kgiOptionsDialog::ID_MOTOR_NAME, w().nameFields[1]);
    EXPECT_EQ(readFile(file), "00 : a\n01 : k\n02 : \x93\xfa\n");
}

} // namespace
