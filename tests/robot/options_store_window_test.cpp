// The Options window's motion list storing the motion on the time line
// under a typed name, with the application's own robot session: the name
// box answered by the test's services, the entry file and the list file
// written (or not) in a factory folder of the test's own.
#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiLangKeys.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotSession.h"
#include "kgiWorld.h"

#include "platform/codepage.h"
#include "support/app/kgiAnsweringServices.h"
#include "support/app/kgiAppStandIns.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <linux/capability.h>
#include <map>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry of the folder with its bytes ("folder" for a folder).
std::map<std::string, std::string> contents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = e.is_directory() ? "folder" : readFile(e.path());
    return files;
}

// Root writes into any folder whatever its permissions; while this lives,
// the capability that lets it (CAP_DAC_OVERRIDE) is left out of the
// process's effective set, so a read-only folder is read-only for it too.
class PermissionsHold {
public:
    PermissionsHold()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        dropped = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~PermissionsHold()
    {
        if (dropped)
            syscall(SYS_capset, &header, saved);
    }
    PermissionsHold(const PermissionsHold&) = delete;
    PermissionsHold& operator=(const PermissionsHold&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
    bool dropped = false;
};

// Whether a file can be made in the folder now.
bool writable(const fs::path& folder)
{
    const fs::path probe = folder / "probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    close(fd);
    fs::remove(probe);
    return true;
}

class OptionsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_TEST_APP();
        app = kgiTestApp();
        kgiRobotJointTable::instance();
        services = std::make_unique<kgiAnsweringServices>(*app);
        kgiCharacterServices::install(services.get());
        kgiAppMakers makers = fakes.makers();
        makers.optionsDialog = &kgiOptionsDialog::make;
        makers.robotSession = [] { return new kgiRobotSession(); };
        app->setMakers(makers);
        app->setMainWindow(&fakes.mainWindow);
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        kgiCharacter* robot = kgiWorld::instance()->getCurrentCharacter();
        for (int frame : {0, 10}) {
            kgiWorld::instance()->setCurrentTime(static_cast<float>(frame));
            ASSERT_TRUE(robot->addKey(frame));
        }
        // A factory folder of the test's own: entry 1 stored, entry 2 free.
        factory = fs::path(kgiTestBaseDir()) / "STOREbase";
        fs::remove_all(factory);
        fs::create_directories(remocon());
        std::ofstream(remocon() / "list.txt", std::ios::binary) << "1:walk\n2:\n3:\n";
        std::ofstream(remocon() / "walk.obc", std::ios::binary) << "193,166,184,241,190,248,192,189,\n";
        app->setModelFolders("STORE");
        app->showOptionsDialog(true);
        dialog = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        if (app == nullptr)
            return;
        app->deleteOptionsDialog();
        app->deleteRobotSession();
        app->setMainWindow(nullptr);
        app->setMakers(kgiAppMakers());
        kgiCharacterServices::install(nullptr);
        kgiWorld::instance()->setCurrentTime(0.0f);
        kgiTestRemoveCharacters();
        std::error_code ignored;
        fs::permissions(remocon(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(factory, ignored);
    }

    fs::path remocon() const { return factory / "remocon"; }
    // Store Motion on entry i with `name` typed into its name box.
    void store(int i, const std::string& name)
    {
        FX::FXList* list = dialog->widgets().remoconList;
        list->setCurrentItem(i);
        list->selectItem(i);
        services->texts = {name};
        dialog->handle(nullptr, FXSEL(FX::SEL_COMMAND, kgiOptionsDialog::ID_RENAME_ENTRY), nullptr);
    }
    std::string item(int i) const
    {
        const FX::FXString s = dialog->widgets().remoconList->getItemText(i);
        return std::string(s.text(), static_cast<size_t>(s.length()));
    }
    std::string notWritten(const fs::path& file, int error) const
    {
        return "Error|" + services->text(kgiLangKey::Er_File_Write) + "\n" + file.string() + "\n(" +
               std::strerror(error) + ")";
    }

    kgiAppStandIns fakes;
    kgiApp* app = nullptr;
    std::unique_ptr<kgiAnsweringServices> services;
    kgiOptionsDialog* dialog = nullptr;
    fs::path factory;
};

} // namespace

// A store that cannot be written is told with the file and the system's
// reason, as Save Motion As tells it; the list in the window, the list file
// and every entry file stay as they were. The entry file and the list are
// written together: an entry file is not replaced when its list cannot be.
TEST_F(OptionsStore, AnEntryThatCannotBeWrittenIsToldAndChangesNothing)
{
    // 252 bytes: "2:" and the name still fit the list's 255-byte line, but
    // its file name of 256 bytes is one more than the file system takes.
    const std::string tooLong(252, 'w'), tooLongForTheList(260, 'w');
    enum class Folder { AsItIs, ReadOnly, ListIsAFolder };
    struct Case {
        const char* what;
        std::string name;
        Folder folder;
        std::string box;
    };
    const Case cases[] = {
        {"a name too long for the file system", tooLong, Folder::AsItIs,
         notWritten(remocon() / (tooLong + ".obc"), ENAMETOOLONG)},
        {"a name too long for the list's line", tooLongForTheList, Folder::AsItIs,
         notWritten(remocon() / (tooLongForTheList + ".obc"), ENAMETOOLONG)},
        {"a read-only folder", "run", Folder::ReadOnly, notWritten(remocon() / "run.obc", EACCES)},
        {"a list that cannot be replaced", "run", Folder::ListIsAFolder,
         notWritten(remocon() / "list.txt", EISDIR)},
    };
    const std::string list = readFile(remocon() / "list.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PermissionsHold hold;
        if (c.folder == Folder::ListIsAFolder) {
            std::ofstream(remocon() / "run.obc", std::ios::binary) << "1,2,3,4,5,6,7,8,\n";
            fs::remove(remocon() / "list.txt");
            fs::create_directory(remocon() / "list.txt");
        }
        const std::map<std::string, std::string> before = contents(remocon());
        services->clear();
        if (c.folder == Folder::ReadOnly) {
            fs::permissions(remocon(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            if (writable(remocon()))
                GTEST_SKIP() << "this process writes into a read-only folder";
        }
        store(1, c.name);
        fs::permissions(remocon(), fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(services->boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(item(1), "2:");
        EXPECT_EQ(contents(remocon()), before);
        if (c.folder == Folder::ListIsAFolder) {
            fs::remove(remocon() / "list.txt");
            std::ofstream(remocon() / "list.txt", std::ios::binary) << list;
        }
    }
}

// A name the file system takes is stored, however long its file name
// (83 kana are 249 bytes of UTF-8, 253 with ".obc").
TEST_F(OptionsStore, ALongJapaneseNameTheFileSystemTakesIsStored)
{
    std::string kana;
    for (int k = 0; k < 83; ++k)
        kana += "\xE3\x81\x82";  // "あ"
    const std::string name = platform::utf8ToCp932(kana);
    ASSERT_EQ(name.size(), 166u);
    store(1, name);
    EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
    EXPECT_EQ(item(1), "2:" + kana);
    EXPECT_TRUE(fs::exists(remocon() / (kana + ".obc")));
    EXPECT_EQ(readFile(remocon() / "list.txt"), "1:walk\n2:" + name + "\n3:\n" + [] {
        std::string rest;
        for (int n = 4; n <= 32; ++n)
            rest += std::to_string(n) + ":\n";
        return rest;
    }());
}
