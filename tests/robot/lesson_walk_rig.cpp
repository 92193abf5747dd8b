/*
 * Drives the program's lesson mode from tests. get() builds one walk for the whole test binary: a
 * main window whose makers give a message host that records every page with the lesson clock's
 * value, answering services and file dialogs that hold a real modal box open for a set number of
 * idle passes, and, after useBoard, robot sessions whose port points at a simulated board. The
 * lesson clock moves only by CLOCK_STEP per read while start() runs and otherwise only when a test
 * sets it. Marks into the recorded texts and sounds let walkRows and walkToEnd compare only what
 * appeared since a row began. The expected order is start(), walkIntroduction(), walkRows() and
 * then walkToEnd(), each relying on the step and waiting state the one before left.
 */
#include "lesson_walk_rig.h"

#include "kgiCharacterServices.h"
#include "kgiFileDialog.h"
#include "kgiGLFrameButtons.h"
#include "kgiGLFrameline.h"
#include "kgiGLTsMgr.h"
#include "kgiMediaHost.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotSession.h"
#include "kgiSimBoard.h"
#include "kgiBoardPump.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiViewCanvas.h"
#include "kgiWorld.h"
#include "ksgViewpoint.h"

#include "session_support_test.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Start-up's argument list.
struct Arguments {
    // argv[0] for start-up; the mode text, when not empty, becomes argv[1].
    std::string program = "Zodarovu0";
    std::string mode;
    std::vector<char*> argv;

    // The pointers in argv point into this object's own strings, so they hold only while the
    // object stays where it is. An empty mode puts a null in argv[1], which also ends the list,
    // and argc is then 1; mode "2" gives argc 2 and argv {program, "2", nullptr}.
    explicit Arguments(const std::string& m) : mode(m) {
        argv = {program.data(), mode.empty() ? nullptr : this->mode.data(), nullptr};
    }
    int argc() const { return mode.empty() ? 1 : 2; }
};

// The ports a port map can name (COM1 to COM16), as the port box offers.
constexpr int COM_PORTS = 16;

// Set once the walk is made.
kgiLessonWalk* theWalk = nullptr;

// After the last test, while everything static still stands: the
// characters go, so that their freed trees are told to canvases and node
// groups that still exist (the world's own clean-up runs among the static
// destructors, after some of them).
class WalkEnvironment : public ::testing::Environment {
public:
    // Runs only if get() ever made the walk. Playback is stopped before the characters are
    // removed.
    void TearDown() override {
        if (!theWalk) return;
        kgiWorld::instance()->setPlaying(false);
        kgiTestRemoveCharacters();
    }
};
// Registered during static initialisation, so it runs for every test in the binary; the test
// framework owns and deletes the environment.
const ::testing::Environment* const walkEnvironment = ::testing::AddGlobalTestEnvironment(new WalkEnvironment);

} // namespace

// Drops at most one trailing newline: "abc\n" gives "abc", "abc\n\n" gives "abc\n", and an empty
// text stays empty.
std::string kgiWalkText::line() const {
    return !text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text;
}

// The message host's stand-in, also keeping each text with the clock and
// speaking from it on as the real window does.
class kgiLessonWalk::RecordingMessage : public kgiStandInMessage {
public:
    // The host shares the walk's message record, so the calls it logs are the ones
    // emptiedAfterLastText reads.
    explicit RecordingMessage(kgiLessonWalk& w) : kgiStandInMessage(w.messages), walk(w) {}
    // Each page is recorded before it is passed on, stamped with the walk's clock at that moment,
    // which is what walkToEnd and walkIntroduction measure times against.
    void showText(const std::string& text, const std::string& speech, int x, int y, int colorMode) override {
        // No step shows an empty page, nor one that says nothing.
        EXPECT_GT(text.size(), kgiLessonTexts::PRESENT_ABOVE)
            << "an empty page at step " << walk.step() << " page " << walk.page();
        EXPECT_GT(speech.size(), kgiLessonTexts::PRESENT_ABOVE)
            << "a page without speech at step " << walk.step() << " page " << walk.page();
        walk.texts.push_back(kgiWalkText{text, speech, x, y, colorMode, walk.clock});
        // With speakOnShow set, the window counts as speaking from the moment a page shows, so the
        // lesson holds its next page until a test calls setSpeaking(false).
        if (walk.speakOnShow) walk.messages.speaking = true;
        kgiStandInMessage::showText(text, speech, x, y, colorMode);
    }

private:
    kgiLessonWalk& walk;
};

