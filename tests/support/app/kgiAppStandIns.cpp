#include "support/app/kgiAppStandIns.h"

#include "kgiApp.h"

#include <fx.h>

namespace {
// Joins the arguments with commas and no spaces, for example call("renameSlot", {"walk", "3"})
// gives "renameSlot(walk,3)"; an empty list gives "name()".
std::string call(const char* name, std::initializer_list<std::string> args) {
    std::string s = name;
    s += '(';
    bool first = true;
    for (const std::string& a : args) {
        if (!first) s += ',';
        s += a;
        first = false;
    }
    return s + ')';
}

// Bools pass through here too, so true is recorded as "1" and false as "0", as in
// "isExpectedKey(1)".
std::string num(long v) { return std::to_string(v); }
} // namespace

// Counts exact matches and entries that continue with '(' right after the name, so "nextStep"
// counts "nextStep" and "nextStep(2)" but not "nextStepX".
int kgiCallRecord::count(const std::string& name) const {
    int n = 0;
    for (const std::string& c : calls)
        if (c == name || (c.size() > name.size() && c.compare(0, name.size(), name) == 0 && c[name.size()] == '('))
            ++n;
    return n;
}

// --- lesson manager ---

void kgiStandInLesson::setMode(int m) {
    mode = m;
    record.add(call("setMode", {num(m)}));
}

bool kgiStandInLesson::getPermission(int i) const {
    // An index outside 0..PERMISSION_COUNT-1 reads as false instead of touching the array.
    return i >= 0 && i < PERMISSION_COUNT && permissions[static_cast<std::size_t>(i)];
}

void kgiStandInLesson::setPermission(int i, bool allowed) {
    // An out-of-range index is silently ignored, so the permission array never grows or changes.
    if (i >= 0 && i < PERMISSION_COUNT) permissions[static_cast<std::size_t>(i)] = allowed;
}

void kgiStandInLesson::start(const char* argument) {
    // The mode changes to startMode before the call is recorded; a null argument is recorded as
    // "start()".
    mode = startMode;
    record.add(call("start", {argument ? argument : ""}));
}

bool kgiStandInLesson::stepBack() {
    record.add("stepBack");
    return stepBackResult;
}

bool kgiStandInLesson::stepBackTo(int n) {
    record.add(call("stepBackTo", {num(n)}));
    // Only an earlier step above 0 is taken, for example with step 5, stepBackTo(3) sets 3 and
    // answers true, while stepBackTo(5) or stepBackTo(0) answers false and leaves 5. The call is
    // recorded in every case.
    if (n <= 0 || n >= step) return false;
    step = n;
    return true;
}

void kgiStandInLesson::setStep(int n) { record.add(call("setStep", {num(n)})); }

void kgiStandInLesson::showStep(int n) { record.add(call("showStep", {num(n)})); }

bool kgiStandInLesson::checkAnswer(int index) {
    record.add(call("checkAnswer", {num(index)}));
    return answerResult;
}

bool kgiStandInLesson::isExpectedAction(int frame, int keyIndex, int kind) {
    record.add(call("isExpectedAction", {num(frame), num(keyIndex), num(kind)}));
    return actionResult;
}

bool kgiStandInLesson::isExpectedKey(bool exactOnly) {
    record.add(call("isExpectedKey", {num(exactOnly)}));
    return keyResult;
}

kgiCharacter* kgiStandInLesson::loadCourseTimesheet() {
    record.add("loadCourseTimesheet");
    return courseCharacter;
}

// --- sound player ---

kgiStandInSound::kgiStandInSound(kgiStandInSoundState& s) : state(s) { ++state.made; }

kgiStandInSound::~kgiStandInSound() { ++state.destroyed; }

bool kgiStandInSound::init() {
    ++state.inits;
    return state.initAnswer;
}

