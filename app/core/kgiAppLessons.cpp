// kgiApp's door to the lessons, the command locks, the sounds and the
// message window. The lesson manager, the sound player and the message-window
// host are reached through their seams (kgiLessonControl, kgiSoundOutput,
// kgiMessageHost); without them the program behaves as in normal editing.
#include "kgiApp.h"

#include "kgiLessonControl.h"
#include "kgiMessageHost.h"
#include "kgiSoundOutput.h"

#include "kutPath.h"
#include "platform/clock.h"

namespace {
// Pause between two questions of a wait for silence, in microseconds: short
// beside a sound, long enough not to spin a core.
constexpr FX::FXuint SILENCE_POLL_MICROSECONDS = 2000;
// Sounds that a wait with playSound watches (the click and the lessons' own).
constexpr int LAST_WAITED_SOUND = 5;
} // namespace

// --- lesson state ---

bool kgiApp::isLessonMode() const {
    // Lesson mode needs both a lesson manager and a mode above 0. Every lesson call below is gated
    // on this, so with no manager, or with mode 0 or below, the program acts as in normal editing.
    return lessonManager && lessonManager->getMode() > 0;
}

void kgiApp::setLessonMode(int n) {
    if (lessonManager) lessonManager->setMode(n);
}

void kgiApp::startLesson(const char* text) {
    // A null text reaches the manager as an empty string, so the manager never receives a null
    // pointer.
    if (lessonManager) lessonManager->start(text ? text : "");
}

void kgiApp::lessonTick() {
    // A step runs only in lesson mode; outside it the tick does nothing.
    if (isLessonMode()) lessonManager->runStep();
}

bool kgiApp::isCourseTimerOn() const {
    return lessonManager && lessonManager->isCourseMode();
}

bool kgiApp::isCourseRunning() const {
    return lessonManager && lessonManager->isCourseRunning();
}

float kgiApp::getCourseTime() const {
    // The time reads 0 whenever the course timer is off, including when there is no lesson
    // manager.
    return isCourseTimerOn() ? lessonManager->getCourseTime() : 0.0f;
}

kgiCharacter* kgiApp::getCourseFile() {
    return lessonManager ? lessonManager->loadCourseTimesheet() : nullptr;
}

// --- permissions ---

bool kgiApp::lessonPermission(int flag, bool sound) {
    // Outside lesson mode every permission is granted. In a lesson, a refused permission plays the
    // not-good answer sound, but only when the caller asks for sound.
    if (!isLessonMode()) return true;
    const bool allowed = lessonManager->getPermission(flag);
    if (!allowed && sound) playAnswerSound(false);
    return allowed;
}

bool kgiApp::isViewEditAllowed(bool sound) {
    // Flags 1, 2 and 3 are fixed per command. The view-edit check lets the caller choose the
    // sound, while the two frame buttons always sound on refusal.
    return lessonPermission(1, sound);
}

bool kgiApp::canUseFrameButtonA() {
    return lessonPermission(2, true);
}

bool kgiApp::canUseFrameButtonB() {
    return lessonPermission(3, true);
}

bool kgiApp::getLessonPermission(int i) const {
    // This is the same test as lessonPermission, but it never plays a sound.
    return !isLessonMode() || lessonManager->getPermission(i);
}

bool kgiApp::isLessonWaitingForAction() const {
    return isLessonMode() && lessonManager->isWaitingForAction();
}

// --- reports ---

bool kgiApp::lessonActionDone() {
    // In a lesson, an action moves the lesson to its next step if the lesson was waiting for one;
    // otherwise the action only earns the good sound. Either way the result is true.
    if (!isLessonMode()) return false;
    if (lessonManager->isWaitingForAction())
        lessonManager->nextStep();
    else
        playAnswerSound(true);
    return true;
}

bool kgiApp::lessonStepBack() {
    return isLessonMode() && lessonManager->stepBack();
}

int kgiApp::getLessonStep() const {
    return isLessonMode() ? lessonManager->getStep() : 0;
}

bool kgiApp::lessonStepBackTo(int step) {
    return isLessonMode() && lessonManager->stepBackTo(step);
}

bool kgiApp::lessonRestart() {
    if (!isLessonMode()) return false;
    lessonManager->restartProgram();
    return true;
}