// The answering services, kept open for the walk's idle passes.
class kgiLessonWalk::ModalAnswering : public kgiAnsweringServices {
public:
    // Every box first holds a modal window for passesWhileAsked idle passes, so the lesson's idle
    // work runs behind it, and only then returns the scripted answer from the base class.
    ModalAnswering(kgiLessonWalk& w, const kgiApp& a) : kgiAnsweringServices(a), walk(w) {}
    void showMessage(const std::string& caption, const std::string& text) override {
        walk.whileModal(walk.passesWhileAsked);
        kgiAnsweringServices::showMessage(caption, text);
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        walk.whileModal(walk.passesWhileAsked);
        return kgiAnsweringServices::askYesNo(caption, text);
    }
    bool inputText(const kgiInputRequest& request, std::string& text) override {
        walk.whileModal(walk.passesWhileAsked);
        return kgiAnsweringServices::inputText(request, text);
    }

private:
    kgiLessonWalk& walk;
};

// The file dialog: the walk's script answers once the modal window has
// stood for its passes.
class kgiLessonWalk::ModalFileDialogs : public kgiFileDialogs {
public:
    explicit ModalFileDialogs(kgiLessonWalk& w) : walk(w) {}
    // Works like the answering boxes but waits passesWhileChoosing passes and takes the path from
    // the walk's file-dialog script.
    bool choose(const kgiFileDialogRequest& request, std::string& path) override {
        walk.whileModal(walk.passesWhileChoosing);
        return walk.scripted.choose(request, path);
    }

private:
    kgiLessonWalk& walk;
};

kgiLessonWalk::kgiLessonWalk() = default;

