/*
 * Undo entries for a character's key edits. Each entry either keeps kgiPoseDumper snapshots of the
 * owner's model, taken through takeSnapshot and written back by restore, or replays the edit
 * through the character's own key operations. Single-key entries snapshot the keys at one time.
 * Range entries take one snapshot per keyed frame through snapshotRange, which finds those frames
 * by searching the first controlled transform. Flip and range duplication are undone by running
 * the inverse edit, drags rewrite the owner's key-time list through apply, and a group runs its
 * members newest first on undo and in order on redo, then resets the world's play range.
 */
#include "kgiKeyUndo.h"

#include "kgiCharacter.h"
#include "kgiKeyEdit.h"
#include "kgiKmdData.h"
#include "kgiPoseFlip.h"
#include "kgiWorld.h"
#include "ksgMotionController.h"
#include "ksgNode.h"

#include <utility>

// The parent named in each RTTI follows the class tree: range kinds hang under kgiRangeKeysUndo
// and drag kinds under kgiPreservativeKeysUndo.
const kutRtti kgiKeysUndo::RTTI("kgiKeysUndo", &kutUndoEntry::RTTI);
const kutRtti kgiAddKeyUndo::RTTI("kgiAddKeyUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiRemKeyUndo::RTTI("kgiRemKeyUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiCutKeyUndo::RTTI("kgiCutKeyUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiDupKeyUndo::RTTI("kgiDupKeyUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiPasteKeyUndo::RTTI("kgiPasteKeyUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiRangeKeysUndo::RTTI("kgiRangeKeysUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiRemKeysUndo::RTTI("kgiRemKeysUndo", &kgiRangeKeysUndo::RTTI);
const kutRtti kgiAddKeysUndo::RTTI("kgiAddKeysUndo", &kgiRangeKeysUndo::RTTI);
const kutRtti kgiRekeyRangeUndo::RTTI("kgiRekeyRangeUndo", &kgiRangeKeysUndo::RTTI);
const kutRtti kgiFlipKeysUndo::RTTI("kgiFlipKeysUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiDupKeysUndo::RTTI("kgiDupKeysUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiKeyEditGroupUndo::RTTI("kgiKeyEditGroupUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiPreservativeKeysUndo::RTTI("kgiPreservativeKeysUndo", &kgiKeysUndo::RTTI);
const kutRtti kgiMoveKeyUndo::RTTI("kgiMoveKeyUndo", &kgiPreservativeKeysUndo::RTTI);
const kutRtti kgiPushKeysUndo::RTTI("kgiPushKeysUndo", &kgiPreservativeKeysUndo::RTTI);
const kutRtti kgiPullKeysUndo::RTTI("kgiPullKeysUndo", &kgiPreservativeKeysUndo::RTTI);

const kutRtti* kgiKeysUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiAddKeyUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiRemKeyUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiCutKeyUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiDupKeyUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiPasteKeyUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiRangeKeysUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiRemKeysUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiAddKeysUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiRekeyRangeUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiFlipKeysUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiDupKeysUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiKeyEditGroupUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiPreservativeKeysUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiMoveKeyUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiPushKeysUndo::getRtti() const { return &RTTI; }
const kutRtti* kgiPullKeysUndo::getRtti() const { return &RTTI; }

namespace {

// Replayed edits take whole frames: truncation toward zero.
int frameOf(float t)
{
    // For example, 12.9 becomes frame 12.
    return static_cast<int>(t);
}

} // namespace

void kgiKeysUndo::takeSnapshot(kgiPoseDumper& d, unsigned short flags, float t1, float t2) const
{
    // The flag word and times are set even when there is no model, so the dumper always carries
    // this entry's times.
    d.setFlags(flags, t1, t2, -1);
    if (owner && owner->getRoot())
        d.dump(owner->getRoot());
}

kgiAddKeyUndo::kgiAddKeyUndo(kgiCharacter* owner, float time) : kgiKeysUndo(owner), time(time)
{
    // before holds only the nodes already keyed at time; after samples the pose on screen, which
    // redo writes as a key at time even if the screen has changed since.
    takeSnapshot(before, KEYS_AT, time, time);
    takeSnapshot(after, POSE, -1.0f, time);
}

// When before restores something, only the previously keyed nodes are overwritten, and nodes that
// had no key keep the added one.
void kgiAddKeyUndo::undo()
{
    // No key was there before: the added key goes.
    if (!before.restore() && owner)
        owner->deleteKey(frameOf(time));
}

void kgiAddKeyUndo::redo()
{
    after.restore();
}

kgiRemKeyUndo::kgiRemKeyUndo(kgiCharacter* owner, float time) : kgiKeysUndo(owner), time(time)
{
    takeSnapshot(snapshot, KEYS_AT, time, time);
}

void kgiRemKeyUndo::undo()
{
    snapshot.restore();
}

void kgiRemKeyUndo::redo()
{
    // The key is deleted at the truncated frame, so a time of 7.5 deletes frame 7.
    if (owner)
        owner->deleteKey(frameOf(time));
}

kgiCutKeyUndo::kgiCutKeyUndo(kgiCharacter* owner, float time) : kgiKeysUndo(owner), time(time)
{
    takeSnapshot(snapshot, KEYS_AT, time, time);
}

void kgiCutKeyUndo::undo()
{
    snapshot.restore();
}

void kgiCutKeyUndo::redo()
{
    if (owner)
        owner->cutKey(frameOf(time));
}

kgiDupKeyUndo::kgiDupKeyUndo(kgiCharacter* owner, float from, float to) : kgiKeysUndo(owner), to(to)
{
    takeSnapshot(before, KEYS_AT, to, to);
    // FRAME_AT samples the evaluated pose at from and writes it at to. For example, from 3 and to
    // 10 makes frame 3's pose a key at 10.
    takeSnapshot(after, FRAME_AT, from, to);
}

void kgiDupKeyUndo::undo()
{
    if (!before.restore() && owner)
        owner->deleteKey(frameOf(to));
}

void kgiDupKeyUndo::redo()
{
    after.restore();
}

kgiPasteKeyUndo::kgiPasteKeyUndo(kgiCharacter* owner, float time) : kgiKeysUndo(owner), time(time)
{
    takeSnapshot(before, KEYS_AT, time, time);
    // The buffers are sampled now, so redo pastes what they held when the entry was built, not
    // their later contents.
    takeSnapshot(after, BUFFERS, -1.0f, time);
}

void kgiPasteKeyUndo::undo()
{
    if (!before.restore() && owner)
        owner->deleteKey(frameOf(time));
}

void kgiPasteKeyUndo::redo()
{
    after.restore();
}

kgiRangeKeysUndo::kgiRangeKeysUndo(kgiCharacter* owner, float first, float last)
    : kgiKeysUndo(owner), first(first), count(last - first + 1.0f)
{
    // Taken at construction, this holds the keys before the edit runs.
    snapshotRange(snapshots);
}

namespace {

// The base key times in [from, to) of the first transform with a motion
// controller, the first node a snapshot of the keys reads: a time can only
// be taken where that node holds a key. found stays false in a tree
// without controllers.
class FirstKeyTimes : public ksgVisitor {
public:
    FirstKeyTimes(float from, float to) : from(from), to(to) {}
    ReturnType exec(ksgNode* node) override
    {
        if (!node->asTransform())
            return DESCEND;
        ksgMotionController* mc = getMotionController(node);
        if (!mc)
            return DESCEND;
        mc->getKeysTime(times, from, to, -1);
        // Keys at or after `to` are trimmed from the end, keeping [from, to): for first 5 and
        // count 5, a key at 10 is not taken.
        while (!times.empty() && !(times.back() < to))
            times.pop_back();
        // found is set even when no key lies in the range, so such a range yields no snapshots
        // instead of falling back to whole frames.
        found = true;
        // STOP means only the first controlled transform is read.
        return STOP;
    }

    std::vector<float> times;
    bool found = false;

private:
    float from;
    float to;
};

} // namespace

void kgiRangeKeysUndo::snapshotRange(std::vector<kgiPoseDumper>& out) const
{
    out.clear();
    // With no model, out stays empty, and restoreAll then writes nothing.
    if (!owner || !owner->getRoot())
        return;
    // The frames to take: the key times of the range, found by search, so
    // the cost follows the keys there (and a key between whole frames is
    // taken too). A tree without controllers takes every whole frame.
    FirstKeyTimes keyed(first, first + count);
    ksgNullVisitor leave;
    owner->getRoot()->depthVisit(keyed, leave);
    if (keyed.found) {
        kgiPoseDumper::dumpKeys(owner->getRoot(), keyed.times, out);
        return;
    }
    std::vector<float> times;
    // The fallback takes whole-frame steps from first: first 5 and count 3 give 5, 6 and 7.
    for (float t = first; t < first + count; t += 1.0f)
        times.push_back(t);
    kgiPoseDumper work;
    for (float t : times) {
        work.setFlags(KEYS_AT, t, t, -1);
        if (work.dump(owner->getRoot())) {
            // The moved-from dumper is cleared so that the next frame starts empty.
            out.push_back(std::move(work));
            work.clear();
        } else {
            // A frame where only some nodes hold a key leaves entries behind;
            // kept, they would be written at the next frame's time.
            work.clearEntries();
        }
    }
}

void kgiRangeKeysUndo::restoreAll()
{
    for (kgiPoseDumper& d : snapshots)
        d.restore();
}

void kgiRangeKeysUndo::deleteRange()
{
    if (owner)
        owner->deleteKeys(frameOf(first), frameOf(count));
}

void kgiAddKeysUndo::undo()
{
    // The first undo copies the added keys just before deleting them. Later undos reuse that set,
    // which redo restores each time.
    if (!taken) {
        snapshotRange(snapshots);
        taken = true;
    }
    deleteRange();
}

void kgiRekeyRangeUndo::takeAfter()
{
    // No copy is made here; the first undo copies the range, because that is when it still holds
    // the rewritten keys.
    after.clear();
    afterTaken = true;
    afterPending = true;
}

void kgiRekeyRangeUndo::undo()
{
    // This must run before restoreAll overwrites the range with the first set; clearing
    // afterPending keeps later undos from copying the old keys.
    if (afterPending) {
        snapshotRange(after);
        afterPending = false;
    }
    restoreAll();
}

void kgiRekeyRangeUndo::redo()
{
    // Before takeAfter, after is empty and redo writes nothing.
    for (kgiPoseDumper& d : after)
        d.restore();
}

kgiFlipKeysUndo::kgiFlipKeysUndo(kgiCharacter* owner, float first, float last)
    : kgiKeysUndo(owner), start(first), count(last - first + 1.0f)
{
}

void kgiFlipKeysUndo::undo()
{
    // Mirroring is its own inverse only over the same frames: the recorded
    // range is mirrored, whatever range the time line shows now.
    if (owner) {
        kgiPoseFlipper flipper;
        // Truncated start and count give the last frame: start 4 and count 3 mirror frames 4 to 6.
        flipper.flipKeys(owner, frameOf(start), frameOf(start) + frameOf(count) - 1);
    }
}

void kgiFlipKeysUndo::redo()
{
    // Mirroring the same frames again is the redo.
    undo();
}

kgiDupKeysUndo::kgiDupKeysUndo(kgiCharacter* owner, float first, float last, float dest)
    : kgiKeysUndo(owner), start(first), count(last - first + 1.0f), dest(dest)
{
}

namespace {

// Closes the gap a range copy opened, frame 0 included (the user's
// deleteFrames refuses frame 0, which only the undo of a copy to frame 0
// needs).
class CloseGap : public kgiKeyVisitor {
public:
    CloseGap(float start, float count) : start(start), count(count) {}

protected:
    // A negative start, or a count of zero or less, is refused.
    bool valid() const override { return start >= 0.0f && count > 0.0f; }
    ReturnType apply(ksgNode*, ksgMotionController* mc) override
    {
        mc->removeFrames(start, count, -1);
        // DESCEND lets every controller below be reached, so all nodes lose the same frames.
        return DESCEND;
    }

private:
    float start;
    float count;
};

} // namespace

void kgiDupKeysUndo::undo()
{
    if (!owner || !owner->getRoot())
        return;
    // The copies are deleted first, then the frames are removed so later keys shift back. Both
    // steps use the same truncated frames: dest 10.7 and count 3 cover 10 to 12.
    owner->deleteKeys(frameOf(dest), frameOf(count));
    CloseGap close(float(frameOf(dest)), float(frameOf(count)));
    ksgNullVisitor leave;
    owner->getRoot()->depthVisit(close, leave);
}

void kgiDupKeysUndo::redo()
{
    if (owner)
        owner->duplicateKeys(frameOf(start), frameOf(count), frameOf(dest));
}

void kgiPreservativeKeysUndo::apply(ListEdit edit, float a, float b)
{
    if (!owner)
        return;
    // The edit runs on a copy that is then assigned back whole, and applyKeysInfo pushes the list
    // to the nodes.
    std::vector<float> times = owner->getKeyTimes();
    edit(times, index, a, b);
    owner->editKeyTimes() = times;
    owner->applyKeysInfo();
}

// --- one command's edits ---

kgiKeyEditGroupUndo::kgiKeyEditGroupUndo(kgiCharacter* owner) : kgiKeysUndo(owner)
{
    const kgiWorld* world = kgiWorld::instance();
    // Before and after start equal, so a group that is never closed reports no range change, and
    // redo then sets the opening range.
    startBefore = startAfter = world->getStartFrame();
    endBefore = endAfter = world->getEndFrame();
}

kgiKeyEditGroupUndo::~kgiKeyEditGroupUndo()
{
    // Releases the holds that add took.
    for (kutUndoEntry* e : entries)
        e->decRef();
}

void kgiKeyEditGroupUndo::add(kutUndoEntry* entry)
{
    if (!entry)
        return;
    entry->incRef();
    entries.push_back(entry);
}

void kgiKeyEditGroupUndo::close()
{
    const kgiWorld* world = kgiWorld::instance();
    startAfter = world->getStartFrame();
    endAfter = world->getEndFrame();
}

bool kgiKeyEditGroupUndo::changedRange() const
{
    // The frames are compared exactly; any difference counts as a change.
    return startAfter != startBefore || endAfter != endBefore;
}

void kgiKeyEditGroupUndo::applyRange(float start, float end) const
{
    kgiWorld* world = kgiWorld::instance();
    // The play range is set only when the owner is the character being shown.
    if (owner && world->getCurrentCharacter() == owner)
        world->setFrameRange(start, end);
}

void kgiKeyEditGroupUndo::undo()
{
    // Newest first, because each entry's snapshots assume the edits before it are still in place.
    // The range is set after the keys are back.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        (*e)->undo();
    applyRange(startBefore, endBefore);
}

void kgiKeyEditGroupUndo::redo()
{
    for (kutUndoEntry* e : entries)
        e->redo();
    applyRange(startAfter, endAfter);
}
