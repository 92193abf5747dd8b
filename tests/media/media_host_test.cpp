// The media host against the fake plug-in (fake_medialib.cpp): binding,
// tracks, positioning, world playback, media lists, records and the import
// command.
#include "support/kgiTestTemp.h"
#include "kgiMediaHost.h"

#include "kgiApp.h"
#include "kgiCharacterServices.h"
#include "kgiFileDialog.h"
#include "kgiWorld.h"

#include "platform/module.h"

#include "core/child_process_test.h"
#include "support/app/kgiAppRig.h"
#include "support/app/kgiScriptedDialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;

// Boxes recorded as "caption|text"; questions answered from a script (yes
// when it is empty).
struct RecordingServices : kgiCharacterServices {
    // Each box or question is kept as "caption|text" in the order it came, so a test compares the
    // whole sequence at once, for example Log{"Warning|Media_AlreadyAdd"} for a single replacement
    // question.
    Log boxes;
    // Consumed from the front, one answer per askYesNo call; a test loads it just before the call
    // that should ask.
    std::deque<bool> answers;
    void showMessage(const std::string& caption, const std::string& text) override {
        boxes.push_back(caption + "|" + text);
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        boxes.push_back(caption + "|" + text);
        // An empty script answers yes, so a test that scripts nothing goes on as if every question
        // were confirmed.
        if (answers.empty()) return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
};

// The variant is appended to KGI_FAKE_MEDIALIB_DIR with no separator added, so "whole", "partial"
// and "none" are joined to that directory exactly as written.
std::string fakeFolder(const std::string& variant) { return KGI_FAKE_MEDIALIB_DIR + variant; }

// The fake plug-in's log, reached through a handle of the same module the
// host loads.
class FakePlugin {
public:
    // Opens the module file from the same folder the host will use. If the open fails, log stays
    // null, and the fixture's SetUp stops on that.
    explicit FakePlugin(const std::string& variant) {
        module.setFolder(fakeFolder(variant));
        if (module.open(kgiMediaHost::MODULE_FILE)) {
            // The fake hands out a pointer to its own log once; every later take() reads and
            // clears it through this pointer.
            log = reinterpret_cast<Log* (*)()>(module.symbol("kgiFakeMediaLog"))();
            refuseWindow = reinterpret_cast<void (*)(bool)>(module.symbol("kgiFakeMediaRefuseWindow"));
            // The log and the refusal flag belong to the module, so leftovers from an earlier test
            // in the same process are cleared before this one records anything.
            log->clear();
            refuseWindow(false);
        }
    }
    // The calls logged since the last take.
    Log take() {
        // Copy, then clear: each take() returns only the calls since the previous one. Tests also
        // call it just to drop setup noise before the calls they check.
        Log calls = *log;
        log->clear();
        return calls;
    }

