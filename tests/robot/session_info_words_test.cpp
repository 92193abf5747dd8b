// The robot's information counts as read only when every word of it came
// cleanly from the board, also when the byte that puts a word in doubt
// comes once the read has moved past that word: after the link has looked
// for noise behind the value and taken it, before the link writes again.
// Nothing reads such a word again (the information chain is not asked for
// again once it has been taken whole; the table's last value is followed by
// nothing but the sequence's end), so the read ends told as failed and
// shows none of its words. The board answered every byte and stands at the
// end of its command: communication stays on, no box, no restart record,
// and the next read gives the board's words.
//
// The timing is the test's: the session's clock steps the link once an
// update, and the stray byte goes out between the two updates the row
// names, once the link has reached the state before them.
#include "robot/session_fixture_test.h"

#include "kgiRobotGuard.h"
#include "platform/serial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kgiTestSession::SessionOnBoard;

enum class Read { AT_SWITCH_ON, ROBOT_INFORMATION };
enum class Word { CHAINS_LAST_VALUE, TABLES_LAST_VALUE };

struct Row {
    const char* name;
    Read read;
    Word word;
};

const Row ROWS[] = {
    {"SwitchOn_ChainsLastValue", Read::AT_SWITCH_ON, Word::CHAINS_LAST_VALUE},
    {"SwitchOn_TablesLastValue", Read::AT_SWITCH_ON, Word::TABLES_LAST_VALUE},
    {"RobotInformation_ChainsLastValue", Read::ROBOT_INFORMATION, Word::CHAINS_LAST_VALUE},
    {"RobotInformation_TablesLastValue", Read::ROBOT_INFORMATION, Word::TABLES_LAST_VALUE},
};

const uint8_t STRAY = 0x3C;
// The link's query of the last byte of the image's name (F2 0F 00), the
// information read's last word.
const uint8_t LAST_TABLE_QUERY = 79;

class SessionInfoWordInDoubt : public SessionOnBoard, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        readInfoFirst = GetParam().read == Read::ROBOT_INFORMATION;
        SessionOnBoard::SetUp();
    }

    // The link has taken the word's value and looked for noise behind it;
    // its next step moves past the word.
    bool wordTaken()
    {
        kgiRobotLink& l = link();
        if (l.inFlight[CH]) return false;
        if (GetParam().word == Word::CHAINS_LAST_VALUE)
            return l.infoRead[CH] == 22;  // the chain answered whole, not yet taken over
        return l.infoRead[CH] == 23 && l.answerOpen[CH] && l.answerCommand[CH] == LAST_TABLE_QUERY;
    }
};

TEST_P(SessionInfoWordInDoubt, TheReadEndsToldAsFailedShowingNothingAndTheNextReadGivesTheBoardsWords)
{
    const Row& row = GetParam();
    std::vector<uint32_t> boardWords(24, 0);
    for (int i = 0; i < 6; ++i) boardWords[size_t(i)] = board.info[i];
    boardWords[6] = kgiSimBoard::tableValue(0xF2);
    boardWords[7] = kgiSimBoard::tableValue(0xF3);
    if (row.read == Read::ROBOT_INFORMATION) {
        ASSERT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
        services.captions.clear();
        services.texts.clear();
        session->requestRobotInfo();
    }
    ASSERT_TRUE(updateUntil([this] { return wordTaken(); })) << "the read never reached the word";
    // Taken cleanly: without the stray byte the read would end complete.
    if (row.word == Word::CHAINS_LAST_VALUE)
        ASSERT_EQ(link().chainKnown[CH], (1u << kgiRobotLink::CHAIN_VALUES) - 1);
    else
        ASSERT_NE(link().infoWordsRead[CH] & (1u << 23), 0u);
    const int port = link().portHandle[CH];
    board.sendStray(STRAY);
    ASSERT_TRUE(kgiTestWaitUntil([&] { return platform::serialBytesWaiting(port) >= 1; }, [] {}))
        << "the stray byte at the link's end before its next step";
    ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
    if (row.read == Read::ROBOT_INFORMATION) {
        ASSERT_TRUE(updateUntil([this] { return session->robotInfoState() != kgiRobotSession::INFO_READING; }));
    }

    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Info_NotRead ROBOT_COM_Line_Disturbed");
    EXPECT_EQ(session->robotInfo(), nullptr) << "no word of the read is shown";
    EXPECT_TRUE(services.captions.empty()) << ::testing::PrintToString(services.texts);
    EXPECT_FALSE(session->isLinkFailed());
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());

    // Robot Information on the quiet line: the board's words.
    const uint32_t* record = readInfo();
    ASSERT_NE(record, nullptr) << session->statusText();
    EXPECT_EQ(std::vector<uint32_t>(record, record + 24), boardWords);
    EXPECT_TRUE(services.captions.empty()) << ::testing::PrintToString(services.texts);
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
}

INSTANTIATE_TEST_SUITE_P(StrayOnceTaken, SessionInfoWordInDoubt, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
