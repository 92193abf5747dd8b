/*
 * Holds one character's model tree together with the key-frame edits, undo histories and pose
 * flips done on it. The builder loads and owns the tree that root usually points at, though
 * attachRoot can install a tree from elsewhere. Key edits run as visitors over the tree through
 * runEdit, which then rebuilds the cached key times, key count and frame count and refreshes the
 * pose, unless a KeyBatch defers that to its end. Key undo entries go to an open KeyUndoGroup, or
 * else straight to the key history. reset must run before a tree goes, so that listeners and undo
 * snapshots never keep pointers to freed nodes.
 */
#include "kgiCharacter.h"

#include "kgiCharacterServices.h"
#include "kgiCollisionCheckParts.h"
#include "kgiFreedTreeNotice.h"
#include "kgiKeyEdit.h"
#include "kgiKeyUndo.h"
#include "kgiKmdData.h"
#include "kgiLangKeys.h"
#include "kgiModelData.h"
#include "kgiModelParts.h"
#include "kgiPoseFlip.h"
#include "kgiProject.h"
#include "ksgMotionController.h"
#include "ksgMotionFrame.h"
#include "ksgNode.h"
#include "ksgTransform.h"
#include "ksgVisitor.h"
#include "kutPath.h"

#include <algorithm>
#include <cmath>
#include <memory>

const kutRtti kgiCharacter::RTTI("kgiCharacter", &kutObject::RTTI);

const kutRtti* kgiCharacter::getRtti() const
{
    return &RTTI;
}

// The key history is bounded to UNDO_CAPACITY entries, and the bounds start empty until a tree
// arrives.
kgiCharacter::kgiCharacter() : keyUndo(kutUndoMgr::FUNCTION, UNDO_CAPACITY)
{
    bounds.reset();
}

kgiCharacter::~kgiCharacter()
{
    // Going through reset tells listeners about the tree before the hand set and the builder's
    // nodes are freed.
    reset();
}

void kgiCharacter::reset()
{
    // The key entries' snapshots hold the nodes of the tree that goes now:
    // an undo after a reload would write into freed nodes. A character
    // without a model keeps its history (nothing in it points anywhere).
    if (root) {
        // Listeners drop their pointers into the tree while it still stands.
        kgiFreedTreeNotice::raise(this, root);
        keyUndo.clear();
    }
    // The hand set's joints are nodes of that tree as well.
    delete handSet;
    handSet = nullptr;
    root = nullptr;
    // Before the builder frees the tree the snapshots point into.
    poseUndo.setRoot(nullptr);
    builder.reset();
    // With no tree, the cached key information reads as empty: no frames, no keys and no times.
    frameCount = 0;
    keyCount = 0;
    keyTimes.clear();
}

bool kgiCharacter::load(const std::string& path)
{
    // The builder frees its previous tree as it starts, even when the load
    // then fails: a model of its own must not be kept past that.
    if (root && root == builder.getRoot())
        reset();
    // After a failed load, root is null only if it was the builder's tree; an attached tree stays
    // in place.
    if (!builder.load(path, kgiModelBuilder::BUILD_TREE))
        return false;
    // Each successful load sets the world's frame rate to FRAMES_PER_SECOND.
    kgiCharacterServices::current().setFramesPerSecond(FRAMES_PER_SECOND);
    delete handSet;
    handSet = nullptr;
    root = builder.getRoot();
    updateBounds();
    // From here on, the name comes from the builder's project rather than from the tree.
    ownName = false;
    return true;
}

void kgiCharacter::attachRoot(ksgNode* node)
{
    // A null node leaves an empty character with an empty name.
    reset();
    root = node;
    name = node ? node->getName() : std::string();
    updateBounds();
    ownName = true;
}

std::string kgiCharacter::getName() const
{
    // An attached tree keeps its root node's name. A loaded one uses the project's ts path, or its
    // ts name when the path is empty, passed through kutRemovePath. With no project, the name is
    // empty.
    if (ownName)
        return name;
    if (const kgiProject* p = builder.getProject())
        return kutRemovePath(p->getTsPath().empty() ? p->getTsName() : p->getTsPath());
    return "";
}

bool kgiCharacter::saveMotion(const std::string& path)
{
    return builder.saveMotion(path);
}