// Opens a real dialog box and runs the toolkit's modal loop until the application's idle counter
// has moved by passes. The asking counter makes a box opened from inside that loop return at once,
// so the boxes never nest.
void kgiLessonWalk::whileModal(int passes) {
    // A box opened by a pass inside another box is answered at once.
    if (passes <= 0 || asking > 0) return;
    ++asking;
    // A modal window over the main window, closed once the idle task has
    // run the passes behind it (the toolkit's modal loop runs it, as it
    // does behind a real box).
    kgiApp& a = app();
    FX::FXDialogBox box(main, "Asked", FX::DECOR_TITLE, 0, 0, 200, 100);
    // A timer checks the idle counter and rearms itself until enough passes have run; with passes
    // 3 and opened 100, the box is cancelled once the counter reaches 103.
    const long opened = a.getIdlePasses();
    kgiTimeoutAction close;
    close.action = [&] {
        if (a.getIdlePasses() >= opened + passes)
            box.handle(&box, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
        else
            a.addTimeout(&close, kgiTimeoutAction::ID_FIRE, 5);
    };
    a.addTimeout(&close, kgiTimeoutAction::ID_FIRE, 5);
    // Blocks here until the timer cancels the box.
    box.execute(FX::PLACEMENT_OWNER);
    // close lives on this stack frame, so any timeout still pending is removed before the function
    // returns.
    a.removeTimeout(&close, kgiTimeoutAction::ID_FIRE);
    // Holds the passes actually run behind the box, which can be more than passes, because the
    // check only runs when the timer fires.
    lastModalPasses = a.getIdlePasses() - opened;
    --asking;
}

// Both statics are set up once. theWalk is set so that the environment's tear-down knows a walk
// exists, and open() runs a single time; if it failed, every later call adds a test failure.
kgiLessonWalk& kgiLessonWalk::get() {
    // Never destroyed: the application it plugs into lives as long.
    static kgiLessonWalk* walk = theWalk = new kgiLessonWalk();
    static const bool opened = walk->open();
    if (!opened) ADD_FAILURE() << "the walk's windows could not be set up";
    return *walk;
}

// Returns false without a test application, if the main window never shows with a canvas, if the
// factory robot cannot load, or if the step files cannot be copied.
bool kgiLessonWalk::open() {
    kgiApp* application = kgiTestApp();
    if (!application) return false;
    kgiApp& a = *application;
    // The fixture texts speak only in English.
    if (a.getSettings().language != 0) a.loadLanguage(0);
    // The program installs the joint table before start-up.
    kgiRobotJointTable::instance();
    // Playback moves only by the test's steps, never by the time the
    // passes took.
    kgiWorld::instance()->setPlaybackClock([] { return 0.0f; });
    kgiLessonManager* m = kgiLessonManager::instance();
    // While autoAdvance is on, each read of the lesson clock moves it on by CLOCK_STEP, so the
    // waits during start-up pass by themselves. Otherwise the clock stands still until a test sets
    // it.
    m->setClock([this] {
        if (autoAdvance) clock += CLOCK_STEP;
        return clock;
    });
    a.setLessonManager(m);

    // The makers must be set before start-up makes the options dialog, robot session, sound player
    // and message host. useBoard later replaces only the robot-session maker.
    kgiAppMakers makers;
    makers.optionsDialog = &kgiOptionsDialog::make;
    makers.robotSession = []() -> kgiRobotConnection* { return new kgiRobotSession(); };
    makers.soundPlayer = [this]() -> kgiSoundOutput* { return new kgiStandInSound(sounds); };
    makers.msgWindowHost = [this]() -> kgiMessageHost* { return new RecordingMessage(*this); };
    a.setMakers(makers);
    // The services are installed by raw pointer, and the walk keeps ownership of them; the walk
    // itself is never destroyed.
    answering = std::make_unique<ModalAnswering>(*this, a);
    kgiCharacterServices::install(answering.get());
    fileDialogs = std::make_unique<ModalFileDialogs>(*this);
    kgiFileDialogs::install(fileDialogs.get());

    main = new kgiTimesheetWindow(&a);
    main->create();
    a.setMainWindow(main);
    a.setTimelineCanvas(main->timelineCanvas());
    if (!kgiTestRunUntil([&] { return main->shown() && !a.getCanvases().empty(); })) return false;
    // Kept so that titleSuffix can strip it.
    baseTitle = main->getTitle().text();

    // The program without a lesson, once: the model's folders known (the
    // step files' place) and canvas 0 centred on the robot.
    if (!kgiTestLoadFactoryRobot()) return false;
    // Two passes let the load settle before canvas 0's view is saved as the centred matrix.
    idle(2);
    centred = viewMatrix();

    // The shipped step files as staged, before a fixture replaces one.
    const std::filesystem::path tutorial =
        std::filesystem::path(kgiLessonManager::stepFilePath(a.getBaseDir(), a.getModelId(), 0, 1)).parent_path();
    shipped = tutorial.parent_path() / "tutorial.shipped";
    std::error_code error;
    std::filesystem::remove_all(shipped, error);
    // copy clears error when it succeeds, so the result reflects the copy and not the removal
    // before it.
    std::filesystem::copy(tutorial, shipped, std::filesystem::copy_options::recursive, error);
    return !error;
}

// Puts back the file of the same name from the saved copy, for the current language and this mode.
void kgiLessonWalk::useShippedStepFile(int mode) {
    const kgiApp& a = app();
    const std::filesystem::path path =
        kgiLessonManager::stepFilePath(a.getBaseDir(), a.getModelId(), a.getSettings().language, mode);
    std::error_code error;
    std::filesystem::copy_file(shipped / path.filename(), path, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) ADD_FAILURE() << "the shipped step file could not be put back: " << path << ": " << error.message();
}

// The bank chooses between step texts (0) and the notice (1); the value comes back without its
// trailing newline, as recorded pages are compared.
std::string kgiLessonWalk::pageLine(int step, int page, int bank) const {
    kgiWalkText t;
    t.text = manager().getTexts().get(bank, 0, page, step);
    return t.line();
}

// label(2, 3, 0) gives "m2 s3 p0"; a notice label has n in place of s.
std::string kgiLessonWalk::label(int mode, int step, int page) {
    return "m" + std::to_string(mode) + " s" + std::to_string(step) + " p" + std::to_string(page);
}

std::string kgiLessonWalk::noticeLabel(int mode, int step, int page) {
    return "m" + std::to_string(mode) + " n" + std::to_string(step) + " p" + std::to_string(page);
}

// Writes a "[s]" header for every step from 0 to lastStep, then one ":0,0,p" line and a label per
// page. The page count comes from pages and defaults to 2 for step 0 and 1 for the other steps,
// clamped to 1..PAGES; lastStep 2 with an empty map gives two, one and one pages.
void kgiLessonWalk::writeStepFile(int mode, int lastStep, const std::map<int, int>& pages) {
    const kgiApp& a = app();
    const std::filesystem::path path =
        kgiLessonManager::stepFilePath(a.getBaseDir(), a.getModelId(), a.getSettings().language, mode);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int s = 0; s <= lastStep; ++s) {
        const auto it = pages.find(s);
        const int count = std::clamp(it != pages.end() ? it->second : (s == 0 ? 2 : 1), 1,
                                     kgiLessonTexts::PAGES);
        out << "[" << s << "]\n";
        for (int p = 0; p < count; ++p) out << ":0,0," << p << "\n" << label(mode, s, p) << "\n";
    }
    // The notices last: a bank chosen stays chosen for the lines after it.
    out << "[" << NOTICE << "]\n:1,0,0\n" << noticeLabel(mode, NOTICE, 0) << "\n";
    // The stream's failure state is sticky, so this one check covers every write above.
    if (!out) ADD_FAILURE() << "the step file could not be written: " << path;
}

// Clears every record from an earlier run and removes the characters before start-up, so texts and
// sounds hold only this lesson's output.
bool kgiLessonWalk::start(int mode) {
    kgiApp& a = app();
    texts.clear();
    messages.record.clear();
    sounds.played.clear();
    messages.speaking = false;
    kgiTestRemoveCharacters();
    Arguments args(std::to_string(mode));
    autoAdvance = true;
    a.startUp(args.argc(), args.argv.data());
    // The introduction shows its first page from an idle pass once its
    // wait is over, as the program's event loop runs it.
    const bool shown = !a.isLessonMode() || idleUntil([&] { return waiting() || !a.isLessonMode(); });
    // From here the clock stands still, so rows control every second the lesson sees.
    autoAdvance = false;
    return shown && world().getCurrentCharacter() != nullptr && a.isLessonMode();
}