bool kgiApp::checkLessonAnswer(int index) {
    // Unlike most of the calls here, this one does not check lesson mode: without a manager every
    // answer counts as right, and with one the manager decides even in mode 0.
    return !lessonManager || lessonManager->checkAnswer(index);
}

bool kgiApp::checkLessonKeyEdit(int frame, int keyIndex, int kind) {
    if (!isLessonMode()) return false;
    const bool matched = lessonManager->isExpectedAction(frame, keyIndex, kind);
    // A matching edit with a negative key index counts as a finished action and goes through
    // lessonActionDone. Any other case only plays the good or not-good sound, so a mismatch with a
    // negative index sounds not-good.
    if (matched && keyIndex < 0)
        lessonActionDone();
    else
        playAnswerSound(matched);
    return matched;
}

bool kgiApp::checkLessonKeyTime(bool exactOnly) {
    if (!isLessonMode()) return false;
    const bool matched = lessonManager->isExpectedKey(exactOnly);
    // Only a match is reported onward; a miss stays silent.
    if (matched) lessonActionDone();
    return matched;
}

bool kgiApp::showLessonText(int n) {
    if (!isLessonMode()) return false;
    lessonManager->showStep(n);
    return true;
}

bool kgiApp::lessonOnPlay(const std::function<void()>& startRobot) {
    bool started = false;
    // The started flag lets the robot start at most once, whether the course check calls the
    // callback, the fallback below does, or both. An empty startRobot is never called.
    const std::function<void()> startOnce = [&] {
        if (started || !startRobot) return;
        started = true;
        startRobot();
    };
    const bool lesson = isLessonMode();
    if (lesson) lessonManager->checkCourseProgress(startOnce);
    // No signal took it: the robot starts with the time line.
    startOnce();
    // The result says whether a lesson was active, not whether the robot started.
    return lesson;
}

bool kgiApp::setLessonStep(int n) {
    if (!isLessonMode()) return false;
    lessonManager->setStep(n);
    return true;
}

int kgiApp::getCourseStartState() const {
    // The value is -1 when there is no lesson manager.
    return lessonManager ? lessonManager->getCourseStartState() : -1;
}

bool kgiApp::playLessonEndSound() {
    if (!isLessonMode()) return false;
    lessonManager->playEndSound();
    return true;
}

// --- command locks ---

bool kgiApp::applyLessonLocks() {
    // Mode 0 or below (also without a lesson manager) opens every command.
    const bool open = !isLessonMode();
    if (mainWindow) {
        // A fresh record is filled by the main window's lock-all or unlock-all and then applied,
        // so no earlier lock state survives.
        kgiMainCommandLocks record;
        if (open)
            mainWindow->unlockAllCommands(record);
        else
            mainWindow->lockAllCommands(record);
        mainWindow->updateCommandStates(record);
    }
    if (optionsDialog) {
        kgiOptionsCommandFlags record;
        // Every options flag becomes 1 when open and 0 when closed.
        record.flags.fill(open ? 1 : 0);
        optionsDialog->updateCommandStates(record);
    }
    if (lessonManager)
        for (int i = 0; i < kgiLessonControl::PERMISSION_COUNT; ++i) lessonManager->setPermission(i, open);
    // The redraws are flushed now so the new command states show at once instead of waiting for
    // the idle pass.
    flushRedraws();
    return true;
}

void kgiApp::applyMainWindowLock(const kgiMainCommandLocks& record) {
    // Apply is the last step: fill or clear a record, adjust it, then apply it, which also flushes
    // the redraws.
    if (!mainWindow) return;
    mainWindow->updateCommandStates(record);
    flushRedraws();
}

void kgiApp::clearMainWindowLock(kgiMainCommandLocks& record) {
    if (mainWindow) mainWindow->lockAllCommands(record);
}

void kgiApp::fillMainWindowLock(kgiMainCommandLocks& record) {
    if (mainWindow) mainWindow->unlockAllCommands(record);
}

void kgiApp::applyOptionsLock(const kgiOptionsCommandFlags& record) {
    if (!optionsDialog) return;
    optionsDialog->updateCommandStates(record);
    flushRedraws();
}