int kgiStandInSound::load(const std::string& path) {
    // A failing path answers -1 and takes no id, so successful loads still number 0, 1, 2 in
    // order.
    if (state.failingPaths.count(path)) return -1;
    state.loaded.push_back(path);
    return static_cast<int>(state.loaded.size()) - 1;
}

bool kgiStandInSound::play(int id, bool loop) {
    state.played.emplace_back(id, loop);
    // Every play is recorded, even one with a bad id, but only an id that a load has answered is
    // reported as played.
    return id >= 0 && id < static_cast<int>(state.loaded.size());
}

bool kgiStandInSound::isPlaying(int id) {
    ++state.questions;
    // The script, when set, takes precedence over the playing set; every question is counted
    // either way.
    return state.playingScript ? state.playingScript(id) : state.playing.count(id) > 0;
}

// --- message-window host ---

kgiStandInMessage::kgiStandInMessage(kgiStandInMessageState& s) : state(s) { ++state.made; }

kgiStandInMessage::~kgiStandInMessage() { ++state.destroyed; }

void kgiStandInMessage::showText(const std::string& text, const std::string& speech, int x, int y,
                                 int colorMode) {
    state.record.add("showText(" + text + "|" + speech + "|" + num(x) + "|" + num(y) + "|" +
                     num(colorMode) + ")");
}

// --- robot session ---

kgiStandInSession::kgiStandInSession(kgiStandInSessionState& s) : state(s) { ++state.made; }

kgiStandInSession::~kgiStandInSession() { ++state.destroyed; }

// Records the call and answers the one shared answer, which every bool operation of the session
// returns.
bool kgiStandInSession::answered(std::string c) {
    state.record.add(std::move(c));
    return state.answer;
}

bool kgiStandInSession::openLink() {
    ++state.opens;
    if (state.onOpen) state.onOpen();
    return state.openAnswer;
}

kgiRobotConnection::MotionCompile kgiStandInSession::compileMotion(int toSlot18) {
    // The shared bool answer selects between just the two compile outcomes.
    return answered(call("compileMotion", {num(toSlot18)})) ? MOTION_NEW : MOTION_NO_KEYS;
}
bool kgiStandInSession::downloadMotion() { return answered("downloadMotion"); }
bool kgiStandInSession::readyDownloadedMotion() { return answered("readyDownloadedMotion"); }

bool kgiStandInSession::playDownloadedMotion(bool showMessage) {
    return answered(call("playDownloadedMotion", {num(showMessage)}));
}
bool kgiStandInSession::playMotion(int n) { return answered(call("playMotion", {num(n)})); }
bool kgiStandInSession::sendCommand53() { return answered("sendCommand53"); }
bool kgiStandInSession::onCommand106() { return answered("onCommand106"); }
bool kgiStandInSession::onCommand107(int n) { return answered(call("onCommand107", {num(n)})); }
bool kgiStandInSession::onCommand108(int n) { return answered(call("onCommand108", {num(n)})); }
bool kgiStandInSession::onCommand112(int n) { return answered(call("onCommand112", {num(n)})); }
bool kgiStandInSession::setMotionName(const std::string& name) { return answered(call("setMotionName", {name})); }
bool kgiStandInSession::renameSlot(const std::string& name, int value) {
    return answered(call("renameSlot", {name, num(value)}));
}
bool kgiStandInSession::editRemoconList(int n, int mode, const std::string& name) {
    return answered(call("editRemoconList", {num(n), num(mode), name}));
}
bool kgiStandInSession::loadRemoconList() { return answered("loadRemoconList"); }

bool kgiStandInSession::stopPoseRead() {
    // The request is cleared before the call is recorded, whatever answer the state gives.
    state.poseReadRequest = NO_POSE_READ;
    return answered("stopPoseRead");
}

void kgiStandInSession::requestPoseRead(int mode) {
    state.poseReadRequest = mode;
    state.record.add(call("requestPoseRead", {num(mode)}));
}

