// The options and information windows' texts and file readers, without a
// display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "kgiOptionsData.h"

namespace fs = std::filesystem;
using namespace kgiOptionsData;

namespace {

// Builds a zeroed array of INFO_WORDS words and sets only the listed index/value pairs, so each
// case names just the words its row reads.
std::array<std::uint32_t, INFO_WORDS> words(std::initializer_list<std::pair<int, std::uint32_t>> set)
{
    std::array<std::uint32_t, INFO_WORDS> w{};
    for (auto& p : set)
        w[static_cast<std::size_t>(p.first)] = p.second;
    return w;
}

// Puts up to 8 characters of the text into words 8 to 15, one byte per word, and stops at the
// first 0 byte. For "REMO", words 8 to 11 get its letters and words 12 to 15 stay 0.
std::array<std::uint32_t, INFO_WORDS> kind(const char* text)
{
    auto w = words({});
    for (int i = 0; i < 8 && text[i]; ++i)
        w[static_cast<std::size_t>(8 + i)] = static_cast<unsigned char>(text[i]);
    return w;
}

// Gives each test its own folder under the system temp directory, named from the run's random seed
// and the test's name, so tests in one run never share files.
class TempDir {
public:
    TempDir()
    {
        path = fs::temp_directory_path() /
               ("kgi_options_data_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left under the same name by an earlier run that stopped before its
        // destructor ran.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const fs::path p = path / name;
        // Binary mode writes "\r\n" and non-ASCII bytes exactly as given. The unnamed stream
        // closes at the end of the statement, so the file is complete before any reader opens it.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // A path inside the folder that no test writes, for the readers' missing-file cases.
    std::string missing() const { return (path / "absent.txt").string(); }
    fs::path path;
};

} // namespace

// Words 22 and 23 form one number with 23 as the high byte: 18 * 256 + 52 = 4660. Words 16 to 18
// give a date whose year is counted from 2000. Row 6 shows "OTHER FILE" unless words 8 to 15 spell
// exactly "REMOCON ".
TEST(OptionsInfoTexts, RowsFormatTheirWords)
{
    struct Case {
        std::array<std::uint32_t, INFO_WORDS> w;
        int row;
        const char* text;
    } cases[] = {
        {words({{1, 1}, {2, 5}}), 1, "1.5"},
        {words({{6, 10}, {7, 5}}), 5, "A5"},
        {words({{6, 1}, {7, 15}}), 5, "1F"},
        {words({}), 5, "00"},
        {words({{16, 7}, {17, 3}, {18, 9}}), 7, "2007/3/9"},
        {words({{19, 9}, {20, 5}, {21, 0}}), 8, "9:5:0"},
        {words({{22, 52}, {23, 18}}), 9, "4660"},
        {words({{0, 200}}), 0, "200"},
        {kind("REMOCON "), 6, "REMOCON "},
        {kind("REMOCOX "), 6, "OTHER FILE"},
        {kind("REMO"), 6, "OTHER FILE"},   // a 0 word ends the text early
        {kind(""), 6, "OTHER FILE"},
    };
    // The row index is printed with each failure, because several cases check the same row.
    for (const Case& c : cases)
        EXPECT_EQ(infoTexts(c.w.data())[static_cast<std::size_t>(c.row)], c.text) << "row " << c.row;
}

// Every word at 255, and then every word at the largest 32-bit value, still yields texts no longer
// than INFO_TEXT_MAX.
TEST(OptionsInfoTexts, NoTextPassesNineteenCharactersWhateverTheWordsHold)
{
    for (std::uint32_t fill : {255u, 0xFFFFFFFFu}) {
        std::array<std::uint32_t, INFO_WORDS> w;
        w.fill(fill);
        for (const std::string& t : infoTexts(w.data()))
            EXPECT_LE(t.size(), INFO_TEXT_MAX) << fill << ": " << t;
    }
}

// The text is angle * scale + offset, rounded, with 360 subtracted when the result is above 360.
// 150 * 2 + 100 = 400 gives "40". The cases pin the rounding: 359.6 gives "360" and is not folded,
// while -3.7 gives "-3".
TEST(OptionsServoText, ValueRoundedAndFoldedAbove360)
{
    kgiJointRecord plain; // the default record of an unknown joint: scale 1, offset 0
    kgiJointRecord servo;
    servo.scale = 2.0f;
    servo.offset = 100.0f;
    struct Case {
        float angle;
        const kgiJointRecord* record;
        const char* text;
    } cases[] = {
        {400.0f, &plain, "40"}, {359.6f, &plain, "360"}, {360.0f, &plain, "360"},
        {-3.7f, &plain, "-3"},  {10.2f, &servo, "120"},  {150.0f, &servo, "40"},
    };
    for (const Case& c : cases) {
        std::string text = "old";
        // Starting from "old" proves that a true result also replaced the text.
        EXPECT_TRUE(servoText(c.angle, *c.record, text)) << c.angle;
        EXPECT_EQ(text, c.text) << c.angle;
    }
}

// NaN, infinity and plus or minus 3e9 are outside the 32-bit int range. For these the function
// returns false and leaves the caller's text as it was.
TEST(OptionsServoText, ValueWithoutAnIntKeepsTheText)
{
    kgiJointRecord plain;
    for (float angle : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        3e9f, -3e9f}) {
        std::string text = "17";
        EXPECT_FALSE(servoText(angle, plain, text)) << angle;
        EXPECT_EQ(text, "17");
    }
}

// Blanks around the number are trimmed, but blanks inside it and trailing characters make the text
// no number. Hex, "inf", "nan" and an exponent that overflows ("1e999") are refused. Full-width
// digits, signs, points and blanks, and U+2212, are read as their ASCII forms, even when mixed
// with ASCII digits.
TEST(OptionsTypedServoValue, ANumberAsTypedIsReadAndAnythingElseIsNone)
{
    struct Case {
        const char* typed;
        bool number;
        double value;
    } cases[] = {
        {"130", true, 130.0},  {"-4.5", true, -4.5}, {"+.5", true, 0.5},    {"1e2", true, 100.0},
        {" 87 ", true, 87.0},  {"\t12\t", true, 12.0}, {"0", true, 0.0},
        // No number: the field read each of these as 0 before.
        {"abc", false, 0},    {"", false, 0},       {"   ", false, 0},     {"-", false, 0},
        {"+", false, 0},      {".", false, 0},      {"12abc", false, 0},  {"1 2", false, 0},
        {"1,5", false, 0},    {"+-5", false, 0},    {"0x10", false, 0},   {"1e", false, 0},
        {"inf", false, 0},    {"nan", false, 0},    {"1e999", false, 0},
        // As a Japanese input method commits them: full-width digits, signs,
        // point and blanks, and the minus sign, are the plain ones.
        {"１５００", true, 1500.0}, {"－４．５", true, -4.5}, {"＋１２", true, 12.0},
        {"\u3000８７\u3000", true, 87.0}, {"\u2212" "3", true, -3.0}, {"１5０0", true, 1500.0},
        {"１５００ｘ", false, 0}, {"－", false, 0}, {"\u3000", false, 0}, {"ー５", false, 0},
        // A cut sequence, and a character of that block that is no ASCII form.
        {"1\xEF\xBC", false, 0}, {"\xEF\xBC\x80" "1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        // -7 is a value no case expects, so an accepted text must overwrite it and a refused text
        // must leave it.
        double value = -7.0;
        EXPECT_EQ(typedServoValue(c.typed, value), c.number);
        EXPECT_EQ(value, c.number ? c.value : -7.0) << "a refused text leaves the value";
    }
}

// Lines end at "\n", and a trailing "\r" is dropped. The one-character lines "a" and "e" give no
// name. The 300-character line is split into 255 and 45 characters. Code page 932 bytes come back
// as UTF-8, and a last line without "\n" is kept.
TEST(OptionsFiles, SampleNames)
{
    TempDir dir;
    const std::string longLine(300, 'x');
    const std::string path = dir.write("sample.txt", "ab\n"
                                                     "a\n"
                                                     "cd\r\n"
                                                     "e\r\n" +
                                                         longLine + "\n" + "\x95\xe0\x82\xad\n" + "end");
    const std::vector<std::string> want = {"ab", "cd", std::string(255, 'x'), std::string(45, 'x'),
                                           "\xe6\xad\xa9\xe3\x81\x8f", "end"};
    EXPECT_EQ(readSampleNames(path), want);
    // A missing file gives an empty list, not an error.
    EXPECT_TRUE(readSampleNames(dir.missing()).empty());
}

// The number before " : " picks the row, and the name runs from after the colon to the first
// blank. That is why "NECK=0" stays whole and "Left arm" becomes "Left". Row 255 lies past the
// rows and is dropped, while 254 is stored. Empty names and lines without the pattern are neither
// stored nor counted, so the count is 3. With true, the names are converted from code page 932 to
// UTF-8.
TEST(OptionsFiles, NameHeads)
{
    TempDir dir;
    std::array<std::string, MAX_JOINT_ROWS> names;
    const std::string model = dir.write("model.ini", "0 : HEAD = 1 0 -90 90\r\n"
                                                     "1 : NECK=0\n"
                                                     "255 : TOOFAR = 0\n"
                                                     "254 : LAST = 0\n"
                                                     "2 : \n"
                                                     "3 :\n"
                                                     "junk line\n");
    EXPECT_EQ(readNameHeads(model, names, false), 3);
    EXPECT_EQ(names[0], "HEAD");
    EXPECT_EQ(names[1], "NECK=0");
    EXPECT_EQ(names[254], "LAST");
    EXPECT_TRUE(names[2].empty());

    std::array<std::string, MAX_JOINT_ROWS> motors;
    const std::string mot = dir.write("motNames.txt", "00 : Head\n01 : Left arm\n02 : \x98\x72\n");
    EXPECT_EQ(readNameHeads(mot, motors, true), 3);
    EXPECT_EQ(motors[0], "Head");
    EXPECT_EQ(motors[1], "Left"); // a name ends at a blank
    EXPECT_EQ(motors[2], "\xe8\x85\x95");

    std::array<std::string, MAX_JOINT_ROWS> none;
    EXPECT_EQ(readNameHeads(dir.missing(), none, false), 0);
}

// The 300 lines reuse row numbers 0 to 254, so later lines land on rows already filled. The count
// still stops at MAX_JOINT_ROWS instead of reaching 300.
TEST(OptionsFiles, NameHeadsNeverCountPastTheRows)
{
    TempDir dir;
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += std::to_string(i % 255) + " : J" + std::to_string(i) + " = 0\n";
    std::array<std::string, MAX_JOINT_ROWS> names;
    EXPECT_EQ(readNameHeads(dir.write("model.ini", text), names, false), MAX_JOINT_ROWS);
}

// Only lines with a colon are kept, "\r" removed, so the empty line and "3" are skipped. A missing
// file gives the 32 placeholders "1:" to "32:" instead.
TEST(OptionsFiles, RemoconItemsOrPlaceholders)
{
    TempDir dir;
    const std::vector<std::string> want = {"1:walk", "2:", "10:turn"};
    EXPECT_EQ(readRemoconItems(dir.write("list.txt", "1:walk\r\n2:\n\n3\n10:turn")), want);

    const std::vector<std::string> placeholders = readRemoconItems(dir.missing());
    ASSERT_EQ(placeholders.size(), 32u);
    EXPECT_EQ(placeholders.front(), "1:");
    EXPECT_EQ(placeholders.back(), "32:");
}