kgiApp& kgiLessonWalk::app() const { return *kgiTestApp(); }

kgiLessonManager& kgiLessonWalk::manager() const { return *kgiLessonManager::instance(); }

kgiWorld& kgiLessonWalk::world() const { return *kgiWorld::instance(); }

// Null when there is no options dialog, or when it is of another type.
kgiOptionsDialog* kgiLessonWalk::optionsDialog() const {
    return dynamic_cast<kgiOptionsDialog*>(app().getOptionsDialog());
}

kgiGLTsMgr& kgiLessonWalk::timeline() const { return *main->getCanvas()->getManager(); }

kgiGLFrameButtons& kgiLessonWalk::frameButtons() const { return *timeline().getFrameButtons(); }

void kgiLessonWalk::useMediaHost() {
    world().setMediaTracksMaker([]() -> kgiMediaTracks* { return kgiMediaHost::instance(); });
}

// Sixteen floats from canvas 0's viewpoint matrix; empty when there is no canvas or no viewpoint.
std::vector<float> kgiLessonWalk::viewMatrix() const {
    const std::vector<kgiViewCanvas*>& canvases = app().getCanvases();
    ksgViewpoint* vp = canvases.empty() ? nullptr : canvases[0]->getViewpoint();
    if (!vp) return {};
    const kmlMatrix4 m = vp->getMatrix();
    return std::vector<float>(static_cast<const float*>(m), static_cast<const float*>(m) + 16);
}

int kgiLessonWalk::mode() const { return manager().getMode(); }
int kgiLessonWalk::step() const { return manager().getStep(); }
int kgiLessonWalk::page() const { return manager().getPage(); }
bool kgiLessonWalk::waiting() const { return manager().isWaiting(); }

void kgiLessonWalk::idle(int passes) {
    // Counts the checks of the condition, so the wait ends after it has been asked passes times;
    // the test fails if the wait limit comes first.
    int n = 0;
    EXPECT_TRUE(idleUntil([&] { return ++n >= passes; })) << passes << " passes took longer than a wait";
}

bool kgiLessonWalk::idleUntil(const std::function<bool()>& done, kgiTestWaitLimit limit) {
    return kgiTestRunUntil(done, limit);
}

kgiWalkText kgiLessonWalk::lastShown() const { return texts.empty() ? kgiWalkText() : texts.back(); }

std::vector<kgiWalkText> kgiLessonWalk::textsSince(std::size_t mark) const {
    // A mark at or past the end gives an empty list.
    if (mark >= texts.size()) return {};
    return std::vector<kgiWalkText>(texts.begin() + static_cast<std::ptrdiff_t>(mark), texts.end());
}

// Walks the message calls from the newest. It is true only if a hideWindow comes after the last
// showText, and false if there is no such call at all.
bool kgiLessonWalk::emptiedAfterLastText() const {
    const std::vector<std::string>& calls = messages.record.calls;
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (*it == "hideWindow") return true;
        if (it->compare(0, 9, "showText(") == 0) return false;
    }
    return false;
}

// Only the sound ids, the first of each recorded pair.
std::vector<int> kgiLessonWalk::soundsSince(std::size_t mark) const {
    std::vector<int> ids;
    for (std::size_t i = mark; i < sounds.played.size(); ++i) ids.push_back(sounds.played[i].first);
    return ids;
}

namespace {
// Whether byte i of the main window's record governs something: a widget
// the window has, or one of its two flags.
bool mainByteShown(const kgiTimesheetWindow& w, int i, bool* enabled) {
    // The two flag kinds are read from the window itself. Any other byte counts only if the window
    // has a widget for it, so the enabled set and the full set cover the same bytes.
    const kgiLockTarget t = kgiMainCommandTable::target(i);
    if (t.kind == kgiLockTarget::SHORTCUTS) {
        *enabled = w.getShortcutsEnabled();
        return true;
    }
    if (t.kind == kgiLockTarget::REFRESH) {
        *enabled = w.getRefreshEnabled();
        return true;
    }
    FX::FXWindow* widget = w.lockWidget(i);
    if (!widget) return false;
    *enabled = widget->isEnabled();
    return true;
}
} // namespace

std::set<int> kgiLessonWalk::mainEnabled() const {
    std::set<int> on;
    for (int i = 0; i < kgiMainCommandLocks::SIZE; ++i) {
        bool enabled = false;
        if (mainByteShown(*main, i, &enabled) && enabled) on.insert(i);
    }
    return on;
}

// Static so it can be called on its own; it goes through get() for the window.
std::set<int> kgiLessonWalk::allMainBytes() {
    std::set<int> all;
    const kgiLessonWalk& walk = get();
    for (int i = 0; i < kgiMainCommandLocks::SIZE; ++i) {
        bool enabled = false;
        if (mainByteShown(*walk.main, i, &enabled)) all.insert(i);
    }
    return all;
}

