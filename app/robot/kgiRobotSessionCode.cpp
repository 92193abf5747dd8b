// The motion compiler: the character's key frames as the board's motion byte
// code, for the download image (compileMotion: the span the time line plays)
// and for remote-control entry files (saveRemoconMotion: every key).
//
// The code: an 88-value header (values 14 and 15 hold the total count N),
// the initial pose, then per key a pose step (with a speed step when the
// speed changes) or a delay step, and a 5-value trailer whose count is the
// values written before it (N - 2).
#include "kgiRobotSession.h"

#include "kgiCharacter.h"
#include "kgiCharacterServices.h"
#include "kgiLangKeys.h"
#include "kgiRobotLink.h"
#include "kgiWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

const int HEADER_LEAD[14] = {0xC1, 0xA6, 0xB8, 0xF1, 0xBE, 0xF8, 0xC0, 0xBD, 0x07, 0x0C, 0x07, 0x07, 0x2F, 0x1F};
constexpr int LENGTH_LOW = 14;
constexpr int LENGTH_HIGH = 15;
constexpr int POSE_STEP[3] = {0xB0, 0x00, 0x18};
constexpr int STEP_END = 0xE9;

// Collects the code and notes once it can no longer fit.
struct CodeWriter {
    std::vector<int> values;
    bool tooLong = false;

    void put(int v)
    {
        if (values.size() >= size_t(kgiRobotSession::MAX_CODE_VALUES)) {
            tooLong = true;
            return;
        }
        values.push_back(v);
    }
    void putWord(int v)
    {
        put(v & 0xFF);
        put((v >> 8) & 0xFF);
    }
    // A pause as delay steps of at most MAX_DELAY_MS each; a pause below
    // zero (keys closer than the step's own frame) is no pause.
    void putDelay(long long ms, bool always)
    {
        ms = std::max(ms, 0LL);
        if (ms == 0 && !always) return;
        do {
            const long long part = std::min<long long>(ms, kgiRobotSession::MAX_DELAY_MS);
            put(0xD4);
            put(0x13);
            putWord(int(part));
            put(STEP_END);
            ms -= part;
        } while (ms > 0);
    }
};

long long truncatedMs(double frames, float fps)
{
    const double ms = frames / double(fps) * 1000.0;
    if (!std::isfinite(ms)) return 0;
    return static_cast<long long>(std::clamp(ms, -1e15, 1e15));
}

} // namespace

