// The file dialogs' own rules over a scripted chooser: a save dialog's
// default extension and its question before replacing a file, cancel, and
// the folder kept from a chosen path.
#include "support/kgiTestTemp.h"
#include "kgiCharacterServices.h"
#include "kgiFileDialog.h"

#include "support/app/kgiScriptedDialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records every message and question as "caption|text", so a test can compare the whole text of a
// box, and answers questions from a queue.
class AnsweringServices : public kgiCharacterServices {
public:
    // Replies to askYesNo, taken from the front; once the queue is empty every further question is
    // answered no.
    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> messages;

    void showMessage(const std::string& caption, const std::string& text) override
    {
        messages.push_back(caption + "|" + text);
    }

    bool askYesNo(const std::string& caption, const std::string& text) override
    {
        // The question is recorded before the answer is chosen, so it counts even when the queue
        // has run dry.
        questions.push_back(caption + "|" + text);
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Each test gets a fresh folder named with kgiTestOwnerPid() and installs its own scripted chooser
// and services as the process-wide ones.
class FileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kgi_file_dialog_" + std::to_string(kgiTestOwnerPid()));
        // A folder left over from an earlier run is removed first, so no file from it can seem to
        // exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
        kgiFileDialogs::install(&dialogs);
        kgiCharacterServices::install(&services);
    }
    void TearDown() override
    {
        // Both installs are undone, so later tests cannot reach this fixture's members once they
        // are destroyed.
        kgiFileDialogs::install(nullptr);
        kgiCharacterServices::install(nullptr);
        // The error_code overload keeps a failed removal from throwing during TearDown.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Open and save requests differ only in the save flag and the title; the extension is given
    // without its dot.
    static kgiFileDialogRequest request(bool save)
    {
        kgiFileDialogRequest s;
        s.save = save;
        s.title = save ? "Save Zodarovu motion..." : "Load Zodarovu motion...";
        s.filter = "Zodarovu Motion (*.mdm)";
        s.extension = "mdm";
        s.folder = "/start";
        return s;
    }

    fs::path dir;
    kgiScriptedDialogs dialogs;
    AnsweringServices services;
};

TEST_F(FileDialog, CancelLeavesThePathAlone)
{
    // With no answer queued, the scripted chooser ends both runs without a choice, and the path
    // keeps its old value.
    for (bool save : {false, true}) {
        std::string path = "kept";
        EXPECT_FALSE(kgiFileDialogs::run(request(save), path));
        EXPECT_EQ(path, "kept");
    }
    // One showing per run, and each was shown with the request's own folder and title.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].folder, "/start");
    EXPECT_EQ(dialogs.shown[1].title, "Save Zodarovu motion...");
    EXPECT_TRUE(services.questions.empty());
}

// The extension is added only when the last name has no dot: "/a.b/walk" shows that a dot in a
// folder name does not count, and walk.txt stays as chosen.
TEST_F(FileDialog, SaveAddsTheExtensionOnlyToANameWithout)
{
    // Any length, any bytes: paths are used as the file system gives them.
    const std::string longName = (dir / std::string(300, 'w')).string();
    const std::string utf8 = (dir / "歩く").string();
    struct Case {
        std::string chosen;
        std::string expected;
    } cases[] = {
        {(dir / "walk").string(), (dir / "walk.mdm").string()},
        {(dir / "walk.mdm").string(), (dir / "walk.mdm").string()},
        {(dir / "walk.txt").string(), (dir / "walk.txt").string()},
        {"/a.b/walk", "/a.b/walk.mdm"},
        {longName, longName + ".mdm"},
        {utf8, utf8 + ".mdm"},
    };
    for (const Case& c : cases) {
        // One answer per run, so each run shows the chooser once.
        dialogs.answers = {c.chosen};
        std::string path;
        ASSERT_TRUE(kgiFileDialogs::run(request(true), path)) << c.chosen;
        EXPECT_EQ(path, c.expected);
    }
    EXPECT_TRUE(services.questions.empty()) << "no file existed";

    // An open dialog hands over the file chosen.
    std::ofstream(dir / "walk") << "plain\n";
    dialogs.answers = {(dir / "walk").string()};
    std::string path;
    ASSERT_TRUE(kgiFileDialogs::run(request(false), path));
    EXPECT_EQ(path, (dir / "walk").string());
}

TEST_F(FileDialog, OpenTakesANameWithoutItsExtensionAndSaysSoWhenNeitherFileExists)
{
    const std::string bare = (dir / "clip").string();
    // Runs an open request with one queued answer, which must succeed, and returns the path it
    // chose.
    const auto chosen = [&](const std::string& answer) {
        dialogs.answers = {answer};
        std::string path;
        EXPECT_TRUE(kgiFileDialogs::run(request(false), path));
        return path;
    };
    std::ofstream(dir / "clip.mdm") << "motion\n";
    // Only clip.mdm exists, so the bare name resolves to it.
    EXPECT_EQ(chosen(bare), bare + ".mdm") << "the name a motion was saved under";
    std::ofstream(dir / "clip.txt") << "text\n";
    EXPECT_EQ(chosen((dir / "clip.txt").string()), (dir / "clip.txt").string()) << "a name with an extension";
    std::ofstream(dir / "clip") << "plain\n";
    // Once clip itself exists, it is taken over clip.mdm.
    EXPECT_EQ(chosen(bare), bare) << "the file itself exists";
    EXPECT_TRUE(services.messages.empty());

    // Neither file: a box says so and the dialog comes back in the folder
    // of the name; cancelled there, nothing is chosen.
    struct Case {
        std::string typed;
        std::string message;
    } cases[] = {
        {(dir / "first").string(),
         "Load Zodarovu motion...|Neither first nor first.mdm exists in this folder.\nChoose a file from the list."},
        {(dir / "first.mdm").string(),
         "Load Zodarovu motion...|first.mdm does not exist in this folder.\nChoose a file from the list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Messages and showings are cleared so each case counts only its own.
        services.messages.clear();
        dialogs.shown.clear();
        dialogs.answers = {c.typed};
        std::string path = "kept";
        // The second showing has no answer queued, so it ends without a choice and run returns
        // false.
        EXPECT_FALSE(kgiFileDialogs::run(request(false), path));
        EXPECT_EQ(path, "kept");
        EXPECT_EQ(services.messages, std::vector<std::string>{c.message});
        ASSERT_EQ(dialogs.shown.size(), 2u);
        // The second showing opens in the folder of the typed name, not in the request's "/start".
        EXPECT_EQ(dialogs.shown[1].folder, dir.string());
    }
}

TEST_F(FileDialog, ReplacingAFileIsAskedAndNoShowsTheDialogAgain)
{
    std::ofstream(dir / "walk.mdm") << "old\n";
    // No: the dialog comes back in the chosen folder; then yes.
    dialogs.answers = {(dir / "walk").string(), (dir / "walk.mdm").string()};
    // The first replace question is answered no, the second yes, matching the two queued choices.
    services.answers = {false, true};
    std::string path;
    ASSERT_TRUE(kgiFileDialogs::run(request(true), path));
    EXPECT_EQ(path, (dir / "walk.mdm").string());
    ASSERT_EQ(services.questions.size(), 2u);
    EXPECT_EQ(services.questions[0], "Save Zodarovu motion...|walk.mdm already exists.\nDo you want to replace it?");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    // After a no, the chooser comes back in the folder of the chosen file.
    EXPECT_EQ(dialogs.shown[1].folder, dir.string());

    // No, then cancel: nothing chosen.
    dialogs.answers = {(dir / "walk.mdm").string()};
    // After the single no, the second showing has no answer queued, so it ends without a choice.
    services.answers = {false};
    path = "kept";
    EXPECT_FALSE(kgiFileDialogs::run(request(true), path));
    EXPECT_EQ(path, "kept");

    // An open dialog never asks.
    services.questions.clear();
    dialogs.answers = {(dir / "walk.mdm").string()};
    // An existing file is opened without any question, since only saving asks before replacing.
    ASSERT_TRUE(kgiFileDialogs::run(request(false), path));
    EXPECT_TRUE(services.questions.empty());
}

TEST_F(FileDialog, SavingOntoAFolderSaysSoWithoutTheReplaceQuestion)
{
    fs::create_directories(dir / "afolder.mdm");
    fs::create_directories(dir / "real");
    // linked.mdm is a link to a folder, so the typed name "linked" gets .mdm added and then
    // resolves to a folder.
    fs::create_directory_symlink(dir / "real", dir / "linked.mdm");
    // Typed with and without the extension, and a link that leads to a
    // folder: a box, the dialog again in that folder, then another name.
    for (const char* typed : {"afolder", "afolder.mdm", "linked"}) {
        SCOPED_TRACE(typed);
        services.messages.clear();
        services.questions.clear();
        dialogs.shown.clear();
        dialogs.answers = {(dir / typed).string(), (dir / "walk").string()};
        std::string path;
        ASSERT_TRUE(kgiFileDialogs::run(request(true), path));
        EXPECT_EQ(path, (dir / "walk.mdm").string());
        EXPECT_TRUE(services.questions.empty()) << services.questions.front();
        // The message names the file as it would be saved: ".mdm" is added when the typed name has
        // no dot.
        const std::string name = std::string(typed).find('.') == std::string::npos ? std::string(typed) + ".mdm" : typed;
        EXPECT_EQ(services.messages, std::vector<std::string>{"Save Zodarovu motion...|" + name +
                                                              " is a folder.\nNothing was written: choose another name."});
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].folder, dir.string());
    }
}

// Traced by these cases, the folder is everything before the last '/': a file in the root keeps
// "/", a name without a separator gives an empty folder, and a backslash is not a separator.
TEST_F(FileDialog, KeptFolderIsThePathUpToItsLastSeparator)
{
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/home/u/motion/walk.mdm", "/home/u/motion"},
        {"/walk.mdm", "/"},
        {"walk.mdm", ""},
        {"/home/u/a b\\c/walk.mdm", "/home/u/a b\\c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kgiFileDialogs::folderOf(c.path), c.folder) << c.path;
}

} // namespace