// Both sets are empty when there is no options dialog. Only bytes with a widget count.
std::set<int> kgiLessonWalk::optionsEnabled() const {
    std::set<int> on;
    if (const kgiOptionsDialog* d = optionsDialog())
        for (int byte : kgiOptionsDialog::GOVERNED_BYTES)
            if (FX::FXWindow* widget = d->governedWidget(byte); widget && widget->isEnabled()) on.insert(byte);
    return on;
}

std::set<int> kgiLessonWalk::allOptionsBytes() const {
    std::set<int> all;
    if (const kgiOptionsDialog* d = optionsDialog())
        for (int byte : kgiOptionsDialog::GOVERNED_BYTES)
            if (d->governedWidget(byte)) all.insert(byte);
    return all;
}

// With base title "T" and title "T     Step2", this gives "     Step2"; a title without the base
// prefix comes back whole.
std::string kgiLessonWalk::titleSuffix() const {
    const std::string title = main->getTitle().text();
    return title.compare(0, baseTitle.size(), baseTitle) == 0 ? title.substr(baseTitle.size()) : title;
}

// Sends the command as a menu would, with the window as its own sender.
long kgiLessonWalk::mainCommand(int id) { return main->handle(main, FXSEL(FX::SEL_COMMAND, id), nullptr); }

long kgiLessonWalk::optionsCommand(int id) {
    kgiOptionsDialog* d = optionsDialog();
    return d ? d->handle(d, FXSEL(FX::SEL_COMMAND, id), nullptr) : 0;
}

// Sets the current and selected item before sending, so the handler sees the list as a click
// leaves it. Rows outside 0..count-1 send nothing and return false.
bool kgiLessonWalk::choose(FX::FXList* list, int id, int row) {
    kgiOptionsDialog* d = optionsDialog();
    if (!d || !list || row < 0 || row >= list->getNumItems()) return false;
    list->setCurrentItem(row);
    list->selectItem(row);
    // As the list sends it on a click: the row in the data.
    d->handle(list, FXSEL(FX::SEL_COMMAND, id), reinterpret_cast<void*>(static_cast<FX::FXival>(row)));
    return true;
}

bool kgiLessonWalk::chooseSample(int row) {
    const kgiOptionsDialog* d = optionsDialog();
    return d && choose(d->widgets().sampleList, kgiOptionsDialog::ID_SAMPLE_LIST, row);
}

bool kgiLessonWalk::chooseRobotMotion(int row) {
    const kgiOptionsDialog* d = optionsDialog();
    return d && choose(d->widgets().remoconList, kgiOptionsDialog::ID_REMOCON_LIST, row);
}

// Ports are 1-based and items 0-based: port 3 picks item 2. A port past the box's item count
// returns false.
bool kgiLessonWalk::chooseComPort(int port) {
    kgiOptionsDialog* d = optionsDialog();
    if (!d) return false;
    FX::FXComboBox* box = d->widgets().comPort;
    if (port < 1 || port > box->getNumItems()) return false;
    box->setCurrentItem(port - 1);
    // As the box sends it when a line of its list is picked: the text.
    d->handle(box, FXSEL(FX::SEL_COMMAND, kgiOptionsDialog::ID_COM_PORT),
              const_cast<char*>(box->getText().text()));
    return true;
}

// Flips the check first and then sends its new state, as a click does, so calling this twice turns
// a setting on and back off.
long kgiLessonWalk::clickOptionsCheck(FX::FXMenuCheck* check, int id) {
    kgiOptionsDialog* d = optionsDialog();
    if (!d || !check) return 0;
    check->setCheck(!check->getCheck());
    return d->handle(check, FXSEL(FX::SEL_COMMAND, id), reinterpret_cast<void*>(FX::FXuval(check->getCheck())));
}

// Each session made later uses the stepping clock and points the given port at the board's device.
// Only if that succeeds, the lines added to the port map name every other port from COM1 to COM16
// as no_device under the test base folder. The board is captured by reference, so it must outlive
// every session made from these makers.
void kgiLessonWalk::useBoard(kgiSimBoard& board, int port) {
    kgiAppMakers makers = app().getMakers();
    const std::string missing = (std::filesystem::path(kgiTestBaseDir()) / "no_device").string();
    makers.robotSession = [&board, port, missing]() -> kgiRobotConnection* {
        auto* session = new kgiRobotSession();
        session->setTimeSource(kgiTestSession::steppingClock);
        kgiRobotLink& link = session->getLink();
        if (kgiPointPortAt(link, static_cast<unsigned>(port), board.devicePath())) {
            std::ofstream map(link.portMapFile, std::ios::app);
            for (int p = 1; p <= COM_PORTS; ++p)
                if (p != port) map << "COM" << p << "=" << missing << "\n";
        }
        return session;
    };
    app().setMakers(makers);
}