void kgiApp::clearOptionsLock(kgiOptionsCommandFlags& record) {
    if (optionsDialog) optionsDialog->lockAllCommands(record);
}

void kgiApp::fillOptionsLock(kgiOptionsCommandFlags& record) {
    if (optionsDialog) optionsDialog->unlockAllCommands(record);
}

void kgiApp::enableOptionsDialog(bool on) {
    if (optionsDialog) optionsDialog->enableJointFields(on);
}

// --- sounds ---

kgiSoundOutput* kgiApp::ensureSoundPlayer() {
    // The player is made lazily. Each call retries creation, so the result stays null while there
    // is no maker or the maker yields nothing.
    if (!soundPlayer) createSoundPlayer();
    return soundPlayer;
}

void kgiApp::createSoundPlayer() {
    if (soundPlayer || !makers.soundPlayer) return;
    soundPlayer = makers.soundPlayer();
    if (!soundPlayer) return;
    // The player is initialised before any load. The id tracking is reset, and the key-set sound
    // at baseDir/se/keyset.wav is loaded first.
    soundPlayer->init();
    lastSoundId = -1;
    loadSound(kutAppendPath(kutAppendPath(baseDir, "se"), "keyset.wav"));
}

int kgiApp::loadSound(const std::string& path) {
    kgiSoundOutput* player = ensureSoundPlayer();
    if (!player) return -1;
    const int id = player->load(path);
    // lastSoundId keeps the highest id seen. A negative id from a failed load leaves it unchanged,
    // and -1 comes back when there is no player.
    if (id > lastSoundId) lastSoundId = id;
    return id;
}

void kgiApp::playAnswerSound(bool good) {
    kgiSoundOutput* player = ensureSoundPlayer();
    if (!player) return;
    // While either answer sound is still playing, a new answer sound is dropped, so quick repeated
    // answers do not pile up.
    if (player->isPlaying(GOOD_SOUND) || player->isPlaying(NOT_GOOD_SOUND)) return;
    player->play(good ? GOOD_SOUND : NOT_GOOD_SOUND, false);
}

void kgiApp::playSound(int id, bool wait) {
    kgiSoundOutput* player = ensureSoundPlayer();
    if (!player) return;
    // With wait set, the call first waits for sounds KEYSET_SOUND through 5 to go quiet, at most
    // soundWaitLimit seconds, and then plays.
    if (wait) waitForSilence(KEYSET_SOUND, LAST_WAITED_SOUND);
    player->play(id, false);
}

void kgiApp::waitForSilence(int first, int last) {
    // The wait never creates a player. Ids from first to last are checked inclusively, and each
    // pass stops at the first id still playing. If first is above last, the call returns at once.
    // With a limit of 1.5 seconds the loop sleeps at most about 750 times.
    if (!soundPlayer) return;
    const double end = platform::monotonicSeconds() + soundWaitLimit;
    for (;;) {
        bool playing = false;
        for (int id = first; id <= last && !playing; ++id) playing = soundPlayer->isPlaying(id);
        if (!playing || platform::monotonicSeconds() >= end) return;
        FX::fxsleep(SILENCE_POLL_MICROSECONDS);
    }
}

// --- message window ---

void kgiApp::createMsgWindowHost() {
    if (msgHost || !makers.msgWindowHost) return;
    msgHost = makers.msgWindowHost();
    // The host is made once through its maker and initialised straight away.
    if (msgHost) msgHost->initialize();
}

void kgiApp::showMessageText(const std::string& text, const std::string& speech, int x, int y,
                             int colorMode) {
    if (!msgHost) return;
    // Sounds from the key-set sound through the not-good sound are allowed to finish before speech
    // starts. The old window is hidden before the new text is shown.
    if (ensureSoundPlayer()) waitForSilence(KEYSET_SOUND, NOT_GOOD_SOUND);
    resetMessageWindow();
    msgHost->showText(text, speech, x, y, colorMode);
}

bool kgiApp::isMessageDone() {
    // Without a host, both this call and isMessageSpeaking return false.
    return msgHost && !msgHost->isSpeaking();
}

bool kgiApp::isMessageSpeaking() {
    return msgHost && msgHost->isSpeaking();
}

void kgiApp::resetMessageWindow() {
    if (msgHost) msgHost->hideWindow();
}
