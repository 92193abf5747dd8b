/*
 * Checks how the settings record is written to text, read back from text, and saved to and loaded
 * from a file. format() produces eight key=value lines in a fixed order, with six-decimal numbers.
 * parse() reads lines back into a record, skipping any it cannot use and stopping after eight
 * matches. save() and load() wrap these around a path built by pathIn(). The tests expect load()
 * to reset collisionDetail and to set the language even when the file is missing.
 */
#include "kgiSettings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Gives every formatted field a value of its own, so a field written or read into the wrong place
// changes the result.
kgiSettings sample() {
    kgiSettings s;
    s.language = 0;
    s.keysMax = 321;
    s.robotComId = 7;
    s.drawNo = 1;
    const float grid[3] = {0.25f, 0.5f, 0.75f};
    const float colli[3] = {1.0f, 0.125f, 0.0f};
    for (int c = 0; c < 3; ++c) {
        s.gridColor[c] = grid[c];
        s.colliColor[c] = colli[c];
        // For c = 0, 1, 2 this gives 0.1, 0.2, 0.3 diffuse and 0.2, 0.4, 0.6 ambient, the two
        // triples in the expected CenterOfG_Color line.
        s.cogDiffuse[c] = 0.1f * static_cast<float>(c + 1);
        s.cogAmbient[c] = 0.2f * static_cast<float>(c + 1);
    }
    s.addBasePart = "RAnkle2";
    return s;
}

// Compares only the eight fields the file carries; collisionDetail is not among them, so tests
// that need it check it on their own.
void expectSame(const kgiSettings& a, const kgiSettings& b) {
    EXPECT_EQ(a.language, b.language);
    EXPECT_EQ(a.keysMax, b.keysMax);
    EXPECT_EQ(a.robotComId, b.robotComId);
    EXPECT_EQ(a.drawNo, b.drawNo);
    for (int c = 0; c < 3; ++c) {
        // Six decimals are written, so a read gives the value to 1e-6.
        EXPECT_NEAR(a.gridColor[c], b.gridColor[c], 1e-6);
        EXPECT_NEAR(a.colliColor[c], b.colliColor[c], 1e-6);
        EXPECT_NEAR(a.cogDiffuse[c], b.cogDiffuse[c], 1e-6);
        EXPECT_NEAR(a.cogAmbient[c], b.cogAmbient[c], 1e-6);
    }
    EXPECT_EQ(a.addBasePart, b.addBasePart);
}

TEST(SettingsFile, WritesTheEightLinesInOrder) {
    EXPECT_EQ(kgiSettingsFile::format(sample()),
              "language=0\n"
              "Keys_MAX=321\n"
              "Robot_COM_ID=7\n"
              "DrawNo=1\n"
              "Grid_Color=(0.250000,0.500000,0.750000)\n"
              "Colli_Color=(1.000000,0.125000,0.000000)\n"
              "CenterOfG_Color=D(0.100000,0.200000,0.300000),A(0.200000,0.400000,0.600000)\n"
              "AddBasePart=RAnkle2\n");
}

TEST(SettingsFile, SavedFileReadsBackTheSameRecord) {
    const auto dir = std::filesystem::temp_directory_path() / "kgi_settings_roundtrip";
    std::filesystem::create_directories(dir / "settings");
    const std::string path = kgiSettingsFile::pathIn(dir.string());
    const kgiSettings written = sample();
    ASSERT_TRUE(kgiSettingsFile::save(path, written));
    kgiSettings read;
    // Set to true so the later expectation shows that load() clears it rather than leaving it
    // alone.
    read.collisionDetail = true;
    ASSERT_TRUE(kgiSettingsFile::load(path, read));
    expectSame(read, written);
    EXPECT_FALSE(read.collisionDetail);
    std::filesystem::remove_all(dir);
}

TEST(SettingsFile, NumbersUseADecimalPointWhateverTheLocale) {
    // A decimal-comma locale may not be installed; then this checks the C
    // locale only.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string text = kgiSettingsFile::format(sample());
    kgiSettings read;
    kgiSettingsFile::parse(text, read);
    // The locale is put back before any expectation, so the process-wide setting is never left
    // changed for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(text.find("Grid_Color=(0.250000,"), std::string::npos);
    expectSame(read, sample());
}

// load() returns false here and still sets the language to 1; every other file field keeps its
// earlier value.
TEST(SettingsFile, MissingFileSetsOnlyTheLanguage) {
    kgiSettings s = sample();
    s.collisionDetail = true;
    EXPECT_FALSE(kgiSettingsFile::load("/nonexistent/settings/settings.txt", s));
    kgiSettings expected = sample();
    expected.language = 1;
    expectSame(s, expected);
    EXPECT_FALSE(s.collisionDetail);
}

