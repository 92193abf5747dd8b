#include "kgiCanvasCommands.h"

#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiCollisionCheck.h"
#include "kgiCollisionCheckParts.h"
#include "kgiKeyUndo.h"
#include "kgiWorld.h"
#include "kmlMatrix4.h"
#include "ksgNode.h"
#include "ksgTransform.h"

ksgVisitor::ReturnType kgiResetPose::exec(ksgNode* node)
{
    if (ksgTransform* t = node->asTransform())
        t->setDefault();
    return DESCEND;
}

bool kgiCanvasCommands::addKeyAtCurrentTime()
{
    if (kgiWorld::instance()->getCurrentCharacter() == nullptr)
        return false;
    if (kgiApp* app = kgiApp::instance()) {
        // Refused before the lesson hears of it.
        if (app->refuseWhileRobotPlays())
            return false;
        app->lessonActionDone();
    }
    return addKeyAtCurrentFrame();
}

bool kgiCanvasCommands::addKeyAtCurrentFrame()
{
    kgiWorld* world = kgiWorld::instance();
    kgiCharacter* c = world->getCurrentCharacter();
    if (c == nullptr)
        return false;
    kgiApp* app = kgiApp::instance();
    // A key would change what the time line plays with the robot.
    if (app != nullptr && app->refuseWhileRobotPlays())
        return false;
    // The key goes to the whole frame (playback leaves the time between
    // frames), and so does its entry: at the fractional time its undo would
    // find no earlier key to give back and delete the frame's key instead,
    // and its redo would write a key between frames.
    const int frame = static_cast<int>(world->getCurrentTime());
    // Built before the add: its snapshots must see the keys as they were.
    // Pushed only when the key went in, or its redo would write the key the
    // limit refused and the push would drop the redo branch for nothing.
    auto* entry = new kgiAddKeyUndo(c, static_cast<float>(frame));
    const bool added = c->addKey(frame);
    if (added) {
        c->addKeyUndo(entry);
        if (app != nullptr)
            app->playSound(kgiApp::KEYSET_SOUND, false);
        kgiCollisionCheck::instance()->printFrameRange();
    } else {
        delete entry;
    }
    if (app != nullptr)
        app->redrawAll();
    return added;
}

namespace {

// Every transform below root at its default, the world matrices following.
void resetToDefaults(ksgNode* root)
{
    kgiResetPose reset;
    ksgNullVisitor leave;
    root->depthVisit(reset, leave);
    root->update(0.0f, false, true);
}

// The model's lowest point put at height 0 by moving its root, as the joint
// table stands the initial pose on the floor.
void standOnFloor(ksgNode* root)
{
    ksgTransform* t = root->asTransform();
    if (t == nullptr)
        return;
    const float lowest = root->getBounds().getMin()[1];
    kmlMatrix4 placed = t->getWorld();
    placed[13] -= lowest;
    t->setLocal(placed);
    root->update(0.0f, false, true);
}

} // namespace

bool kgiCanvasCommands::resetPose()
{
    kgiCharacter* c = kgiWorld::instance()->getCurrentCharacter();
    if (c == nullptr)
        return false;
    c->addPoseUndo();
    ksgNode* root = c->getRoot();
    if (root != nullptr)
        resetToDefaults(root);
    if (kgiPartTable* table = kgiPartTable::installed()) {
        table->applyInitialPose(c);
        // Making a joint's initial value its default also hands it to the
        // joint's motion, which then evaluates again at the current time:
        // with keys, the keyed pose came back over every joint the table
        // set. The defaults now hold the initial pose, and the motion has
        // been evaluated: set again, they stay on screen until the time
        // moves (Space keys them), as a pose dragged between keys does.
        if (root != nullptr && !c->getKeyTimes().empty()) {
            resetToDefaults(root);
            standOnFloor(root);
        }
    }
    if (kgiApp* app = kgiApp::instance())
        app->redrawViews();
    return true;
}

void kgiCanvasCommands::putOnFloor(bool motionMode)
{
    // In motion mode the landing moves every key of the range.
    kgiApp* app = kgiApp::instance();
    if (motionMode && app != nullptr && app->refuseWhileRobotPlays())
        return;
    if (kgiPartTable* table = kgiPartTable::installed())
        table->putOnFloor(motionMode);
    if (app != nullptr)
        app->redrawViews();
}
