// Files the user may not write, though their folder may be written: every
// writer refuses them, says which file and why, and leaves each file as it
// was. The user is nobody (65534) in a child process when the test runs as
// root (as CI does), the test process's own user otherwise.
#include "robot/session_fixture_test.h"

#include "kgiFileWrites.h"
#include "kgiLangKeys.h"
#include "kgiSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kgiTestSession::SessionFixture;

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry below a folder with its content (a link's content for a
// link), to see that nothing was added, removed or changed.
std::vector<std::string> entriesBelow(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().lexically_relative(dir).string();
        if (e.is_symlink())
            out.push_back(name + " -> " + fs::read_symlink(e.path()).string());
        else if (e.is_regular_file())
            out.push_back(name + ": " + readFile(e.path()));
        else
            out.push_back(name + "/");
    }
    std::sort(out.begin(), out.end());
    return out;
}

class ReadOnlyFiles : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        base = fs::path(folder.path) / "base";
        fs::create_directories(base / "remocon");
        fs::create_directories(base / "store");
        fs::create_directories(base / "settings");
        session = newSession();
        session->setRemoconFolder((base / "remocon").string(), (base / "remocon" / "list.txt").string());
        keyMotion({0, 10}, {{0, 20}});
    }
    void TearDown() override
    {
        session.reset();
        SessionFixture::TearDown();
    }

    // The user's file at `relative` below base (with `content` when there
    // is none yet), the user's own and read-only.
    void readOnlyFile(const std::string& relative, const std::string& content)
    {
        const fs::path p = base / relative;
        if (!fs::exists(p))
            std::ofstream(p, std::ios::binary) << content;
        if (root) {
            ASSERT_EQ(chown(p.c_str(), USER, USER), 0);
        }
        ASSERT_EQ(chmod(p.c_str(), 0444), 0);
    }

    // Runs the save as the user, returning what it reported: its result
    // and every box, one "caption|text" to a line.
    std::string saveAsTheUser(const std::function<std::string()>& save)
    {
        if (!root)
            return save();
        // The folders the user may write, as a person's own folders are.
        for (const fs::path& p : {fs::path(folder.path), base, base / "remocon", base / "store", base / "settings"})
            EXPECT_EQ(chmod(p.c_str(), 0777), 0) << p;
        int out[2];
        if (pipe(out) != 0)
            return "no pipe to the child";
        const pid_t child = fork();
        if (child == -1) {
            close(out[0]);
            close(out[1]);
            return "no child";
        }
        if (child == 0) {
            close(out[0]);
            const bool dropped =
                setgroups(0, nullptr) == 0 && setresgid(USER, USER, USER) == 0 && setresuid(USER, USER, USER) == 0;
            const std::string said = dropped ? save() : "the child could not become nobody";
            const bool sent = write(out[1], said.data(), said.size()) == ssize_t(said.size());
            std::_Exit(sent ? 0 : 1);
        }
        close(out[1]);
        std::string said;
        char piece[4096];
        for (ssize_t n; (n = read(out[0], piece, sizeof piece)) > 0;)
            said.append(piece, size_t(n));
        close(out[0]);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended otherwise";
        return said;
    }

    // The result and the boxes, as saveAsTheUser passes them on.
    std::string told(bool result) const
    {
        std::string out = result ? "true" : "false";
        for (size_t i = 0; i < services.captions.size(); ++i)
            out += "\n" + services.captions[i] + "|" + services.texts[i];
        return out;
    }

    static constexpr uid_t USER = 65534;
    const bool root = geteuid() == 0;
    fs::path base;
    std::unique_ptr<kgiRobotSession> session;
};

} // namespace

TEST_F(ReadOnlyFiles, EveryWriterKeepsAFileItsUserMayNotWriteAndSaysWhy)
{
    const std::string denied = std::strerror(EACCES);
    const std::string notWritten = std::string("false\nError|") + kgiLangKey::Er_File_Write + "\n";
    struct Case {
        const char* what;
        const char* readOnly;  // the user's read-only file below base
        const char* link;      // a link of the user's own to it, or null
        std::function<std::string()> save;
        std::string said;      // "<base>" stands for the base folder's path
    };
    const Case cases[] = {
        {"Save Motion As over a motion file", "walk.mdm", nullptr,
         [this] { return told(table().exportMotionMdm((base / "walk").string())); },
         notWritten + "<base>/walk.mdm\n(" + denied + ")"},
        {"the same through a link", "store/walk.mdm", "walk.mdm",
         [this] { return told(table().exportMotionMdm((base / "walk").string())); },
         notWritten + "<base>/walk.mdm\n(" + denied + ": the link leads to store/walk.mdm)"},
        {"Save Pose over a pose file", "stand.mdp", nullptr,
         [this] { return told(table().exportPoseMdp((base / "stand").string())); },
         notWritten + "<base>/stand.mdp\n(" + denied + ")"},
        {"Store Motion over a stored entry", "remocon/walk.obc", nullptr,
         [this] { return told(session->editRemoconList(5, 0, "walk")); },
         notWritten + "<base>/remocon/walk.obc\n(" + denied + ")"},
        {"Store Motion with a read-only list", "remocon/list.txt", nullptr,
         [this] { return told(session->editRemoconList(5, 0, "walk")); },
         notWritten + "<base>/remocon/list.txt\n(" + denied + ")"},
        // The entry's file goes only with its line: both stay.
        {"Delete entry with a read-only list", "remocon/list.txt", nullptr,
         [this] { return told(session->editRemoconList(0, 1, "")); },
         notWritten + "<base>/remocon/list.txt\n(" + denied + ")"},
        // Written at exit, where no box can show: the caller prints the
        // reason.
        {"the settings", "settings/settings.txt", nullptr,
         [this] {
             int error = 0;
             const std::string path = (base / "settings/settings.txt").string();
             const bool saved = kgiSettingsFile::save(path, kgiSettings{}, &error);
             return told(saved) + "\nerror " + std::strerror(error);
         },
         "false\nerror " + denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.captions.clear();
        services.texts.clear();
        // An entry named on line 1 and its file, for the list rows.
        std::ofstream(base / "remocon" / "list.txt", std::ios::binary) << "1:first\n";
        std::ofstream(base / "remocon" / "first.obc", std::ios::binary) << "1,2,3,";
        readOnlyFile(c.readOnly, std::string("the user's ") + c.readOnly);
        if (c.link) {
            fs::create_symlink(fs::path(c.readOnly), base / c.link);
            if (root) {
                ASSERT_EQ(lchown((base / c.link).c_str(), USER, USER), 0);
            }
        }
        const std::vector<std::string> before = entriesBelow(base);

        std::string expected = c.said;
        for (std::string::size_type at; (at = expected.find("<base>")) != std::string::npos;)
            expected.replace(at, 6, base.string());
        EXPECT_EQ(saveAsTheUser(c.save), expected);

        EXPECT_EQ(entriesBelow(base), before) << "every file as it was, no temporary file left";
        struct stat st;
        ASSERT_EQ(stat((base / c.readOnly).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        if (root) {
            EXPECT_EQ(st.st_uid, USER);
        }
        // The next row starts from the folders as they were set up.
        chmod((base / c.readOnly).c_str(), 0644);
        fs::remove(base / c.readOnly);
        if (c.link)
            fs::remove(base / c.link);
        fs::remove(base / "remocon" / "list.txt");
        fs::remove(base / "remocon" / "first.obc");
    }
}
