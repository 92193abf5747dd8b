/*
 * Checks the path helpers and the frame timer. Joining always inserts a forward slash, while
 * splitting accepts either slash or backslash. A table drives the four split functions over the
 * same inputs. The timer test sleeps for known spans and bounds each delta from both sides, using
 * its own steady clock as the upper limit.
 */
#include "kutPath.h"
#include "kutTime.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(KutPath, JoinsWithSlashAndSplitsAtEitherSeparator)
{
    EXPECT_EQ(kutSeparator(), "/");
    EXPECT_EQ(kutAppendPath("dir", "file.bmp"), "dir/file.bmp");
    EXPECT_EQ(kutPrependPath("dir", "file.bmp"), "dir/file.bmp");
    // The helper does no normalising: a trailing slash on the folder is kept and a second one is
    // added.
    EXPECT_EQ(kutAppendPath("dir/", "file.bmp"), "dir//file.bmp");
    EXPECT_EQ(kutAppendExt("motion", "kmm"), "motion.kmm");

    struct Case {
        const char* path;
        const char* removePath;
        const char* extractPath;
        const char* getExt;
        const char* removeExt;
    };
    // Each row gives one input and the expected results of removePath, extractPath, getExt and
    // removeExt. A 4-character extension such as jpeg is reported, but html5 is not, although
    // removeExt still strips it.
    const Case cases[] = {
        {"a/b\\c.txt", "c.txt", "a/b", "txt", "a/b\\c"},
        {"a\\b/c.txt", "c.txt", "a\\b", "txt", "a\\b/c"},
        {"file", "file", "", "", "file"},
        {"model.jpeg", "model.jpeg", "", "jpeg", "model"},
        {"model.html5", "model.html5", "", "", "model"}, // 5 characters: no extension
        {"archive.tar.gz", "archive.tar.gz", "", "gz", "archive.tar"},
        {"name.", "name.", "", "", "name"},
        // A dot in a folder name is not an extension.
        {"a.b\\c", "c", "a.b", "", "a.b\\c"},
        {"take1.2/motion", "motion", "take1.2", "", "take1.2/motion"},
        {"take1.2/motion.kmm", "motion.kmm", "take1.2", "kmm", "take1.2/motion"},
        {"dir/", "", "dir", "", "dir/"},
        {"/", "", "", "", "/"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kutRemovePath(c.path), c.removePath) << c.path;
        EXPECT_EQ(kutExtractPath(c.path), c.extractPath) << c.path;
        EXPECT_EQ(kutGetExt(c.path), c.getExt) << c.path;
        EXPECT_EQ(kutRemoveExt(c.path), c.removeExt) << c.path;
    }
}

TEST(KutTime, DeltaCountsWallTimeFromTheLastDeltaOrReset)
{
    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;
    // Seconds on the test's own stopwatch since `from`: the most a delta
    // read now may count, however long a busy machine held the sleeps.
    const auto since = [](Clock::time_point from) {
        return std::chrono::duration<float>(Clock::now() - from).count() + 0.002f;
    };
    const Clock::time_point first = Clock::now();
    // This first call sets the delta baseline here, so its return value is discarded.
    kutGetDeltaTime();
    const float t0 = kutGetTime();
    std::this_thread::sleep_for(milliseconds(100));
    const float d = kutGetDeltaTime();
    EXPECT_GE(d, 0.1f);
    // If the sleep actually took 130 ms, d may be at most 0.132 s.
    EXPECT_LE(d, since(first));
    EXPECT_GE(kutGetTime() - t0, 0.1f);

    // Time before the reset does not count.
    std::this_thread::sleep_for(milliseconds(500));
    const Clock::time_point reset = Clock::now();
    // The reset stopwatch starts just before the reset, so the 500 ms sleep and the earlier 100 ms
    // would push the next delta above since(reset).
    kutResetTime();
    std::this_thread::sleep_for(milliseconds(50));
    const float afterReset = kutGetDeltaTime();
    EXPECT_GE(afterReset, 0.05f);
    EXPECT_LE(afterReset, since(reset));
}