void kgiStandInSession::requestRobotInfo() {
    state.record.add("requestRobotInfo");
    state.infoState = INFO_READ;
}

const std::uint32_t* kgiStandInSession::robotInfo() const {
    // Answers the words only after requestRobotInfo has set INFO_READ, or when the test sets it;
    // otherwise it answers null.
    return state.infoState == INFO_READ ? state.info.data() : nullptr;
}

bool kgiStandInSession::readyToClose() {
    state.record.add("readyToClose");
    // With closePasses at 2 the first two calls answer false and the third answers true; every
    // call is recorded.
    if (state.closePasses <= 0) return true;
    --state.closePasses;
    return false;
}

// --- options dialog ---

kgiStandInOptions::kgiStandInOptions(kgiStandInOptionsState& s) : state(s) { ++state.made; }

kgiStandInOptions::~kgiStandInOptions() { ++state.destroyed; }

std::string kgiStandInOptions::getJointFieldText(const std::string& jointName) {
    state.record.add(call("getJointFieldText", {jointName}));
    return state.jointFieldText;
}

void kgiStandInOptions::openRobotTab() { state.record.add("openRobotTab"); }

void kgiStandInOptions::setRobotComCheck(bool on) {
    state.robotComCheck = on;
    state.record.add(call("setRobotComCheck", {num(on)}));
}

// Neither fill is recorded; they only write the flags the caller passes in.
void kgiStandInOptions::lockAllCommands(kgiOptionsCommandFlags& record) { record.flags.fill(0); }

void kgiStandInOptions::unlockAllCommands(kgiOptionsCommandFlags& record) { record.flags.fill(1); }

void kgiStandInOptions::updateCommandStates(const kgiOptionsCommandFlags& record) {
    state.applied.push_back(record);
}

void kgiStandInOptions::enableJointFields(bool on) {
    state.jointFieldsEnabled = on;
    state.record.add(call("enableJointFields", {num(on)}));
}

void kgiStandInOptions::setStatusText(const FX::FXString& text) { state.statusTexts.push_back(text.text()); }

void kgiStandInOptions::setListItemText(const FX::FXString& text, int n) {
    state.listTexts.push_back(num(n) + ":" + text.text());
}

// --- main window ---

void kgiStandInMainWindow::updateCommandStates(const kgiMainCommandLocks& r) { applied.push_back(r); }

void kgiStandInMainWindow::lockAllCommands(kgiMainCommandLocks& r) {
    record.add("lockAllCommands");
    // Only the bytes isFilled names are written, so 43 to 46 keep whatever the caller put there.
    for (int i = 0; i < kgiMainCommandLocks::SIZE; ++i)
        if (isFilled(i)) r[i] = 0;
}

void kgiStandInMainWindow::unlockAllCommands(kgiMainCommandLocks& r) {
    record.add("unlockAllCommands");
    for (int i = 0; i < kgiMainCommandLocks::SIZE; ++i)
        if (isFilled(i)) r[i] = 1;
}

// --- all together ---

kgiAppMakers kgiAppStandIns::makers() {
    kgiAppMakers m;
    m.robotSession = [this]() -> kgiRobotConnection* { return new kgiStandInSession(session); };
    m.soundPlayer = [this]() -> kgiSoundOutput* { return new kgiStandInSound(sound); };
    m.msgWindowHost = [this]() -> kgiMessageHost* { return new kgiStandInMessage(message); };
    m.optionsDialog = [this](kgiCommandWindow&, FX::FXIcon*) -> kgiRobotOptions* {
        return new kgiStandInOptions(options);
    };
    return m;
}

// The lesson manager and main window are passed by address and are not made by makers, so they
// stay owned by this bundle.
void kgiAppStandIns::installOn(kgiApp& app) {
    app.setMakers(makers());
    app.setLessonManager(&lesson);
    app.setMainWindow(&mainWindow);
}
