// The options window's robot motion list: the names of its entries checked
// before an entry is stored, deleted entries, the slots a long motion fills,
// and a choice in the lists answering the lesson.
#include "robot/options_commands_fixture_test.h"

#include <optional>

namespace {

using namespace kgiTestOptions;

// A named fixture, so these tests report under their own suite.
class OptionsEntries : public OptionsFixture {};

// The rename box is preset with the entry's name after "N:". A forbidden character, an empty name
// or another entry's name opens a warning box, returns 0 and keeps the item. Cancel returns 1 with
// no box.
TEST_F(OptionsEntries, RemoteControlNamesAreCheckedBeforeTheEntryIsStored)
{
    baseFolder("RCN1", {{"remocon/list.txt", "1:walk\n2:bow\n3:\n4:kick\n5:\n"}});
    ASSERT_NE(open(), nullptr);
    fakes.lesson.mode = 1;
    fakes.lesson.waitingForAction = true;
    FX::FXList* list = w().remoconList;
    const std::string violation = text(kgiLangKey::ROBOT_COM_Wr_ViolationCharacter) + "|" +
                                  text(kgiLangKey::ROBOT_COM_Wr_SetDifferentName);
    const std::string sameName =
        text(kgiLangKey::ROBOT_COM_Wr_SameName) + "|" + text(kgiLangKey::ROBOT_COM_Wr_SetDifferentName);
    struct Case {
        std::optional<std::string> entered;  // nullopt: Cancel
        long result;
        std::string box;                     // "" none
        std::string item;                    // entry 3 afterwards
        bool stored;
    };
    std::vector<Case> cases;
    // A name made of a single blank is refused like the forbidden characters.
    for (const char* bad : {"a:b", "a\\b", "a/b", "a*b", "a<b", "a>b", "a b", "a|b", "a?b", " "})
        cases.push_back({std::string(bad), 0, violation, "4:kick", false});
    cases.push_back({std::string(""), 0, violation, "4:kick", false});
    // "walk" is entry 1's name, so the same-name box opens instead of the violation box.
    cases.push_back({std::string("walk"), 0, sameName, "4:kick", false});
    cases.push_back({std::nullopt, 1, "", "4:kick", false});
    // The entry's own name is no clash: it is stored again.
    cases.push_back({std::string("kick"), 1, "", "4:kick", true});
    // Code page 932 characters whose second byte is '\' and '|'.
    cases.push_back({std::string("\x83\x5c\x83\x7c"), 1, "", "4:\xe3\x82\xbd\xe3\x83\x9d", true});
    cases.push_back({std::string("run"), 1, "", "4:run", true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered ? "\"" + *c.entered + "\"" : std::string("cancel"));
        // Earlier stored cases change entry 3, so each round puts "4:kick" back first.
        list->setItemText(3, "4:kick");
        select(list, 3);
        // Clears the boxes, inputs and answers of the previous round, so each check sees only this
        // press.
        services->clear();
        services->texts = {c.entered};
        fakes.session.record.clear();
        fakes.lesson.record.clear();
        EXPECT_EQ(send(kgiOptionsDialog::ID_RENAME_ENTRY), c.result);
        ASSERT_EQ(services->inputs.size(), 1u);
        const kgiInputRequest& asked = services->inputs[0];
        EXPECT_EQ(asked.caption, "Input Name");
        EXPECT_EQ(asked.prompt, "");
        EXPECT_EQ(asked.preset, "kick");
        EXPECT_EQ(asked.owner, d);
        EXPECT_EQ(asked.x, d->getX());
        // The name box is placed 100 pixels below the window's top, at the cursor.
        EXPECT_EQ(asked.y, d->getY() + 100);
        EXPECT_EQ(asked.placement, FX::PLACEMENT_CURSOR);
        EXPECT_EQ(services->boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(str(list->getItemText(3)), c.item);
        // The press moves the lesson on and sets up its name step before
        // the box opens; the answer then moves on or back.
        if (c.stored) {
            EXPECT_EQ(fakes.session.record.calls, std::vector<std::string>{"editRemoconList(3,0," + *c.entered + ")"});
            EXPECT_EQ(fakes.lesson.record.calls, (std::vector<std::string>{"nextStep", "runStep", "nextStep"}));
        } else {
            EXPECT_EQ(fakes.session.record.count("editRemoconList"), 0);
            EXPECT_EQ(fakes.lesson.record.calls, (std::vector<std::string>{"nextStep", "runStep", "stepBack"}));
        }
    }

    // A store that fails (no keys, a file that cannot be written) keeps the
    // item, and the lesson steps back instead of moving on.
    fakes.session.answer = false;
    services->texts = {std::string("jump")};
    fakes.lesson.record.clear();
    fakes.session.record.clear();
    EXPECT_EQ(send(kgiOptionsDialog::ID_RENAME_ENTRY), 1);
    EXPECT_EQ(fakes.session.record.count("editRemoconList"), 1);
    // "4:run" is what the last stored case left, and the failed store does not replace it.
    EXPECT_EQ(str(list->getItemText(3)), "4:run");
    EXPECT_EQ(fakes.lesson.record.calls, (std::vector<std::string>{"nextStep", "runStep", "stepBack"}));
}

// A delete calls editRemoconList with 1 and an empty name. Only a successful call turns the item
// into the empty "4:".
TEST_F(OptionsEntries, DeleteShowsTheEmptyEntryOnlyWhenTheEditWorked)
{
    baseFolder("RCN2", {{"remocon/list.txt", "1:walk\n2:bow\n3:\n4:kick\n"}});
    ASSERT_NE(open(), nullptr);
    FX::FXList* list = w().remoconList;
    select(list, 3);
    fakes.session.answer = false;
    send(kgiOptionsDialog::ID_DELETE_ENTRY);
    EXPECT_EQ(str(list->getItemText(3)), "4:kick");
    fakes.session.answer = true;
    send(kgiOptionsDialog::ID_DELETE_ENTRY);
    EXPECT_EQ(str(list->getItemText(3)), "4:");
    EXPECT_EQ(fakes.session.record.calls, (std::vector<std::string>{"editRemoconList(3,1,)", "editRemoconList(3,1,)"}));

    // An empty list has no current entry: nothing is asked or stored.
    list->clearItems();
    fakes.session.record.clear();
    send(kgiOptionsDialog::ID_DELETE_ENTRY);
    send(kgiOptionsDialog::ID_RENAME_ENTRY);
    EXPECT_TRUE(fakes.session.record.calls.empty());
    EXPECT_TRUE(services->inputs.empty());
}

// The 48 keys make a motion that, as the question shows, fills slots M3 to M5 from the selected
// slot 2. Answering No ends the command before the name box. Answering Yes names the motion and
// requests its download to slot 2.
TEST_F(OptionsEntries, MotionNameAsksAboutTheSlotsALongMotionFills)
{
    baseFolder("MS1", {{"remocon/list.txt", "1:walk\n2:bow\n3:kick\n4:\n5:\n6:\n"}});
    ASSERT_NE(open(), nullptr);
    communicationOn();
    select(w().remoconList, 2);
    for (int k = 0; k < 48; ++k)
        keyAt(k);

    // No: nothing asked further.
    services->answers = {false};
    send(kgiOptionsDialog::ID_MOTION_NAME);
    const std::string question = "warning|" + text(kgiLangKey::ROBOT_COM_Wr_BigData) + "\n M3  M4  M5 ";
    EXPECT_EQ(services->boxes, std::vector<std::string>{question});
    EXPECT_TRUE(services->inputs.empty());

    services->clear();
    services->answers = {true};
    services->texts = {std::string("dance")};
    fakes.session.record.clear();
    send(kgiOptionsDialog::ID_MOTION_NAME);
    EXPECT_EQ(services->boxes, std::vector<std::string>{question});
    ASSERT_EQ(services->inputs.size(), 1u);
    EXPECT_EQ(services->inputs[0].caption, "Input Name");
    EXPECT_EQ(services->inputs[0].prompt, "M3");
    EXPECT_EQ(fakes.session.record.calls, std::vector<std::string>{"setMotionName(dance)"});
    EXPECT_EQ(fakes.session.downloadRequest, 2);

    // The slot rename no message routes: the same box, then the session.
    services->clear();
    services->texts = {std::string("spin")};
    fakes.session.record.clear();
    EXPECT_TRUE(d->renameMotionSlot());
    EXPECT_EQ(services->inputs.at(0).prompt, "M3");
    EXPECT_EQ(fakes.session.record.calls, (std::vector<std::string>{"setMotionName(spin)", "renameSlot(spin,2)"}));
    services->texts = {std::nullopt};
    EXPECT_FALSE(d->renameMotionSlot());
}

// Choosing an item in either list sends its index to the lesson as an answer.
TEST_F(OptionsEntries, ListChoicesAnswerTheLesson)
{
    baseFolder("LC1", {{"sample.txt", "wave\nbow\n"}, {"remocon/list.txt", "1:a\n2:b\n3:c\n"}});
    ASSERT_NE(open(), nullptr);
    // Clears the lesson calls made while the window opened, so only the two choices remain.
    fakes.lesson.record.clear();
    select(w().sampleList, 1);
    send(kgiOptionsDialog::ID_SAMPLE_LIST, w().sampleList);
    select(w().remoconList, 2);
    send(kgiOptionsDialog::ID_REMOCON_LIST, w().remoconList);
    EXPECT_EQ(fakes.lesson.record.calls, (std::vector<std::string>{"checkAnswer(1)", "checkAnswer(2)"}));
}

} // namespace