    platform::Module module;
    Log* log = nullptr;
    // When set to true, a host built afterwards gets no window from the fake (getWindow() returns
    // null), but it still binds and takes tracks.
    void (*refuseWindow)(bool) = nullptr;
};

// A folder of its own below the temporary directory.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::string& name) {
        // The owner's pid keeps concurrent runs and child processes apart; the folder is emptied
        // first in case a run with the same pid left files behind.
        path = fs::temp_directory_path() / (name + "_" + std::to_string(kgiTestOwnerPid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        // The error_code overload keeps removal failures from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

std::string readFile(const fs::path& p) {
    // Read in binary, so line ends are compared byte for byte against the expected list text.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Only start, offset and the active flag are set; the other fields keep their defaults, and
// addTrack fills in length, kind and end frame.
kgiMediaTrackInfo placedAt(int start, int offset) {
    kgiMediaTrackInfo info;
    info.startFrame = start;
    info.offsetMs = offset;
    info.active = true;
    return info;
}

// A bound host on the whole fake, in a stopped world at 30 frames per
// second and time 0, with the services recording.
class MediaHost : public ::testing::Test {
protected:
    RecordingServices services;
    // Declared before host, so the fake module is already open and its log cleared when SetUp
    // builds the host.
    FakePlugin fake{"whole"};
    std::unique_ptr<kgiMediaHost> host;
    kgiWorld* world = kgiWorld::instance();

    void SetUp() override {
        // Without the fake's log every log check would dereference null, so the test stops here
        // instead.
        ASSERT_NE(fake.log, nullptr);
        kgiCharacterServices::install(&services);
        // The world is a single shared instance, so each test resets it: stopped, 30 fps, a wide
        // frame range, and time 0.
        world->setPlaying(false);
        world->setFps(30.0f);
        world->setEndFrame(100000.0f);
        world->setStartFrame(0.0f);
        world->setCurrentTime(0.0f);
        // Built after the services are installed, so any box raised while binding is recorded.
        host = std::make_unique<kgiMediaHost>(fakeFolder("whole"));
        // Drops the "window" and "hide" calls from construction, so each test's log starts empty.
        fake.take();
    }
    void TearDown() override {
        // The host goes first, while the recording services are still installed.
        host.reset();
        kgiCharacterServices::install(nullptr);
    }
    // Returns addTrack's result: the new track count on success, -1 when the track is refused.
    int add(const std::string& path, int start = 0, int offset = 0) {
        kgiMediaTrackInfo info = placedAt(start, offset);
        return host->addTrack(path, &info);
    }
    std::vector<std::string> names() {
        std::vector<std::string> n;
        for (int i = 0; i < host->getTrackCount(); ++i) n.push_back(host->getTrack(i)->getFileName());
        return n;
    }
};

// --- binding ---

TEST(MediaHostBinding, WithoutThePluginTheHostIsUnboundAndSaysSoOnce) {
    RecordingServices services;
    kgiCharacterServices::install(&services);
    {
        // The "none" folder has no plug-in: one box with code 050, and the host stays unloaded and
        // unbound.
        kgiMediaHost host(fakeFolder("none"));
        EXPECT_EQ(services.boxes, Log{"Error - 050|Er_Media_Load"});
        EXPECT_FALSE(host.isLoaded());
        EXPECT_FALSE(host.isBound());
        // Even an unbound host registers itself as the world's tracks; its destructor removes it
        // again (checked below).
        EXPECT_EQ(kgiWorld::instance()->getRegisteredMediaTracks(), &host) << "still the world's tracks";
        kgiMediaTrackInfo info;
        EXPECT_EQ(host.addTrack("/a/clip-100.avi", &info), -1);
        EXPECT_EQ(host.importMediaFile(), -1);
        // The window flag follows show and hide without a plug-in behind it.
        host.showMediaWindow();
        EXPECT_TRUE(host.isWindowShown());
        host.hideMediaWindow();
        EXPECT_FALSE(host.isWindowShown());
        host.removeAllTracks();
        EXPECT_EQ(host.getTrackCount(), 0);
    }
    EXPECT_EQ(kgiWorld::instance()->getRegisteredMediaTracks(), nullptr) << "a host leaves the world";

    services.boxes.clear();
    {
        // Opened before the host, so its log can show that the host used none of the partial
        // plug-in's functions.
        FakePlugin partial("partial");
        kgiMediaHost host(fakeFolder("partial"));
        // The module loads but lacks entry points: code 051 instead of 050, and the module is kept
        // loaded.
        EXPECT_EQ(services.boxes, Log{"Error - 051|Er_Media_Func"});
        EXPECT_TRUE(host.isLoaded()) << "the module stays loaded";
        EXPECT_FALSE(host.isBound());
        kgiMediaTrackInfo info;
        EXPECT_EQ(host.addTrack("/a/clip-100.avi", &info), -1);
        EXPECT_EQ(partial.take(), Log{}) << "no entry point of it is used";
    }
    kgiCharacterServices::install(nullptr);
}

TEST(MediaHostBinding, TheProgramsHostIsBuiltOnceAndReportsOnce) {
    // Run in a child process, because the program-wide host and the world's maker stay set after
    // the lambda ends.
    EXPECT_IN_CHILD([] {
        RecordingServices services;
        kgiCharacterServices::install(&services);
        kgiMediaHost::setInstanceFolder(fakeFolder("none"));
        kgiWorld* world = kgiWorld::instance();
        // The world calls the maker lazily, on its first getMediaTracks(); before that, nothing is
        // registered.
        world->setMediaTracksMaker([]() -> kgiMediaTracks* { return kgiMediaHost::instance(); });
        CHILD_CHECK(world->getRegisteredMediaTracks() == nullptr);
        kgiMediaTracks* first = world->getMediaTracks();
        CHILD_CHECK(first == kgiMediaHost::instance());
        CHILD_CHECK(world->getRegisteredMediaTracks() == first);
        // instance() is called twice above, yet the failed binding raises only one box.
        CHILD_CHECK(services.boxes.size() == 1u);
        CHILD_CHECK(services.boxes[0] == "Error - 050|Er_Media_Load");
        kgiMediaHost::instance()->shutDown();
        // After shutDown the world returns null instead of calling the maker again, and no second
        // box comes.
        CHILD_CHECK(world->getMediaTracks() == nullptr);  // the maker runs once
        CHILD_CHECK(services.boxes.size() == 1u);
        kgiCharacterServices::install(nullptr);
    });
}

TEST(MediaHostBinding, BoundHostMakesItsWindowHiddenAndDestroysItAtShutDown) {
    RecordingServices services;
    kgiCharacterServices::install(&services);
    FakePlugin fake("whole");
    {
        kgiMediaHost host(fakeFolder("whole"));
        EXPECT_TRUE(services.boxes.empty());
        EXPECT_TRUE(host.isBound());
        EXPECT_NE(host.getWindow(), nullptr);
        // With no main window the fake is asked for a window with a null parent and -1 for every
        // coordinate, then to hide it.
        EXPECT_EQ(fake.take(), (Log{"window null -1 -1 -1 -1", "hide"})) << "no main window: a free window";
        EXPECT_FALSE(host.isWindowShown());
        EXPECT_EQ(host.getLastSyncTime(), -1.0f);
        EXPECT_EQ(host.getMovieCount(), 0);
        EXPECT_FALSE(host.getMoviesRunning());
        // No shown code sets moviesRunning, so stopMovies reports -1 here.
        EXPECT_EQ(host.stopMovies(), -1) << "nothing sets moviesRunning";

        kgiMediaTrackInfo info;
        host.addTrack("/m/a-10.avi", &info);
        host.addTrack("/m/b-10.wav", &info);
        fake.take();
        host.shutDown();
        // shutDown destroys the tracks in list order without stopping them, then destroys the
        // window, and unregisters the host.
        EXPECT_EQ(fake.take(), (Log{"destroy a-10.avi", "destroy b-10.wav", "destroy window"}))
            << "tracks in list order, not stopped, then the window";
        EXPECT_EQ(kgiWorld::instance()->getRegisteredMediaTracks(), nullptr);
    }
    // The destructor runs after shutDown and finds nothing left, so the log stays empty.
    EXPECT_EQ(fake.take(), Log{}) << "the destructor has nothing left to destroy";

    // From here on the fake refuses to make a window, until it is reset below.
    fake.refuseWindow(true);
    {
        kgiMediaHost host(fakeFolder("whole"));
        EXPECT_TRUE(host.isBound()) << "a host without a window still takes tracks";
        EXPECT_EQ(host.getWindow(), nullptr);
        kgiMediaTrackInfo info;
        EXPECT_EQ(host.addTrack("/m/a-10.avi", &info), 1);
        fake.take();
        host.showMediaWindow();
        EXPECT_TRUE(host.isWindowShown());
        host.syncToCurrentTime();
        host.hideMediaWindow();
        EXPECT_FALSE(host.isWindowShown());
        // Without a window, show and hide reach the plug-in not at all, but a shown host still
        // seeks: start 0, offset 0 at time 0 gives 0.
        EXPECT_EQ(fake.take(), Log{"seek a-10.avi 0"}) << "shown, the movie is positioned; no window calls";
    }
    fake.refuseWindow(false);
    kgiCharacterServices::install(nullptr);
}

TEST(MediaHostBinding, TheApplicationShutsTheHostDownAndBuildsNoneForIt) {
    EXPECT_IN_CHILD([] {
        static int made = 0;
        kgiWorld* world = kgiWorld::instance();
        {
            kgiAppRig rig;
            // The maker is set while the rig lives; destroying the rig clears it, so made stays 0
            // even after getMediaTracks().
            world->setMediaTracksMaker([]() -> kgiMediaTracks* { return ++made, nullptr; });
        }
        CHILD_CHECK(made == 0);
        CHILD_CHECK(world->getMediaTracks() == nullptr);
        CHILD_CHECK(made == 0);  // and none afterwards: the maker went with the application

        FakePlugin fake("whole");
        kgiMediaHost host(fakeFolder("whole"));
        kgiMediaTrackInfo info;
        CHILD_CHECK(host.addTrack("/m/a-10.avi", &info) == 1);
        fake.take();
        {
            // Destroying the application shuts down the registered host: its track, then its
            // window, are destroyed, and the host is unregistered while the object lives on.
            kgiAppRig rig;
        }
        const Log calls = fake.take();
        CHILD_CHECK(calls == (Log{"destroy a-10.avi", "destroy window"}));
        CHILD_CHECK(world->getRegisteredMediaTracks() == nullptr);
        CHILD_CHECK(host.getTrackCount() == 0);
    });
}

// --- adding and removing ---

TEST_F(MediaHost, AddingSetsLengthKindAndFifteenSecondsOfFrames) {
    // The end frame is always 15 seconds of frames at the current fps, truncated: 30 fps gives
    // 450, 33.333 gives 499.995, so 499, and 10 fps gives 150.
    struct Case {
        float fps;
        int endFrame;
    };
    for (const Case& c : {Case{30.0f, 450}, Case{33.333f, 499}, Case{10.0f, 150}}) {
        world->setFps(c.fps);
        kgiMediaTrackInfo info = placedAt(200, 0);
        // A sentinel far out of range, to show that addTrack overwrites the caller's end frame.
        info.endFrame = 9000000;
        // The fake takes the length from the number after the dash in the name, so s-2500.wav
        // reports 2500 ms.
        const int count = host->addTrack("/m/s-2500.wav", &info);
        ASSERT_EQ(count, host->getTrackCount());
        EXPECT_EQ(info.endFrame, c.endFrame) << c.fps << " fps, whatever the start";
        EXPECT_EQ(info.durationMs, 2500.0f);
        EXPECT_EQ(info.mediaType, MEDIA_SOUND);
        const kgiMediaTrackInfo* own = host->getTrackInfo(host->getTrackCount() - 1);
        EXPECT_NE(own, &info) << "the entry keeps a record of its own";
        EXPECT_EQ(own->endFrame, c.endFrame);
        EXPECT_EQ(own->startFrame, 200);
    }
    // The fake refuses bad.avi; a null record is passed, and the count stays at the three added in
    // the loop.
    EXPECT_EQ(host->addTrack("/m/bad.avi", nullptr), -1) << "the plug-in refuses it";
    EXPECT_EQ(host->getTrackCount(), 3);
    EXPECT_TRUE(services.boxes.empty()) << "sounds never ask";
}

TEST_F(MediaHost, ASecondMovieOrImageAsksAndReplacesTheFirstOnYes) {
    struct Case {
        const char* what;
        std::vector<std::string> before;  // added first, in order
        std::string added;
        bool yes;
        std::vector<std::string> after;
        int movies;
    };
    const Case cases[] = {
        {"yes replaces the movie", {"s-1.wav", "a-1.avi", "t-1.mp3"}, "b-1.mpg", true,
         {"s-1.wav", "t-1.mp3", "b-1.mpg"}, 1},
        {"no keeps the list", {"a-1.avi", "s-1.wav"}, "b-1.mov", false, {"a-1.avi", "s-1.wav"}, 1},
        {"an image counts as a movie", {"p-1.jpg", "s-1.wav"}, "b-1.avi", true, {"s-1.wav", "b-1.avi"}, 1},
        {"a movie replaces an image too", {"a-1.avi"}, "p-1.bmp", true, {"p-1.bmp"}, 1},
        {"a second sound is only added", {"a-1.avi", "s-1.wav"}, "t-1.ogg", true,
         {"a-1.avi", "s-1.wav", "t-1.ogg"}, 1},
        {"a file of no kind is only added", {"a-1.avi"}, "x-1.MPEG", true, {"a-1.avi", "x-1.MPEG"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host->removeAllTracks();
        for (const std::string& name : c.before) ASSERT_GT(add("/m/" + name), 0);
        services.boxes.clear();
        services.answers = {c.yes};
        fake.take();
        const int result = add("/m/" + c.added);
        // A yes returns the new count, which stays at the old size after a replacement; a no
        // returns -1.
        EXPECT_EQ(result, c.yes ? static_cast<int>(c.after.size()) : -1);
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(host->getMovieCount(), c.movies);
        // A question is expected when the list did not grow, which is a replacement, or when the
        // answer was no. In the first case 3 tracks before and 3 after means it asked; in the
        // sound case 2 before and 3 after with yes means it did not.
        const bool asks = c.after.size() <= c.before.size() || !c.yes;
        EXPECT_EQ(services.boxes, asks ? Log{"Warning|Media_AlreadyAdd"} : Log{});
        if (!c.yes) {
            const Log calls = fake.take();
            // On no the new track was already opened, so it is destroyed, and that is the last
            // call logged.
            EXPECT_EQ(calls.back(), "destroy " + c.added) << "the refused track is destroyed";
        }
    }
}

TEST_F(MediaHost, MovieCountFollowsRemovals) {
    add("/m/a-1.avi");
    add("/m/s-1.wav");
    EXPECT_EQ(host->getMovieCount(), 1);
    fake.take();
    // A single removal stops the track before destroying it. removeAllTracks, further down,
    // destroys without stopping.
    host->removeTrack(0);
    EXPECT_EQ(fake.take(), (Log{"stop a-1.avi", "destroy a-1.avi"})) << "stopped, then destroyed";
    EXPECT_EQ(host->getMovieCount(), 0);
    add("/m/b-1.avi");
    EXPECT_TRUE(services.boxes.empty()) << "after the only movie went, no question";
    EXPECT_EQ(host->getMovieCount(), 1);

    // With two tracks, -1, 2 and 99 are all out of range and are ignored.
    for (int bad : {-1, 2, 99}) host->removeTrack(bad);
    EXPECT_EQ(host->getTrackCount(), 2) << "out of range removes nothing";
    EXPECT_EQ(host->getTrack(-1), nullptr);
    EXPECT_EQ(host->getTrack(2), nullptr);
    EXPECT_EQ(host->getMediaTrack(1), host->getTrack(1));
    EXPECT_EQ(host->getTrackInfo(2), nullptr);

    host->removeTrackByName("b-1.avi");
    EXPECT_EQ(names(), std::vector<std::string>{"s-1.wav"});
    EXPECT_EQ(host->getMovieCount(), 0);

    add("/m/c-1.avi");
    fake.take();
    host->removeAllTracks();
    EXPECT_EQ(fake.take(), (Log{"destroy s-1.wav", "destroy c-1.avi"})) << "destroyed without stopping";
    EXPECT_EQ(host->getMovieCount(), 0);
    EXPECT_EQ(host->getTrackCount(), 0);
}

TEST_F(MediaHost, MediaTypeByExactExtension) {
    struct Case {
        const char* path;
        kgiMediaType type;
    };
    // Extensions are matched against exact spellings: "mpeg" and "AVI" are movies while "MPEG",
    // "Avi" and "BMP" are not, and a dot in a folder name does not count as an extension.
    const Case cases[] = {
        {"/m/a.mpeg", MEDIA_MOVIE}, {"/m/a.MPEG", MEDIA_NONE}, {"/m/a.Avi", MEDIA_NONE},
        {"/m/a.AVI", MEDIA_MOVIE},  {"/m/a.OGG", MEDIA_NONE},  {"/m/a.ogg", MEDIA_SOUND},
        {"/m/a.aiff", MEDIA_SOUND}, {"/m/a.AIFF", MEDIA_NONE}, {"/m/a.JPEG", MEDIA_IMAGE},
        {"/m/a.BMP", MEDIA_NONE},   {"/m/a.mpegx", MEDIA_NONE}, {"/m/a", MEDIA_NONE},
        {"/m.avi/a", MEDIA_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(kgiMediaHost::getMediaType(c.path), c.type) << c.path;
}

// --- positioning ---

TEST_F(MediaHost, MoviesArePutAtTheWorldsTimeOncePerTime) {
    // Shown first, because a hidden host never positions its movies.
    host->showMediaWindow();
    add("/m/p-1.jpg", 100, 2000);
    add("/m/s-1.wav", 100, 2000);
    world->setCurrentTime(130.0f);
    host->syncToCurrentTime();
    // Only the earlier "show" and the two creations are logged; the sync issues no seek for an
    // image or a sound.
    EXPECT_EQ(fake.take(), (Log{"show", "create /m/p-1.jpg", "create /m/s-1.wav"}))
        << "images and sounds are never sought";
    services.answers = {true};
    add("/m/a-1.avi", 100, 2000);  // takes the image's place
    // The seek is (time - start) / fps in ms plus the offset: (130 - 100) / 30 s = 1000 ms, plus
    // 2000, gives 3000.
    EXPECT_EQ(fake.take().back(), "seek a-1.avi 3000") << "a new movie is put in place at once";

    struct Step {
        float time;
        Log seeks;
    };
    // At 70: -30 frames = -1000 ms + 2000 = 1000. At 10: -90 frames = -3000 ms + 2000 = -1000.
    // Repeating 10 seeks nothing, because the last sync time already equals it.
    const Step steps[] = {
        {70.0f, {"seek a-1.avi 1000"}},
        {10.0f, {"seek a-1.avi -1000"}},
        {10.0f, {}},  // the same time again
    };
    for (const Step& s : steps) {
        world->setCurrentTime(s.time);
        host->syncToCurrentTime();
        EXPECT_EQ(fake.take(), s.seeks) << "at " << s.time;
    }
    EXPECT_EQ(host->getLastSyncTime(), 10.0f);

    world->setPlaying(true);
    fake.take();
    host->syncToCurrentTime();
    // While the world plays, sync does not seek and resets the last sync time to -1, so the next
    // stopped sync seeks even at the same time.
    EXPECT_EQ(host->getLastSyncTime(), -1.0f) << "while the world plays";
    world->setPlaying(false);
    fake.take();
    host->syncToCurrentTime();
    EXPECT_EQ(fake.take(), Log{"seek a-1.avi -1000"}) << "after playing, the same time seeks again";

    host->hideMediaWindow();
    fake.take();
    world->setCurrentTime(40.0f);
    host->syncToCurrentTime();
    // Hidden, nothing is sought and the last sync time is reset as well.
    EXPECT_EQ(fake.take(), Log{}) << "hidden";
    EXPECT_EQ(host->getLastSyncTime(), -1.0f);
    host->showMediaWindow();
    EXPECT_EQ(fake.take(), Log{"show"}) << "showing syncs while still hidden, then shows";
    host->syncToCurrentTime();
    // At 40 with start 100 and offset 2000: -60 frames = -2000 ms + 2000 = 0.
    EXPECT_EQ(fake.take(), Log{"seek a-1.avi 0"});

    add("/m/s2-1.mp3", 100, 0);
    EXPECT_EQ(fake.take(), Log{"create /m/s2-1.mp3"}) << "a sound leaves the movie where it is";
    services.answers = {true};
    add("/m/b-1.avi", 100, 0);
    const Log calls = fake.take();
    // The new movie has start 100 and offset 0, so at time 40 it gets -60 frames = -2000 ms.
    EXPECT_EQ(calls.back(), "seek b-1.avi -2000") << "a new movie is put in place at once";

    host->removeAllTracks();
    // Removing all tracks also resets the last sync time, so the next movie added at the same time
    // is sought.
    EXPECT_EQ(host->getLastSyncTime(), -1.0f);
    add("/m/c-1.avi", 40, 0);
    // Start 40 at time 40 with offset 0 gives 0.
    EXPECT_EQ(fake.take().back(), "seek c-1.avi 0") << "after removing all, the same time seeks again";
}

TEST_F(MediaHost, RemovingAllOfAShownWindowHidesAndShowsIt) {
    host->showMediaWindow();
    add("/m/a-1.avi");
    fake.take();
    host->removeAllTracks();
    // A shown window is hidden and shown again around the emptying; a hidden one gets neither
    // call.
    EXPECT_EQ(fake.take(), (Log{"destroy a-1.avi", "hide", "show"}));
    EXPECT_TRUE(host->isWindowShown());
    host->hideMediaWindow();
    fake.take();
    host->removeAllTracks();
    EXPECT_EQ(fake.take(), Log{}) << "a hidden window stays hidden";
}

// --- world playback ---

TEST_F(MediaHost, WorldPlaybackStartsAndStopsTheTracks) {
    // Playback reaches the host only through the world's registration, which the constructor made.
    ASSERT_EQ(world->getRegisteredMediaTracks(), host.get());
    add("/m/a-5000.avi", 10, 500);
    add("/m/s-5000.wav", 20, 0);
    fake.take();
    world->setCurrentTime(9.0f);
    world->setPlaying(true);
    // 0.1 s at 30 fps is 3 frames, from 9 to 12. The movie starts at 10 and the sound at 20, so
    // only the movie starts.
    world->advancePlaybackBy(0.1f, false);  // 3 frames: time 12
    // 2 frames past its start at 30 fps is 66 ms after truncation, plus the 500 ms offset, giving
    // 566.
    EXPECT_EQ(fake.take(), Log{"play a-5000.avi 566"}) << "500 + 2 frames at 30 fps";
    EXPECT_TRUE(host->getTrackInfo(0)->playing) << "the world writes the entry's own record";
    EXPECT_EQ(host->getTrackInfo(0)->lastFrame, 12);
    // 0.3 s is 9 more frames, reaching 21. The sound is one frame past 20: 33 ms with offset 0.
    world->advancePlaybackBy(0.3f, false);  // time 21
    EXPECT_EQ(fake.take(), Log{"play s-5000.wav 33"});
    world->setPlaying(false);
    // Stopping the world stops every track in list order and clears each entry's playing flag.
    EXPECT_EQ(fake.take(), (Log{"stop a-5000.avi", "stop s-5000.wav"}));
    EXPECT_FALSE(host->getTrackInfo(0)->playing);
    EXPECT_FALSE(host->getTrackInfo(1)->playing);
}

// --- records ---

TEST_F(MediaHost, RecordsBelongToTheirEntries) {
    {
        // The caller's record is destroyed once addTrack returns; the entry must not depend on it.
        auto given = std::make_unique<kgiMediaTrackInfo>(placedAt(5, 7));
        host->addTrack("/m/a-1.avi", given.get());
    }  // the caller's record is gone
    kgiMediaTrackInfo* own = host->getTrackInfo(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->startFrame, 5);
    {
        auto replacement = std::make_unique<kgiMediaTrackInfo>(placedAt(40, 9));
        replacement->endFrame = 80;
        // setTrackInfo copies the fields into the entry's own record, keeping that record's
        // address.
        host->setTrackInfo(0, replacement.get());
    }
    EXPECT_EQ(host->getTrackInfo(0), own) << "copied in, the entry's record stays";
    EXPECT_EQ(own->startFrame, 40);
    EXPECT_EQ(own->endFrame, 80);
    // Passing the entry's own record, a null record, or an index with no entry leaves the fields
    // unchanged.
    host->setTrackInfo(0, own);
    host->setTrackInfo(0, nullptr);
    host->setTrackInfo(3, own);
    EXPECT_EQ(own->startFrame, 40);

    // Adding more tracks leaves the first one's record where it was.
    for (int i = 0; i < 20; ++i) add("/m/s" + std::to_string(i) + "-1.wav");
    // The record's address survives 20 more additions, so a pointer from getTrackInfo stays valid
    // while the list grows.
    EXPECT_EQ(host->getTrackInfo(0), own);
}

// --- media list ---

TEST(MediaListPaths, ListBesideTheTimesheet) {
    struct Case {
        const char* timesheet;
        const char* save;
        const char* load;
    };
    // A path ending in lowercase ".tl" is used as it stands. Any other path gets a "media" folder
    // beside it, with its extension, if any, replaced by ".tl". ".TL" is not recognised, and a dot
    // in a folder name is not an extension.
    const Case cases[] = {
        {"/a/b.ts", "/a/media/b.tl", "/a/media/b.tl"},
        {"/a/b.tl", "/a/b.tl", "/a/b.tl"},
        {"/a/b.TL", "/a/media/b.tl", "/a/media/b.tl"},
        {"/a/b", "/a/media/b.tl", "/a/media/b.tl"},
        {"/a.d/b", "/a.d/media/b.tl", "/a.d/media/b.tl"},
        {"b.ts", "media/b.tl", "media/b.tl"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kgiMediaHost::saveListPath(c.timesheet), c.save) << c.timesheet;
        EXPECT_EQ(kgiMediaHost::loadListPath(c.timesheet), c.load) << c.timesheet;
    }
}

TEST(MediaListParse, LinesAndPaths) {
    // One slash and 299 characters: a 300-character path, to show that paths are not cut to a
    // fixed buffer.
    const std::string longPath = "/" + std::string(299, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> paths;
        std::vector<int> numbers;  // start, end, offset of each item
    };
    // Lines shorter than five characters, and lines not starting with "[", are skipped. Without
    // the bracketed groups the path ends at the first blank. Once a number cannot be read, it and
    // every number after it keep 0: "[ 9, x ], [ 3 ]" yields 9, 0, 0.
    const Case cases[] = {
        {"two lines", "[ /m/a.avi ], [ 10, 450 ], [ 200 ]\n[ /m/s.wav ], [ 0, 30 ], [ -5 ]\n",
         {"/m/a.avi", "/m/s.wav"}, {10, 450, 200, 0, 30, -5}},
        {"CR LF", "[ /m/a.avi ], [ 10, 450 ], [ 200 ]\r\n[ /m/s.wav ], [ 0, 30 ], [ -5 ]\r\n",
         {"/m/a.avi", "/m/s.wav"}, {10, 450, 200, 0, 30, -5}},
        {"no last line end", "[ /m/a.avi ], [ 1, 2 ], [ 3 ]", {"/m/a.avi"}, {1, 2, 3}},
        {"a blank and brackets in the path", "[ /m/my clip [2], [ x ].avi ], [ 1, 2 ], [ 3 ]\n",
         {"/m/my clip [2], [ x ].avi"}, {1, 2, 3}},
        {"a 300-character path", "[ " + longPath + " ], [ 4, 5 ], [ 6 ]\n", {longPath}, {4, 5, 6}},
        {"short lines and lines without [", "[ a\n[\n\nplain text line\n[ /m/a.avi ], [ 1, 2 ], [ 3 ]\n",
         {"/m/a.avi"}, {1, 2, 3}},
        {"a five-character line with its end", "[ abc\n", {"abc"}, {0, 0, 0}},
        {"without the groups: up to the first blank", "[ /m/my clip.avi ] 7\n", {"/m/my"}, {0, 0, 0}},
        {"numbers that cannot be read keep 0", "[ /m/a.avi ], [ 9, x ], [ 3 ]\n", {"/m/a.avi"}, {9, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<kgiMediaListItem> items = kgiMediaHost::parseMediaList(c.text);
        ASSERT_EQ(items.size(), c.paths.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].path, c.paths[i]);
            EXPECT_EQ(items[i].startFrame, c.numbers[3 * i]);
            EXPECT_EQ(items[i].endFrame, c.numbers[3 * i + 1]);
            EXPECT_EQ(items[i].offsetMs, c.numbers[3 * i + 2]);
        }
    }
}

TEST_F(MediaHost, ListWrittenAndReadBack) {
    TempFolder dir("kgi_media_list");
    const std::string ts = (dir.path / "walk.ts").string();
    const std::string spaced = (dir.path / "my clips" / "a b-1000.avi").string();
    const std::string longName = (dir.path / (std::string(280, 'n') + "-10.wav")).string();
    add(spaced, 12, 300);
    add(longName, 4, -20);
    // Returns the number of lines written and creates the "media" folder beside the timesheet.
    EXPECT_EQ(host->saveMediaList(ts), 2) << "the media folder is made";
    const fs::path list = dir.path / "media" / "walk.tl";
    // Each line is "[ path ], [ start, end ], [ offset ]". The end written is 450: 15 s at the
    // fixture's 30 fps, whatever the clip's length.
    EXPECT_EQ(readFile(list), "[ " + spaced + " ], [ 12, 450 ], [ 300 ]\n[ " + longName +
                                  " ], [ 4, 450 ], [ -20 ]\n");

    // A stored end of 77 is written to the list, but loading recomputes the end at the then
    // current 10 fps, giving 150.
    host->getTrackInfo(0)->endFrame = 77;
    host->saveMediaList(ts);
    add("/m/extra-1.wav");
    fake.take();
    world->setFps(10.0f);
    // Loading without appending destroys the existing tracks, including the extra sound, before
    // the list's tracks are added.
    EXPECT_EQ(host->loadMediaList(ts, false), 2);
    const Log calls = fake.take();
    EXPECT_EQ(calls[0], "destroy a b-1000.avi") << "the old tracks go first";
    EXPECT_EQ(names(), (std::vector<std::string>{"a b-1000.avi", fs::path(longName).filename().string()}));
    EXPECT_EQ(host->getTrackInfo(0)->startFrame, 12);
    EXPECT_EQ(host->getTrackInfo(0)->offsetMs, 300);
    EXPECT_EQ(host->getTrackInfo(0)->endFrame, 150) << "15 seconds again, not the stored end";
    EXPECT_TRUE(host->getTrackInfo(0)->active);
    EXPECT_EQ(host->getTrackInfo(1)->offsetMs, -20);

    // Appending keeps the two tracks. The list's movie asks, the empty script answers yes, and the
    // old movie is removed: the result is long, movie, long, 3 in all.
    EXPECT_EQ(host->loadMediaList(ts, true), 3) << "appending keeps the tracks; the movie replaces the movie";
    EXPECT_EQ(names(), (std::vector<std::string>{fs::path(longName).filename().string(), "a b-1000.avi",
                                                 fs::path(longName).filename().string()}));
    // A timesheet with no list beside it loads nothing and leaves the tracks alone.
    EXPECT_EQ(host->loadMediaList((dir.path / "none.ts").string(), true), 0);
    EXPECT_EQ(host->getTrackCount(), 3);
    // Given the list path itself, ending in ".tl", the file is read directly.
    EXPECT_EQ(host->loadMediaList(list.string(), false), 2) << "the list itself";
}

TEST_F(MediaHost, AListThatCannotBeWrittenKeepsTheOldOne) {
    TempFolder dir("kgi_media_list_fail");
    add("/m/a-1.avi");
    // A file where the media folder should be.
    writeFile(dir.path / "media", "not a folder");
    // The "media" folder cannot be made over a file, so nothing is written and 0 is returned.
    EXPECT_EQ(host->saveMediaList((dir.path / "walk.ts").string()), 0);

    // The list itself a folder: the old content of a file stays elsewhere.
    const fs::path old = dir.path / "old.tl";
    writeFile(old, "[ /m/old.avi ], [ 1, 2 ], [ 3 ]\n");
    fs::create_directories(dir.path / "blocked.tl");
    // A list path that is a folder is refused with 0, and the folder is left as it was.
    EXPECT_EQ(host->saveMediaList((dir.path / "blocked.tl").string()), 0);
    EXPECT_TRUE(fs::is_directory(dir.path / "blocked.tl"));
    EXPECT_EQ(host->saveMediaList(old.string()), 1);
    // A plain list file is replaced wholly by the current tracks: start 0, 15 s at 30 fps, offset
    // 0.
    EXPECT_EQ(readFile(old), "[ /m/a-1.avi ], [ 0, 450 ], [ 0 ]\n");
}

// --- import ---

// A file of that name in a folder of the test's own: an open dialog takes
// only a file that exists.
std::string importableFile(const std::string& name) {
    // The folder is keyed by the owner's pid and is not removed afterwards; files in it are
    // rewritten on each call.
    const fs::path folder = fs::temp_directory_path() / ("kgi_media_import_" + std::to_string(kgiTestOwnerPid()));
    fs::create_directories(folder);
    // The temporary stream writes and closes at the end of the statement, so the file exists
    // before the dialog is asked.
    std::ofstream(folder / name) << "media\n";
    return (folder / name).string();
}

class MediaImport : public MediaHost {
protected:
    kgiScriptedDialogs dialogs;
    // The dialogs are installed after the base setup and removed before the base teardown, the
    // reverse order.
    void SetUp() override {
        MediaHost::SetUp();
        kgiFileDialogs::install(&dialogs);
    }
    void TearDown() override {
        kgiFileDialogs::install(nullptr);
        MediaHost::TearDown();
    }
};

TEST_F(MediaImport, TheDialogAsksForAMovieOrSoundAndAddsIt) {
    // A single scripted answer: the later importMediaFile call finds none left and sees a cancel.
    dialogs.answers = {importableFile("clip-3000.avi")};
    EXPECT_EQ(host->importMediaFile(), 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const kgiFileDialogRequest& r = dialogs.shown[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, "Import AV file...");
    // The video filter is the selected one; the audio and all-files filters follow it in this
    // order.
    EXPECT_EQ(r.filter, "Video files (*.wmv,*.mpg,*.mpeg,*.avi,*.mov)") << "the first, selected";
    EXPECT_EQ(r.otherFilters,
              (std::vector<std::string>{"Audio files (*.wav,*.mp3,*.ogg,*.aiff)", "All files (*.*)"}));
    EXPECT_EQ(r.extension, "mpg");
    const kgiMediaTrackInfo* info = host->getTrackInfo(0);
    EXPECT_EQ(info->startFrame, 0);
    // 15 s at 30 fps again; the 3000 ms length of the clip does not change the end frame.
    EXPECT_EQ(info->endFrame, 450);
    EXPECT_TRUE(info->active);
    EXPECT_FALSE(info->playing);
    EXPECT_EQ(info->offsetMs, 0);
    EXPECT_EQ(info->durationMs, 3000.0f);

    fake.take();
    EXPECT_EQ(host->importMediaFile(), -1) << "cancelled";
    EXPECT_EQ(fake.take(), Log{}) << "nothing opened";
    EXPECT_TRUE(services.boxes.empty()) << "no question on cancel";
}

TEST_F(MediaImport, AFileThePluginCannotPlayIsToldInABox) {
    const std::string bad = importableFile("bad-100.avi");
    dialogs.answers = {bad};
    services.boxes.clear();
    EXPECT_EQ(host->importMediaFile(), -1);
    // The box text is the message key, a line feed, then the full path of the refused file.
    EXPECT_EQ(services.boxes, Log{"Error|Er_Media_Play\n" + bad});
    EXPECT_EQ(host->getTrackCount(), 0);
}

TEST(MediaImportApp, TheChosenFileIsRememberedAndTheDialogStartsThere) {
    // Run in a child process, because the application rig and the remembered media path are
    // program-wide.
    EXPECT_IN_CHILD([] {
        kgiAppRig rig;
        rig.app->setMediaDir("/start/media");
        RecordingServices services;
        kgiCharacterServices::install(&services);
        kgiScriptedDialogs dialogs;
        kgiFileDialogs::install(&dialogs);
        {
            kgiMediaHost host(fakeFolder("whole"));
            const std::string clip = importableFile("clip-3000.avi");
            dialogs.answers = {clip};
            CHILD_CHECK(host.importMediaFile() == 1);
            CHILD_CHECK(dialogs.shown.back().folder == "/start/media");
            // The full path of the chosen file is remembered, not its folder, and the next dialog
            // opens at that path.
            CHILD_CHECK(rig.app->getMediaDir() == clip);
            CHILD_CHECK(host.importMediaFile() == -1);
            CHILD_CHECK(dialogs.shown.back().folder == clip);
            CHILD_CHECK(rig.app->getMediaDir() == clip);  // cancel keeps it
        }
        {
            kgiMediaHost unbound(fakeFolder("none"));
            dialogs.answers = {importableFile("other-10.avi")};
            CHILD_CHECK(unbound.importMediaFile() == -1);
            // An unbound host still shows the dialog, the third one here, but adds nothing and
            // returns -1.
            CHILD_CHECK(dialogs.shown.size() == 3u);  // the dialog still comes
        }
        kgiFileDialogs::install(nullptr);
        kgiCharacterServices::install(nullptr);
    });
}

} // namespace