// True once a session exists, the channel's machines are idle, its busy count is zero and no
// information read is running.
bool kgiLessonWalk::settleLink(kgiTestWaitLimit limit) {
    constexpr uint32_t CH = kgiRobotSession::CHANNEL;
    return idleUntil(
        [&] {
            auto* session = dynamic_cast<kgiRobotSession*>(app().getRobotSession());
            if (!session) return false;
            const kgiRobotLink& link = session->getLink();
            return link.machinesIdle(CH) && link.linkBusy[CH] == 0 && !session->isInfoReading();
        },
        limit);
}

// Builds the bytes the board received, in order and without garbled ones, and searches them for
// the four-byte sequence ending in the motion number.
bool kgiLessonWalk::boardGotPlay(kgiSimBoard& board, int motion) {
    const uint8_t play[] = {0xF8, 0x40, 0x01, static_cast<uint8_t>(motion)};
    std::vector<uint8_t> bytes;
    for (const kgiSimBoard::Received& r : board.received())
        if (!r.garbled) bytes.push_back(r.byte);
    return std::search(bytes.begin(), bytes.end(), std::begin(play), std::end(play)) != bytes.end();
}

bool kgiLessonWalk::pressFrameButton(int button) {
    kgiGLFrameButtons& b = frameButtons();
    // The group is divided into columns of two thirds of the half width: with half width 90, group
    // x 10 and button 2, width is 60 and x is 10 + 120 + 30 = 160.
    const int width = 2 * b.getHalfWidth() / 3;
    const int x = b.getGroupX() + width * button + width / 2;
    // y lies midway between the buttons' top and the bottom of their pictures.
    const int y = (b.getY() + b.getPictureBottom()) / 2;
    return b.onMouse(kgiGLWidget::BUTTON_LEFT, kgiGLWidget::ACTION_PRESS, 0, x, y);
}

// Advances by the frames left plus two, in seconds: end 100, current 40 and 30 fps give 62 / 30,
// about 2.07 s. A zero fps counts as 1, and playback is stopped if it is still on afterwards.
void kgiLessonWalk::playToEnd() {
    kgiWorld& w = world();
    if (!w.isPlaying()) return;
    const float fps = w.getFps() > 0.0f ? w.getFps() : 1.0f;
    w.advancePlaybackBy((w.getEndFrame() - w.getCurrentTime() + 2.0f) / fps, false);
    if (w.isPlaying()) w.setPlaying(false);
}

namespace {
// A mouse event for the time line's canvas.
FX::FXEvent canvasEvent(FX::FXuint type, int x, int y, int clicks) {
    // The zeroed event carries no modifier state.
    FX::FXEvent e{};  // no modifier held
    e.type = type;
    e.win_x = e.root_x = x;
    e.win_y = e.root_y = y;
    e.click_count = clicks;
    return e;
}

// Any button other than right or middle counts as left.
FX::FXuint pressOf(int button) {
    return button == kgiGLWidget::BUTTON_RIGHT    ? FX::SEL_RIGHTBUTTONPRESS
           : button == kgiGLWidget::BUTTON_MIDDLE ? FX::SEL_MIDDLEBUTTONPRESS
                                                  : FX::SEL_LEFTBUTTONPRESS;
}

FX::FXuint releaseOf(int button) {
    return button == kgiGLWidget::BUTTON_RIGHT    ? FX::SEL_RIGHTBUTTONRELEASE
           : button == kgiGLWidget::BUTTON_MIDDLE ? FX::SEL_MIDDLEBUTTONRELEASE
                                                  : FX::SEL_LEFTBUTTONRELEASE;
}
} // namespace

// The main window is given as the sender of each canvas event.
void kgiLessonWalk::timelinePress(int button, int x, int y, int clicks) {
    FX::FXEvent e = canvasEvent(pressOf(button), x, y, clicks);
    main->getCanvas()->handle(main, FXSEL(e.type, 0), &e);
}

void kgiLessonWalk::timelineMotion(int x, int y) {
    FX::FXEvent e = canvasEvent(FX::SEL_MOTION, x, y, 0);
    main->getCanvas()->handle(main, FXSEL(e.type, 0), &e);
}

void kgiLessonWalk::timelineRelease(int button, int x, int y) {
    FX::FXEvent e = canvasEvent(releaseOf(button), x, y, 1);
    main->getCanvas()->handle(main, FXSEL(e.type, 0), &e);
}

// The centre of frame f's column in the key row.
kgiLessonWalk::Point kgiLessonWalk::keyPoint(int f) const {
    const kgiGLFrameline& line = *timeline().getFrameLine();
    return {line.columnOf(f) + line.getPixelsPerFrame() / 2, line.getY() + line.getKeyRowHeight() / 2};
}

// Same x as keyPoint, with y midway between the bottom of the key row and the bottom of the frame
// line.
kgiLessonWalk::Point kgiLessonWalk::timePoint(int f) const {
    const kgiGLFrameline& line = *timeline().getFrameLine();
    const int keyBottom = line.getY() + line.getKeyRowHeight();
    return {keyPoint(f).x, (keyBottom + line.getY() + line.getHeight()) / 2};
}