void kgiCharacter::updateBounds()
{
    if (!root)
        return;
    bounds = root->getBounds();
    // Only a new tree: the history is dropped with it.
    if (poseUndo.getRoot() != root)
        poseUndo.setRoot(root);
    updateKeysInfo();
}

void kgiCharacter::setTime(float time)
{
    if (root)
        root->update(time, true, true);
}

void kgiCharacter::refresh()
{
    if (!root)
        return;
    // Key edits, undos and pose flips end here, so the collision check follows each change they
    // make.
    root->update(0.0f, false, true);
    kgiCharacterServices::current().checkCollisions();
}

ksgNode* kgiCharacter::findNode(const std::string& n) const
{
    return root ? root->find(n) : nullptr;
}

void kgiCharacter::updateKeysInfo()
{
    updateKeysInfoFrom(root);
}

void kgiCharacter::updateKeysInfoFrom(ksgNode* node)
{
    ksgTransform* from = node ? node->asTransform() : nullptr;
    kgiGetKeysInfo info(-1);
    // A non-transform node leaves the cached info untouched, while a null node clears it. For
    // example, key times {0, 10, 25} give keyCount 3 and frameCount 26, which is 25 + 1.
    if (from) {
        ksgNullVisitor leave;
        from->depthVisit(info, leave);
    } else if (node) {
        return;
    }
    keyTimes = info.times;
    keyCount = int(keyTimes.size());
    frameCount = keyTimes.empty() ? 0 : int(keyTimes.back() + 1.0f);
}

void kgiCharacter::applyKeysInfo()
{
    if (!root)
        return;
    // Writes the cached key times back into the tree, then refreshes the pose.
    kgiSetKeysInfo set(-1, false);
    set.times = keyTimes;
    runVisitor(set);
    refresh();
}

bool kgiCharacter::runVisitor(ksgVisitor& visitor)
{
    if (!root)
        return false;
    ksgNullVisitor leave;
    root->depthVisit(visitor, leave);
    return true;
}

bool kgiCharacter::runEdit(kgiKeyVisitor& visitor)
{
    // An edit the visitor declines, or one made without a tree, changes nothing and returns false.
    if (!visitor.accepts() || !runVisitor(visitor))
        return false;
    // Inside a KeyBatch the rebuild waits: the flag tells the outermost batch to do it once.
    if (batchDepth > 0) {
        batchEdited = true;
        return true;
    }
    updateKeysInfo();
    refresh();
    return true;
}

kgiCharacter::KeyBatch::KeyBatch(kgiCharacter* character) : character(character)
{
    if (character)
        ++character->batchDepth;
}

kgiCharacter::KeyBatch::~KeyBatch()
{
    // Only the outermost batch that saw an edit rebuilds. For example, two nested batches holding
    // three edits end in one updateKeysInfo and one refresh.
    if (!character || --character->batchDepth > 0 || !character->batchEdited)
        return;
    character->batchEdited = false;
    character->updateKeysInfo();
    character->refresh();
}

void kgiCharacter::warnKeysMax()
{
    kgiCharacterServices& services = kgiCharacterServices::current();
    services.showMessage("Warning - 153", services.text(kgiLangKey::Wr_Keys_Max));
}

bool kgiCharacter::addKey(int frame)
{
    return addKeyAt(float(frame));
}

bool kgiCharacter::addKeyAt(float time)
{
    // The limit counts key times: a key where one stands replaces it and
    // adds none.
    const bool replaces = std::isfinite(time) && std::binary_search(keyTimes.begin(), keyTimes.end(), time);
    if (!replaces && keyCount >= kgiCharacterServices::current().keysMax()) {
        warnKeysMax();
        return false;
    }
    kgiAddKey add{std::isfinite(time) ? time : -1.0f};
    return runEdit(add);
}

bool kgiCharacter::deleteKey(int frame)
{
    kgiDeleteKey v{float(frame)};
    return runEdit(v);
}

bool kgiCharacter::duplicateKey(int from, int to)
{
    kgiDuplicateKey v{float(from), float(to)};
    return runEdit(v);
}

bool kgiCharacter::duplicateKeys(int start, int count, int dest)
{
    kgiDuplicateKeys v{float(start), float(count), float(dest)};
    return runEdit(v);
}

bool kgiCharacter::deleteKeys(int start, int count)
{
    kgiDeleteKeys v{float(start), float(count)};
    return runEdit(v);
}