std::vector<int> kgiRobotSession::compileCode(const std::vector<float>& keys, bool fromFirstKey, int start,
                                              bool initialOnly, float end)
{
    CodeWriter w;
    for (int v : HEADER_LEAD) w.put(v);
    w.put(0);
    w.put(0);
    for (int v : {0xDA, 0x10, 0xDA, 0x11, 0xDA, 0x12, 0x02}) w.put(v);
    for (int n = 3; n <= 23; ++n) {
        w.put(0xDA);
        w.put(0x12);
        w.put(n);
    }
    w.put(0xB6);
    w.put(0x06);

    const float fps = kgiWorld::instance()->getFps();
    // The servos whose value was held to the board's range, named once.
    std::vector<bool> clamped(SERVOS, false);
    auto putPose = [&](const int* v) {
        for (int p : POSE_STEP) w.put(p);
        for (int s = 0; s < SERVOS; ++s) {
            const bool inRange = v[s] >= SERVO_MIN && v[s] <= SERVO_MAX;
            w.put(inRange || clamped[s] ? std::clamp(v[s], SERVO_MIN, SERVO_MAX) : boardByte(v[s], s));
            if (!inRange) clamped[s] = true;
        }
    };

    int values[SERVOS];
    float t = fromFirstKey ? (keys.empty() ? 0.0f : keys.front()) : float(start);
    maxServoDelta = 0;
    for (int s = 0; s < SERVOS; ++s) values[s] = servoValueAtTime(s, float(int(t)));
    putPose(values);

    if (!initialOnly) {
        int lastSpeed = -1;
        // A step to the pose at `key`: a pose step, or a pause where no servo moves.
        const auto stepTo = [&](float key) {
            maxServoDelta = 0;
            for (int s = 0; s < SERVOS; ++s) values[s] = servoValueAtTime(s, float(int(key)));
            if (maxServoDelta < 1) {
                if (fromFirstKey)
                    w.putDelay(truncatedMs(double(key) - double(t) - 1.0, fps), true);
                else
                    w.putDelay(truncatedMs(double(key) - double(t), fps), false);
            } else {
                const int speed = computeSpeed(maxServoDelta, key - t);
                if (speed != lastSpeed) {
                    w.put(0xDD);
                    w.put(0x12);
                    w.put(speed);
                    lastSpeed = speed;
                }
                maxServoDelta = 0;
                putPose(values);
                w.put(STEP_END);
            }
            // The compiled download measures from the whole frame, the entry
            // file from the key itself.
            t = fromFirstKey ? key : float(int(key));
        };
        bool endKeyed = false;
        for (size_t k = fromFirstKey ? 1 : 0; k < keys.size() && !w.tooLong; ++k) {
            const float key = keys[k];
            if (!fromFirstKey && (key < t || key > end)) continue;
            if (key == end) endKeyed = true;
            stepTo(key);
        }
        // The download ends on the pose at its end, as the time line does,
        // also where no key stands there.
        if (!fromFirstKey && std::isfinite(end) && end > float(start) && !endKeyed && !w.tooLong) stepTo(end);
    }

    w.put(0xB6);
    w.put(0x05);
    w.put(0xC4);
    const int beforeCount = int(w.values.size());
    w.putWord(beforeCount);
    if (w.tooLong) return {};
    const int n = int(w.values.size());
    w.values[LENGTH_LOW] = n & 0xFF;
    w.values[LENGTH_HIGH] = (n >> 8) & 0xFF;
    return w.values;
}

double kgiRobotSession::motionCodeSeconds(const int32_t* values, int count)
{
    // The least time a servo unit takes at speed level l: compileCode's
    // level is the whole part of 60 / ms + 1 (ms a unit), so at level l a
    // unit took more than 60 / l ms; the fastest level holds every quicker
    // move, down to none.
    const auto unitMs = [](int level) { return level >= 15 ? 0.0 : 60.0 / std::max(level, 1); };
    double ms = 0.0;
    int level = 15;
    int pose[SERVOS] = {};
    bool posed = false;
    for (int i = 0; i < count;) {
        const int left = count - i;
        switch (values[i]) {
        case 0xB6:  // a setting of the code's own
            i += 2;
            break;
        case 0xDD:  // DD 12 l: the speed level
            if (left < 3) return ms / 1000.0;
            level = values[i + 2];
            i += 3;
            break;
        case 0xD4:  // D4 13 lo hi E9: a pause
            if (left < 5) return ms / 1000.0;
            ms += double((values[i + 2] & 0xFF) | ((values[i + 3] & 0xFF) << 8));
            i += 5;
            break;
        case POSE_STEP[0]: {  // B0 00 18 and the 24 positions
            if (left < 3 + SERVOS) return ms / 1000.0;
            int largest = 0;
            for (int k = 0; k < SERVOS; ++k) {
                const int v = values[i + 3 + k];
                if (posed) largest = std::max(largest, std::abs(v - pose[k]));
                pose[k] = v;
            }
            if (posed) ms += largest * unitMs(level);
            posed = true;
            i += 3 + SERVOS;
            break;
        }
        case STEP_END:
            i += 1;
            break;
        default:  // the trailer (C4), or a value no step begins with
            return ms / 1000.0;
        }
    }
    return ms / 1000.0;
}

double kgiRobotSession::heldMotionSeconds(int slot) const
{
    return slot >= 1 && slot <= kgiRobotLink::MOTION_SLOTS ? boardSeconds[slot - 1] : 0.0;
}

void kgiRobotSession::noteBuiltImage()
{
    // A slot's values begin with the code's own setting before its first
    // pose (the motion store keeps them from value 1 on).
    for (int k = 0; k < kgiRobotLink::MOTION_SLOTS; ++k)
        builtSeconds[k] = motionCodeSeconds(&link->motionStore[CHANNEL][k][1], link->slotLength[CHANNEL][k]);
}