// One motion halfway along and one at the target, so the canvas sees a drag and not a jump.
void kgiLessonWalk::dragKey(int button, int from, int to) {
    const Point a = keyPoint(from);
    const Point b = keyPoint(to);
    timelinePress(button, a.x, a.y);
    timelineMotion((a.x + b.x) / 2, b.y);
    timelineMotion(b.x, b.y);
    timelineRelease(button, b.x, b.y);
}

// For each row: checks the step and that the lesson waits, compares both enabled sets, runs the
// action, then compares sounds, the next step and the texts shown since the row began. It stops at
// the first row whose step is wrong or that does not wait, or after any fatal failure.
bool kgiLessonWalk::walkRows(int finalStep, const std::vector<kgiWalkRow>& rows) {
    for (const kgiWalkRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(step(), row.step);
        EXPECT_TRUE(waiting());
        if (step() != row.step || !waiting()) return false;
        EXPECT_EQ(mainEnabled(), row.mainEnabled);
        EXPECT_EQ(optionsEnabled(), row.optionsEnabled);
        // Marks taken before act, so the comparisons after it see only this row's output.
        const std::size_t soundsBefore = soundMark();
        const std::size_t textsBefore = textMark();

        row.act(*this);
        EXPECT_EQ(soundsSince(soundsBefore), row.sounds);
        EXPECT_EQ(step(), row.next);
        if (row.playing) {
            // Playback stands until the test moves it: the lesson's steps
            // meanwhile set nothing up.
            EXPECT_TRUE(world().isPlaying());
            idle(3);
            EXPECT_TRUE(world().isPlaying());
            EXPECT_FALSE(waiting()) << "set up while playback runs";
            EXPECT_EQ(textMark(), textsBefore) << "a text while playback runs";
            playToEnd();
        }
        // A step before the final one sets up and waits. The final step is left unwaited for
        // walkToEnd, so it gets only two passes.
        if (row.next < finalStep) {
            const bool settled = idleUntil([&] { return waiting(); });
            EXPECT_TRUE(settled) << "step " << row.next << " never waited";
            if (!settled) return false;
        } else {
            idle(2);
        }
        const std::vector<kgiWalkText> texts = textsSince(textsBefore);
        EXPECT_EQ(texts.size(), row.shown.size());
        for (std::size_t i = 0; i < texts.size() && i < row.shown.size(); ++i) {
            const kgiWalkRow::Shown& expected = row.shown[i];
            // An expected colour of 1 is a notice, read from bank 1; every page shows at x 350.
            EXPECT_EQ(texts[i].line(), pageLine(expected.step, 0, expected.colour == 1 ? 1 : 0));
            EXPECT_EQ(texts[i].x, 350);
            EXPECT_EQ(texts[i].y, expected.y) << texts[i].line();
            EXPECT_EQ(texts[i].colour, expected.colour) << texts[i].line();
        }
        if (row.check) row.check(*this);
        // A fatal failure in the row's check would leave later rows running on a broken state.
        if (::testing::Test::HasFatalFailure()) return false;
    }
    return true;
}