bool kgiCharacter::deleteFrames(int start, int count)
{
    kgiDeleteFrames v{float(start), float(count)};
    return runEdit(v);
}

bool kgiCharacter::insertFrames(int start, int count)
{
    kgiInsertFrames v{float(start), float(count)};
    return runEdit(v);
}

bool kgiCharacter::copyFrame()
{
    kgiCopyFrame v;
    return runVisitor(v);
}

bool kgiCharacter::cutKey(int frame)
{
    kgiCutKey v{float(frame)};
    return runEdit(v);
}

bool kgiCharacter::pasteKey(int frame)
{
    // A paste writes a key: at a frame that holds none it is a new key and
    // counts against the limit as addKey does.
    if (!std::binary_search(keyTimes.begin(), keyTimes.end(), float(frame)) &&
        keyCount >= kgiCharacterServices::current().keysMax()) {
        warnKeysMax();
        return false;
    }
    kgiPasteKey v{float(frame)};
    return runEdit(v);
}

bool kgiCharacter::readMotion(const std::string& path, kgiModelBuilder& source)
{
    // KEEP_MODEL_DATA keeps the parsed model data in source, which is where motionKeyCount and
    // importMotion read the keys from.
    return source.load(path, kgiModelBuilder::KEEP_MODEL_DATA);
}

int kgiCharacter::motionKeyCount(const kgiModelBuilder& source)
{
    const kgiModelData* data = source.getModelData();
    // Keys are read from the first model entry only; an entry with no key frames counts as none.
    if (!data || data->models.empty())
        return 0;
    const kgiModelEntry& entry = data->models[0];
    return entry.keyFrames ? entry.keyCount : 0;
}

bool kgiCharacter::importMotion(const std::string& path, int at, int limit)
{
    kgiModelBuilder source;
    return readMotion(path, source) && importMotion(source, at, limit);
}

bool kgiCharacter::importMotion(const kgiModelBuilder& source, int at, int limit)
{
    const int keys = motionKeyCount(source);
    if (keys < 1)
        return false;
    const kgiModelEntry& entry = source.getModelData()->models[0];
    const uint16_t* frames = entry.keyFrames.get();
    // last is the final key's frame offset, so the import spans frames at through at+last. For
    // example, keys at 0, 5 and 12 imported at 30 clear frames 30 to 42, which is 13 frames.
    const int last = frames[keys - 1];

    // Built before the delete, while the keys it covers still stand.
    kgiRemKeysUndo* removed = new kgiRemKeysUndo(this, float(at), float(at + last));
    if (!deleteKeys(at, last + 1)) {
        // Nothing was deleted (no model, or a negative frame): nothing to
        // import into either.
        delete removed;
        return false;
    }
    // The removal stays undoable even when the key limit then stops the import.
    addKeyUndo(removed);
    // Checks the room that is left. For example, with keysMax 100, 95 keys left after the delete
    // and 8 to import, 95 > 92 warns and stops.
    if (keyCount > kgiCharacterServices::current().keysMax() - keys) {
        warnKeysMax();
        return false;
    }

    kgiPartTable* table = kgiPartTable::installed();
    // Without an installed part table there are no joints, so nothing is imported, though the
    // range has already been cleared.
    const int joints = table ? table->getNodeCount() : 0;
    // Each record's keys go to every table joint whose name matches the record's name.
    for (const kgiMeshRecord& object : entry.records) {
        for (int j = 0; j < joints; ++j) {
            ksgNode* node = table->getNode(j);
            if (!node || node->getName() != object.name)
                continue;
            ksgTransform* t = node->asTransform();
            ksgMotionController* mc = t ? getMotionController(t) : nullptr;
            if (!mc)
                continue;
            std::unique_ptr<ksgMotionFrame> frame(mc->newFrame());
            // The keys come in time order: their tangents are computed
            // once, after the last.
            mc->deferKeyUpdates(true);
            for (int k = 0; k < keys; ++k) {
                const int f = frames[k];
                // A limit at or after at cuts the import short, while a limit below at imports
                // every key. For example, with at 30 and limit 40, a key at offset 10 (frame 40)
                // is skipped.
                if (limit >= at && at + f >= limit)
                    continue;
                // Keys beyond the record's own stored frames are skipped.
                if (!object.frames || f >= object.frameCount)
                    continue;
                frame->setTime(float(at + f));
                frame->fromMatrix(kgiRecordFrameMatrix(&object, f));
                mc->addFrame(frame.get(), 1);
            }
            mc->deferKeyUpdates(false);
            t->update(0.0f, false, true);
        }
    }
    // The key info is rebuilt directly rather than through runEdit, so no batch defers it and no
    // refresh runs.
    updateKeysInfo();
    addKeyUndo(new kgiAddKeysUndo(this, float(at), float(at + last)));
    return true;
}