void kgiRobotSession::noteImageOnBoard()
{
    std::copy(std::begin(builtSeconds), std::end(builtSeconds), std::begin(boardSeconds));
}

bool kgiRobotSession::storeCompiled(const std::vector<int>& code, int slot)
{
    int32_t* buffer = link->fileBuffer[CHANNEL];
    std::fill(buffer, buffer + kgiRobotLink::SLOT_VALUES, 0);
    std::copy(code.begin(), code.end(), buffer);
    return link->setMotionSlot(static_cast<uint32_t>(slot), 0, CHANNEL) == 1;
}

kgiRobotConnection::MotionCompile kgiRobotSession::compileMotion(int toSlot18)
{
    CallGuard guard(*this);
    // The compile works through the servo values, which also record what
    // the robot was sent last: they are put back, or the updates while
    // Play's question is open would send the robot the pose on screen again
    // (which may lie outside the span it is to play).
    struct KeptServos {
        kgiRobotSession& session;
        int32_t values[SERVOS];
        explicit KeptServos(kgiRobotSession& s) : session(s)
        {
            std::copy(std::begin(s.servoValues), std::end(s.servoValues), values);
        }
        ~KeptServos() { std::copy(std::begin(values), std::end(values), session.servoValues); }
    } kept(*this);
    setDefaultPose();
    // Play's compile: every refusal is told in one box that also says the
    // robot stays, since the board may hold other motions.
    const std::string notStarted = languageText(kgiLangKey::ROBOT_COM_Wr_NotStarted);
    kgiCharacter* c = currentCharacter();
    if (!c || c->getKeyTimes().empty()) {
        showBox("Warning - 150", languageText(kgiLangKey::Wr_No_Data) + "\n" + notStarted);
        return MOTION_NO_KEYS;
    }
    const std::vector<float> keys = c->getKeyTimes();
    // The robot plays what the time line plays: from where its first step
    // stands to the range's end, no key outside.
    const kgiWorld::PlaySpan span = kgiWorld::instance()->playSpan();
    const std::vector<int> code = compileCode(keys, false, static_cast<int>(span.from), toSlot18 != 0, span.to);
    // The motion runs from its first pose (the whole frame) to the span's
    // end at the world's frame rate, as the code's steps are timed.
    const double fps = kgiWorld::instance()->getFps();
    compiledSeconds = fps > 0.0 ? std::max(0.0, double(span.to) - double(static_cast<int>(span.from))) / fps : 0.0;
    const std::string tooLong = languageText(kgiLangKey::Wr_Motion_TooLong) + "\n" + notStarted;
    if (code.empty()) {
        showBox("Error", tooLong);
        return MOTION_TOO_LONG;
    }
    if (toSlot18) {
        storeCompiled(code, 18);
        return MOTION_NEW;
    }
    // The other slots may leave the image no room: the old slot 32 must not
    // go to the board as if it were this motion.
    if (!storeCompiled(code, 32)) {
        showBox("Error", tooLong);
        return MOTION_TOO_LONG;
    }
    // The image is built only between exchanges (a pose read, the
    // information read or another write would be cut): nothing is built,
    // so whether the board holds these motions is not known.
    if (!link->machinesIdle(CHANNEL)) {
        const std::string what = languageText(kgiLangKey::ROBOT_COM_Wr_LinkBusy);
        failStatus(what);
        showBox("Error", what + "\n" + languageText(kgiLangKey::ROBOT_COM_Wr_NotWritten) + "\n" + notStarted);
        return MOTION_LINK_BUSY;
    }
    // Between exchanges, and with the room setMotionSlot has checked, the
    // builder answers 0 only for the image kept from Play's last write that
    // ended written, value for value and in length (its time stamp aside).
    // Every write started since (the Options window's, the base image's,
    // another of Play's), every switch-on and No to Play's question
    // (dropKeptImage) has dropped that copy.
    const bool built = link->buildRemoteFile(1, 0, CHANNEL) != 0;
    noteBuiltImage();
    // The board holds this image already: the lengths of its motions too.
    if (!built) noteImageOnBoard();
    return built ? MOTION_NEW : MOTION_HELD;
}
