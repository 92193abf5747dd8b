#include "platform/files.h"

#include "docs_test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

TEST(PlatformFiles, MakeDirectoryAcceptsAnExistingFolderOnly)
{
    kgiTestDir dir;
    EXPECT_TRUE(platform::makeDirectory(dir.file("a")));
    EXPECT_TRUE(platform::makeDirectory(dir.file("a")));
    EXPECT_TRUE(platform::isDirectory(dir.file("a")));
    writeText(dir.file("f"), "x");
    EXPECT_FALSE(platform::makeDirectory(dir.file("f")));
    EXPECT_FALSE(platform::makeDirectory(dir.file("missing/b")));
    EXPECT_FALSE(platform::makeDirectory(""));
    EXPECT_TRUE(platform::pathExists(dir.file("f")));
    EXPECT_FALSE(platform::isDirectory(dir.file("f")));
}

TEST(PlatformFiles, ReplaceFileTouchesTheTargetOnlyOnCommit)
{
    kgiTestDir dir;
    const std::string target = dir.file("t.txt");
    writeText(target, "old");
    chmod(target.c_str(), 0640);
    {
        platform::ReplaceFile f;
        ASSERT_TRUE(f.open(target));
        std::fputs("new", f.stream());
        EXPECT_EQ(readText(target), "old");
        EXPECT_EQ(entryCount(dir.path()), 2);
    } // dropped without commit
    EXPECT_EQ(readText(target), "old");
    EXPECT_EQ(entryCount(dir.path()), 1);

    {
        platform::ReplaceFile f;
        ASSERT_TRUE(f.open(target));
        std::fputs("pending", f.stream());
        ASSERT_TRUE(f.finish());
        EXPECT_EQ(readText(target), "old") << "a finished file waits for commit";
    } // finished, then dropped
    EXPECT_EQ(readText(target), "old");
    EXPECT_EQ(entryCount(dir.path()), 1);

    platform::ReplaceFile f;
    ASSERT_TRUE(f.open(target));
    std::fputs("new", f.stream());
    ASSERT_TRUE(f.finish());
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(readText(target), "new");
    EXPECT_EQ(entryCount(dir.path()), 1);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    EXPECT_FALSE(f.commit()) << "nothing left to commit";
    EXPECT_FALSE(f.open(dir.file("missing/t.txt")));
    EXPECT_NE(f.lastError(), 0);
}

TEST(PlatformFiles, EveryNameTheFileSystemTakesIsReplacedAndALongerOneIsRefusedWithItsReason)
{
    kgiTestDir dir;
    if (pathconf(dir.path().c_str(), _PC_NAME_MAX) != 255)
        GTEST_SKIP() << "the temporary folder's file system does not limit names to 255 bytes";
    writeText(dir.file("earlier.mdm"), "earlier");
    // Name lengths in bytes, the extension included: the temporary file
    // beside the target must fit whenever the target does.
    struct Case {
        size_t bytes;
        int error;  // 0: written
    };
    for (const Case& c : {Case{240, 0}, Case{250, 0}, Case{255, 0}, Case{256, ENAMETOOLONG}}) {
        SCOPED_TRACE(c.bytes);
        const std::string target = dir.file(std::string(c.bytes - 4, 'n') + ".mdm");
        if (c.error == 0) {
            writeText(target, "old");
            ASSERT_EQ(readText(target), "old");
        }
        platform::ReplaceFile f;
        const bool written = f.open(target) && std::fputs("new", f.stream()) >= 0 && f.commit();
        EXPECT_EQ(written, c.error == 0) << std::strerror(f.lastError());
        if (written)
            EXPECT_EQ(readText(target), "new");
        else
            EXPECT_EQ(f.lastError(), c.error) << std::strerror(f.lastError());
        std::remove(target.c_str());
        // Only the earlier file is left: no temporary file of any length.
        EXPECT_EQ(entryCount(dir.path()), 1);
        EXPECT_EQ(readText(dir.file("earlier.mdm")), "earlier");
    }
}