void kgiCharacter::addKeyUndo(kutUndoEntry* entry)
{
    if (undoGroup)
        undoGroup->add(entry);
    else
        keyUndo.add(entry);
}

kgiCharacter::KeyUndoGroup::KeyUndoGroup(kgiCharacter* character) : character(character)
{
    // Only the outermost group creates the shared entry and holds a reference to it; nested groups
    // just count the depth.
    if (!character || character->undoGroupDepth++ > 0)
        return;
    character->undoGroup = new kgiKeyEditGroupUndo(character);
    character->undoGroup->incRef();
}

kgiCharacter::KeyUndoGroup::~KeyUndoGroup()
{
    if (!character || --character->undoGroupDepth > 0)
        return;
    kgiKeyEditGroupUndo* group = character->undoGroup;
    character->undoGroup = nullptr;
    if (!group)
        return;
    // A group with several entries, or one that moved the range, is added whole, and an empty one
    // is dropped. In every case the reference taken at creation is released.
    group->close();
    // A lone edit that left the range as it was is its own entry.
    if (group->size() == 1 && !group->changedRange())
        character->keyUndo.add(group->first());
    else if (!group->empty())
        character->keyUndo.add(group);
    group->decRef();
}

bool kgiCharacter::undoKeys()
{
    // A failed undo leaves the tree and the cached info as they were.
    if (!keyUndo.undo())
        return false;
    updateKeysInfo();
    refresh();
    return true;
}

bool kgiCharacter::redoKeys()
{
    if (!keyUndo.redo())
        return false;
    updateKeysInfo();
    refresh();
    return true;
}

void kgiCharacter::addPoseUndo()
{
    if (!root)
        return;
    // Each call snapshots the whole tree's current pose.
    poseUndo.add(new kgiPoseUndoEntry(root));
}

bool kgiCharacter::undoPose()
{
    if (!poseUndo.undo())
        return false;
    refresh();
    return true;
}

bool kgiCharacter::redoPose()
{
    if (!poseUndo.redo())
        return false;
    refresh();
    return true;
}

void kgiCharacter::markSaved()
{
    // hasUnsavedEdits compares against these counts, so either history moving away from them
    // reports unsaved edits.
    savedKeyChanges = keyUndo.getChangeCount();
    savedPoseChanges = poseUndo.getChangeCount();
}

bool kgiCharacter::hasUnsavedEdits() const
{
    return keyUndo.getChangeCount() != savedKeyChanges || poseUndo.getChangeCount() != savedPoseChanges;
}

kgiPoseFlipper::Context kgiCharacter::flipContext()
{
    // The world's times and mirror mode, but this character and its history
    // whether or not the world holds it.
    kgiPoseFlipper::Context context = kgiPoseFlipper::worldContext(nullptr);
    context.character = this;
    context.poseUndo = &poseUndo;
    return context;
}

bool kgiCharacter::flipPose()
{
    if (!root)
        return false;
    kgiPoseFlipper flipper;
    // The flip is refreshed whether or not it succeeded.
    const bool done = flipper.flipPose(root, kgiPoseFlipper::POSE, 0, flipContext());
    refresh();
    return done;
}

bool kgiCharacter::mirrorPose(ksgNode* from)
{
    if (!root || !from)
        return false;
    kgiPoseFlipper flipper;
    const bool done = flipper.flipPose(from, kgiPoseFlipper::FROM_NODE, 0, flipContext());
    refresh();
    return done;
}

bool kgiCharacter::flipKeys(int start, int count)
{
    if (!root)
        return false;
    kgiPoseFlipper flipper;
    // count frames are flipped starting at start: for example, start 10 with count 5 flips frames
    // 10 to 14. No refresh follows.
    return flipper.flipKeys(this, start, start + count - 1);
}

bool kgiCharacter::checkFlipper()
{
    kgiPoseFlipper flipper;
    return true;
}