::testing::AssertionResult kgiLessonWalk::walkIntroduction() {
    using ::testing::AssertionFailure;
    // The introduction's first page must show at the upper message place in colour 0, more than 2
    // s into the clock that start-up ran forward.
    const kgiWalkText first = lastShown();
    if (step() != 0 || !waiting()) return AssertionFailure() << "not in the introduction: step " << step();
    if (first.line() != pageLine(0, 0)) return AssertionFailure() << "first page: \"" << first.line() << "\"";
    if (first.x != kgiLessonManager::MESSAGE_X || first.y != kgiLessonManager::MESSAGE_Y_UPPER || first.colour != 0)
        return AssertionFailure() << "first page at (" << first.x << ", " << first.y << ") in colour mode "
                                  << first.colour;
    if (!(first.clock > 2.0f)) return AssertionFailure() << "first page after " << first.clock << " s";
    // Each further page once the one before has been spoken, as long as
    // the file has them.
    const kgiLessonTexts& t = manager().getTexts();
    // Walks the further pages for as long as both isPresent checks hold for page p.
    for (int p = 1; p < kgiLessonTexts::PAGES && t.isPresent(0, 0, p, 0) && t.isPresent(0, 1, p, 0); ++p) {
        const std::size_t shownBefore = textMark();
        // Two passes while the window still speaks must show nothing new; only the release lets
        // page p come.
        idle(2);
        if (textMark() != shownBefore) return AssertionFailure() << "page " << p << " while page " << p - 1 << " spoke";
        setSpeaking(false);
        if (!idleUntil([&] { return page() == p; })) return AssertionFailure() << "no page " << p;
        if (lastShown().line() != pageLine(0, p))
            return AssertionFailure() << "page " << p << ": \"" << lastShown().line() << "\"";
    }
    setSpeaking(false);
    if (!idleUntil([&] { return step() == 1 && waiting(); }))
        return AssertionFailure() << "step 1 was not set up: step " << step();
    if (lastShown().line() != pageLine(1, 0))
        return AssertionFailure() << "step 1 shows \"" << lastShown().line() << "\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult kgiLessonWalk::walkToEnd(int finalStep, const std::function<void(int page)>& onPage) {
    using ::testing::AssertionFailure;
    // Every page counts as speaking as soon as it shows. Restore puts the earlier setting back on
    // every return.
    const bool speakingShows = speakOnShow;
    speakOnShow = true;
    struct Restore {
        kgiLessonWalk& w;
        bool on;
        ~Restore() { w.speakOnShow = on; }
    } restore{*this, speakingShows};

    playToEnd();
    idle(2);
    const int m = mode();
    if (m <= 0) return AssertionFailure() << "no lesson runs";
    // After playback, the final step must have begun and not be waiting.
    if (step() != finalStep || waiting())
        return AssertionFailure() << "not at the final step's start: step " << step() << (waiting() ? " waiting" : "");

    // Nothing before 4 s of the step.
    const float began = manager().getStepTimer();
    std::size_t mark = textMark();
    if (clock < began + 3.9f) {
        clock = began + 3.9f;
        idle(3);
        if (textMark() != mark)
            return AssertionFailure() << "the final text showed " << clock - began << " s into the step";
    }
    if (clock < began + 4.1f) clock = began + 4.1f;
    if (!idleUntil([&] { return textMark() > mark; }))
        return AssertionFailure() << "the final text never showed";
    kgiWalkText first = texts[mark];
    if (first.line() != pageLine(finalStep, 0) || first.x != 350 || first.y != 40 || first.colour != 0)
        return AssertionFailure() << "final text \"" << first.line() << "\" at (" << first.x << ", " << first.y
                                  << ") colour " << first.colour;
    if (!(first.clock - began > 4.0f))
        return AssertionFailure() << "the final text showed " << first.clock - began << " s into the step";
    const float shownAt = first.clock;

    // Each page while the previous one has been spoken.
    for (int p = 0;; ++p) {
        idle(2);
        if (onPage) onPage(p);
        clock += 0.25f;
        idle(2);
        if (mode() <= 0) return AssertionFailure() << "the lesson ended while page " << p << " was spoken";
        if (textMark() != mark + static_cast<std::size_t>(p) + 1)
            return AssertionFailure() << "a text showed while page " << p << " was spoken";
        setSpeaking(false);
        const kgiLessonTexts& t = manager().getTexts();
        if (!(t.isPresent(0, 0, p + 1, finalStep) && t.isPresent(0, 1, p + 1, finalStep))) break;
        if (!idleUntil([&] { return textMark() > mark + static_cast<std::size_t>(p) + 1; }))
            return AssertionFailure() << "page " << p + 1 << " never showed";
        const kgiWalkText& next = texts.back();
        if (next.line() != pageLine(finalStep, p + 1) || next.y != 40 || next.colour != 0)
            return AssertionFailure() << "page " << p + 1 << " showed as \"" << next.line() << "\" at y " << next.y;
    }
    const std::size_t allPages = textMark();

    // Spoken to its end before 4 s: the lesson stays until 4 s have passed.
    idle(3);
    // Pages spoken before 3.9 s: the lesson must still run both now and at 3.9 s after the final
    // text.
    if (clock - shownAt < 3.9f) {
        if (mode() <= 0)
            return AssertionFailure() << "the lesson ended " << clock - shownAt << " s after the final text";
        clock = shownAt + 3.9f;
        idle(3);
        if (mode() <= 0)
            return AssertionFailure() << "the lesson ended " << clock - shownAt << " s after the final text";
    }
    // Past 4 s, but the window speaks: still not.
    setSpeaking(true);
    // At 6 s the lesson must still wait while the window speaks; only the release lets it end.
    clock = shownAt + 6.0f;
    idle(3);
    if (mode() <= 0) return AssertionFailure() << "the lesson ended while the window spoke";
    setSpeaking(false);
    if (!idleUntil([&] { return mode() <= 0; })) return AssertionFailure() << "the lesson never ended";

    // After the end: no further page, no lesson mode, every command and permission enabled, and
    // the message window emptied after its last text.
    if (textMark() != allPages) return AssertionFailure() << "a text showed after the final pages";
    if (app().isLessonMode()) return AssertionFailure() << "the application still is in a lesson";
    if (mainEnabled() != allMainBytes())
        return AssertionFailure() << "not every command of the main window is enabled";
    if (optionsDialog() && optionsEnabled() != allOptionsBytes())
        return AssertionFailure() << "not every command of the options window is enabled";
    for (int i = 0; i < kgiLessonControl::PERMISSION_COUNT; ++i)
        if (!manager().getPermission(i)) return AssertionFailure() << "permission " << i << " still off";
    if (!emptiedAfterLastText()) return AssertionFailure() << "the message window was not emptied";
    return ::testing::AssertionSuccess();
}