TEST(PlatformFiles, ALinkIsWrittenThroughToItsFileAndALinkToNothingIsRefused)
{
    // The link "motion/walk.mdm" in one folder, the files it may lead to
    // in another ("store"), with the link's content as a person makes it:
    // relative to the link's own folder, absolute, through a second link.
    kgiTestDir dir;
    ASSERT_TRUE(platform::makeDirectory(dir.file("motion")));
    ASSERT_TRUE(platform::makeDirectory(dir.file("store")));
    ASSERT_TRUE(platform::makeDirectory(dir.file("store/folder")));
    const std::string link = dir.file("motion/walk.mdm");
    struct Case {
        std::string leadsTo;   // the link's content
        std::string viaLink;   // a second link's name in "store" and content, or empty
        std::string written;   // the file the write must replace; empty: refused
        int error;
    };
    const Case cases[] = {
        {"../store/real.mdm", "", "store/real.mdm", 0},
        {dir.file("store/real.mdm"), "", "store/real.mdm", 0},
        {"../store/hop.mdm", "hop.mdm|real.mdm", "store/real.mdm", 0},
        // A link that leads to no file is refused, whether its folder is
        // there or not: a file is never made where the person did not.
        {"../store/new.mdm", "", "", ENOENT},
        {"../gone/real.mdm", "", "", ENOENT},
        {"../store/hop.mdm", "hop.mdm|hop.mdm", "", ELOOP},
        {"../store/folder", "", "", EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leadsTo + " " + c.viaLink);
        std::filesystem::remove_all(dir.file("store"));
        ASSERT_TRUE(platform::makeDirectory(dir.file("store")));
        ASSERT_TRUE(platform::makeDirectory(dir.file("store/folder")));
        writeText(dir.file("store/real.mdm"), "old");
        chmod(dir.file("store/real.mdm").c_str(), 0640);
        std::remove(link.c_str());
        ASSERT_EQ(symlink(c.leadsTo.c_str(), link.c_str()), 0);
        if (!c.viaLink.empty()) {
            const std::string::size_type bar = c.viaLink.find('|');
            ASSERT_EQ(symlink(c.viaLink.substr(bar + 1).c_str(), dir.file("store/" + c.viaLink.substr(0, bar)).c_str()),
                      0);
        }
        const int storeEntries = entryCount(dir.file("store"));

        platform::ReplaceFile f;
        const bool opened = f.open(link);
        EXPECT_EQ(opened, !c.written.empty()) << std::strerror(f.lastError());
        if (opened) {
            std::fputs("new", f.stream());
            ASSERT_TRUE(f.commit()) << std::strerror(f.lastError());
            EXPECT_EQ(readText(dir.file(c.written)), "new");
            if (c.written == "store/real.mdm") {
                struct stat st;
                ASSERT_EQ(stat(dir.file(c.written).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
            }
        } else {
            EXPECT_EQ(f.lastError(), c.error) << std::strerror(f.lastError());
            EXPECT_EQ(readText(dir.file("store/real.mdm")), "old");
        }
        // The link is still the link the person made, and no temporary
        // file is left in either folder.
        EXPECT_EQ(platform::linkContent(link), c.leadsTo);
        EXPECT_EQ(entryCount(dir.file("motion")), 1);
        EXPECT_EQ(entryCount(dir.file("store")), storeEntries);
        EXPECT_FALSE(platform::pathExists(dir.file("gone")));
    }
    EXPECT_EQ(platform::linkContent(dir.file("store/real.mdm")), "") << "no link";
    EXPECT_EQ(platform::linkContent(dir.file("none")), "");
}

TEST(PlatformFiles, CopyIsByteExactAndTellsWhichSideFailed)
{
    kgiTestDir dir;
    const std::string bytes("MZ\0\x1a\r\n\xff\x80 end", 11);
    writeText(dir.file("src.kmd"), bytes);
    EXPECT_EQ(platform::copyFile(dir.file("src.kmd"), dir.file("dst.kmd")), platform::CopyResult::Ok);
    EXPECT_EQ(readText(dir.file("dst.kmd")), bytes);
    EXPECT_EQ(platform::copyFile(dir.file("none"), dir.file("x")), platform::CopyResult::SourceFailed);
    EXPECT_EQ(platform::copyFile(dir.path(), dir.file("x")), platform::CopyResult::SourceFailed);
    EXPECT_EQ(platform::copyFile(dir.file("src.kmd"), dir.file("no/x")),
              platform::CopyResult::TargetFailed);
}

TEST(PlatformFiles, AReplacedFileKeepsItsOwnerGroupAndModeWhereTheSaverMaySetThem)
{
    // Another user's file (nobody, 65534), written as it is named and
    // through a link of the saver's own: the file keeps its owner, group
    // and permission bits, the set-group bit among them (a change of owner
    // clears it unless the bits come after). A saver who may write the file
    // but not give it away (nobody saving 4242's file, open to all, in a
    // folder open to all) still saves it: the file is then the saver's,
    // with its mode kept.
    const uid_t other = 65534;
    struct Case {
        const char* what;
        bool throughLink;
        mode_t mode;
        bool saverIsOther;  // the save runs as `other` (in a child process)
        uid_t ownerAfter;
    };
    const Case cases[] = {
        {"as it is named", false, 0660, false, other},
        {"through a link", true, 0640, false, other},
        {"with the set-group bit", false, 02750, false, other},
        {"by a saver who may not give it away", false, 0666, true, other},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (geteuid() != 0) {
            // Only root can make another user's file to replace.
            skipped.push_back(std::string(c.what) + ": not root, another user's file cannot be made");
            continue;
        }
        kgiTestDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        const std::string file = dir.file("walk.mdm");
        writeText(file, "old");
        const uid_t owner = c.saverIsOther ? 4242 : other;
        ASSERT_EQ(chown(file.c_str(), owner, owner), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        const std::string named = c.throughLink ? dir.file("link.mdm") : file;
        if (c.throughLink) {
            ASSERT_EQ(symlink("walk.mdm", named.c_str()), 0);
        }
        const auto save = [&named] {
            platform::ReplaceFile f;
            return f.open(named) && std::fputs("new", f.stream()) >= 0 && f.commit();
        };
        if (c.saverIsOther) {
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                const bool dropped = setgroups(0, nullptr) == 0 && setresgid(other, other, other) == 0 &&
                                     setresuid(other, other, other) == 0;
                std::_Exit(dropped ? (save() ? 0 : 2) : 3);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the save failed, 3: the child could not become nobody";
        } else {
            EXPECT_TRUE(save());
        }
        EXPECT_EQ(readText(file), "new");
        struct stat st;
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, c.ownerAfter);
        EXPECT_EQ(st.st_gid, c.ownerAfter);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (c.throughLink) {
            EXPECT_EQ(platform::linkContent(named), "walk.mdm") << "the link stays a link";
        }
        EXPECT_EQ(entryCount(dir.path()), c.throughLink ? 2 : 1) << "no temporary file is left";
    }
    if (!skipped.empty()) {
        std::string all;
        for (const std::string& s : skipped) all += "\n  " + s;
        if (skipped.size() == std::size(cases))
            GTEST_SKIP() << all;
        std::printf("rows skipped:%s\n", all.c_str());
    }
}

TEST(PlatformFiles, AFileTheSaverMayNotWriteIsKeptWithItsReason)
{
    // A folder the saver may write; in it the file, made read-only by its
    // owner or another user's, named as it is or through a link of the
    // saver's own. The rename needs only the folder's permission: the
    // file's own is what must refuse the save. Root may write any file, and
    // so replaces a read-only one as before, its mode kept.
    const bool root = geteuid() == 0;
    // The saver: nobody in a child process when the test runs as root,
    // else this process's user.
    const uid_t saver = root ? 65534 : geteuid();
    enum Owner { SAVER, OTHER };
    enum Saver { USER, ROOT };
    struct Case {
        const char* what;
        mode_t mode;
        Owner owner;
        bool throughLink;
        Saver by;
        int error;  // 0: written
    };
    const Case cases[] = {
        {"a read-only file of the saver's own", 0444, SAVER, false, USER, EACCES},
        {"the same through the saver's link", 0444, SAVER, true, USER, EACCES},
        {"another user's file that others may read", 0644, OTHER, false, USER, EACCES},
        {"a file of the saver's own", 0644, SAVER, false, USER, 0},
        {"a link to a file of the saver's own", 0600, SAVER, true, USER, 0},
        {"a read-only file saved by root", 0444, SAVER, false, ROOT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!root && (c.owner == OTHER || c.by == ROOT)) {
            std::printf("row skipped: %s: not root\n", c.what);
            continue;
        }
        kgiTestDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        const std::string file = dir.file("walk.mdm");
        writeText(file, "old");
        const uid_t owner = c.owner == SAVER ? saver : 4242;
        if (root) {
            ASSERT_EQ(chown(file.c_str(), owner, owner), 0);
        }
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        const std::string named = c.throughLink ? dir.file("link.mdm") : file;
        if (c.throughLink) {
            ASSERT_EQ(symlink("walk.mdm", named.c_str()), 0);
            if (root) {
                ASSERT_EQ(lchown(named.c_str(), saver, saver), 0);
            }
        }
        // 0 when written, else the reason (an errno value); 255: the child
        // could not become the saver.
        const auto save = [&named]() -> int {
            platform::ReplaceFile f;
            if (f.open(named) && std::fputs("new", f.stream()) >= 0 && f.commit())
                return 0;
            return f.lastError() > 0 && f.lastError() < 255 ? f.lastError() : 254;
        };
        int outcome = 0;
        if (root && c.by == USER) {
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                const bool dropped = setgroups(0, nullptr) == 0 && setresgid(saver, saver, saver) == 0 &&
                                     setresuid(saver, saver, saver) == 0;
                std::_Exit(dropped ? save() : 255);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            outcome = WEXITSTATUS(status);
            ASSERT_NE(outcome, 255) << "the child could not become the saver";
        } else {
            outcome = save();
        }
        EXPECT_EQ(outcome, c.error) << std::strerror(outcome);
        EXPECT_EQ(readText(file), c.error ? "old" : "new");
        struct stat st;
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.mode) << "the file keeps its mode";
        EXPECT_EQ(st.st_uid, root ? owner : saver);
        if (c.throughLink) {
            EXPECT_EQ(platform::linkContent(named), "walk.mdm") << "the link stays a link";
        }
        EXPECT_EQ(entryCount(dir.path()), c.throughLink ? 2 : 1) << "no temporary file is left";
    }
}