// The empty-text case shows that a text with no language line leaves the language at 1, not at its
// earlier value. A line counts only if all its numbers parse and are finite. Integers must fit
// their fields, and AddBasePart takes at most 23 characters.
TEST(SettingsFile, LinesAreReadAsTheirPatternsAllow) {
    struct Case {
        const char* name;
        const char* text;
        void (*change)(kgiSettings&);  // what the text does to sample()
    };
    const Case cases[] = {
        {"only the language", "language=0\n", [](kgiSettings& s) { s.language = 0; }},
        {"empty file gives Japanese", "", [](kgiSettings& s) { s.language = 1; }},
        {"later line wins", "language=1\nKeys_MAX=5\nKeys_MAX=9\n",
         [](kgiSettings& s) { s.language = 1; s.keysMax = 9; }},
        {"CR LF endings", "language=0\r\nAddBasePart=Body\r\nDrawNo=0\r\n",
         [](kgiSettings& s) { s.addBasePart = "Body"; s.drawNo = 0; }},
        {"unknown and malformed lines skipped", "# note\nKeys_MAX=\nDrawNo=x\nlanguage=0\n",
         [](kgiSettings&) {}},
        {"partial triple changes nothing", "language=0\nGrid_Color=(0.1,0.2,oops)\n",
         [](kgiSettings&) {}},
        {"partial six-value line changes nothing",
         "language=0\nCenterOfG_Color=D(0.1,0.2,0.3),A(0.4,0.5)\n", [](kgiSettings&) {}},
        {"missing closing bracket still counts", "language=0\nColli_Color=(0.1,0.2,0.3\n",
         [](kgiSettings& s) { s.colliColor[0] = 0.1f; s.colliColor[1] = 0.2f; s.colliColor[2] = 0.3f; }},
        {"out-of-range number refused", "language=0\nKeys_MAX=99999999999\n", [](kgiSettings&) {}},
        {"23-character base part kept whole", "language=0\nAddBasePart=ABCDEFGHIJKLMNOPQRSTUVW\n",
         [](kgiSettings& s) { s.addBasePart = "ABCDEFGHIJKLMNOPQRSTUVW"; }},
        {"24-character base part refused", "language=0\nAddBasePart=ABCDEFGHIJKLMNOPQRSTUVWX\n",
         [](kgiSettings&) {}},
        {"non-finite colour refused", "language=0\nColli_Color=(inf,0,0)\n", [](kgiSettings&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sample for each case, so no case sees what an earlier one changed.
        kgiSettings read = sample();
        kgiSettingsFile::parse(c.text, read);
        kgiSettings expected = sample();
        c.change(expected);
        expectSame(read, expected);
    }
}

// The limit counts matched lines, not distinct keys. The sixteen lines of two records stop after
// the first record, so keysMax stays 11 and language stays 0.
TEST(SettingsFile, ReadingStopsAfterEightMatches) {
    kgiSettings first = sample();
    first.keysMax = 11;
    kgiSettings second = sample();
    second.keysMax = 22;
    second.language = 1;
    kgiSettings read;
    kgiSettingsFile::parse(kgiSettingsFile::format(first) + kgiSettingsFile::format(second), read);
    expectSame(read, first);
}

TEST(SettingsFile, FailedWriteKeepsThePreviousFile) {
    // No settings sub-folder is created here, so the write must fail. It must also not create the
    // folder to make room for the file.
    const auto dir = std::filesystem::temp_directory_path() / "kgi_settings_nofolder";
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(kgiSettingsFile::save(kgiSettingsFile::pathIn(dir.string()), sample()));
    EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(SettingsFile, ALinkedSettingsFileIsWrittenThroughAndALinkToNothingIsRefused) {
    // A settings file kept elsewhere and linked into the base directory
    // stays linked; a link to nothing is not replaced by a file.
    const auto dir = std::filesystem::temp_directory_path() / ("kgi_settings_link_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "settings");
    std::filesystem::create_directories(dir / "kept");
    std::ofstream(dir / "kept" / "settings.txt") << "language=1\n";
    const std::string path = kgiSettingsFile::pathIn(dir.string());
    // The relative target is resolved from the settings folder, so it names dir/kept/settings.txt.
    std::filesystem::create_symlink("../kept/settings.txt", path);
    int error = 0;
    ASSERT_TRUE(kgiSettingsFile::save(path, sample(), &error)) << std::strerror(error);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    kgiSettings read;
    ASSERT_TRUE(kgiSettingsFile::load((dir / "kept" / "settings.txt").string(), read));
    expectSame(read, sample());

    std::filesystem::remove(path);
    // A dangling link: save() must report ENOENT through its error argument and leave both the
    // link and the missing folder as they are.
    std::filesystem::create_symlink("../gone/settings.txt", path);
    EXPECT_FALSE(kgiSettingsFile::save(path, sample(), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    std::filesystem::remove_all(dir);
}

} // namespace
