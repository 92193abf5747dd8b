/*
 * Turns a 3D canvas's pointer events into picking, joint grabs and camera moves, and defers all
 * posing to an idle-pass step. hover picks the nearest node and remembers it in pickedNode.
 * leftPress makes that node's joint the manipulator's target and primes the current controller: an
 * axis, an origin, a frame range, or a grab depth and offset for the IK modes. drag only stores
 * dragGoal, goalIsDelta and dragPending. step hands the goal to the manipulator, opens the range
 * key entry and mirrors. leftRelease pushes that entry to its character's history only if a step
 * turned something.
 */
#include "kgiCanvasMouse.h"

#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiCollisionCheckParts.h"
#include "kgiCurveView.h"
#include "kgiKeyUndo.h"
#include "kgiKinematicControllers.h"
#include "kgiKmdData.h"
#include "kgiScene.h"
#include "kgiSceneNodeGroup.h"
#include "kgiWorld.h"
#include "kmlVec2.h"
#include "kmlVec4.h"
#include "ksgCcdIk.h"
#include "ksgManipulator.h"
#include "ksgTransform.h"
#include "ksgTransformController.h"
#include "ksgView.h"
#include "ksgViewpoint.h"
#include "ksgViewportState.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

// Joints of the joint table a CCD drag with a reverse root may mirror from.
const int MIRROR_JOINTS = 20;

// Walks parent links upward from node; a null node gives false, and root counts as inside its own
// tree.
bool isInTree(ksgNode* node, ksgNode* root)
{
    for (ksgNode* n = node; n != nullptr; n = n->getParent())
        if (n == root)
            return true;
    return false;
}

// The node's transform (or its parent transform), moved up while it takes
// part in neither forward nor inverse kinematics; the top one stays.
ksgTransform* jointOf(ksgNode* node)
{
    ksgTransform* t = node->asTransform();
    if (t == nullptr)
        t = node->getParentTransform();
    // The climb stops at the topmost transform even when that one is ignored too, so a part under
    // an ignored chain still yields a joint rather than null.
    while (t != nullptr && t->isFkIgnored() && t->isIkIgnored() && t->getParentTransform() != nullptr)
        t = t->getParentTransform();
    return t;
}

// Drops the w component; callers use w 1 for points, so the eye translation applies, and w 0 for
// directions, where it does not.
kmlVec3 xyz(const kmlVec4& v) { return kmlVec3(v.get(0), v.get(1), v.get(2)); }

} // namespace

// An entry not yet pushed is owned here, so it is freed with the object.
kgiCanvasMouse::~kgiCanvasMouse() { dropKeyEntry(); }

void kgiCanvasMouse::clearTarget()
{
    if (parts.manipulator == nullptr)
        return;
    parts.manipulator->setTarget(nullptr);
    host.redraw();
}

bool kgiCanvasMouse::hover(int x, int y)
{
    ksgView* view = parts.view;
    if (view == nullptr || view->getViewport() == nullptr)
        return false;
    kgiWorld* world = kgiWorld::instance();
    ksgScene* scene = parts.scene != nullptr ? parts.scene : world->getScene();
    ksgView::HitList hits;
    // Only a single nearest hit counts; no hit, or more than one, clears the grab target.
    view->pick(scene, x, y, hits, ksgView::NEAREST);

    kgiPartTable* table = kgiPartTable::installed();
    // The previous part mark goes first, so at most one part carries the hover mark.
    if (pickedNode != nullptr) {
        if (table != nullptr)
            table->clearPartMark(pickedNode);
        pickedNode = nullptr;
    }
    if (hits.size() == 1) {
        ksgNode* node = hits.front().second;
        // Nodes carrying kmd data are parts, marked through the joint table; any other node is
        // selected by the manipulator.
        if (kgiKmdData::of(node) != nullptr) {
            if (table != nullptr)
                table->selectPart(node);
        } else if (parts.manipulator != nullptr) {
            parts.manipulator->select(node);
        }
        pickedNode = node;
        // A hit on a character other than the current one is forgotten and the manipulator's
        // target is cleared.
        if (world->findCharacterOfNode(node) != world->getCurrentCharacter()) {
            pickedNode = nullptr;
            clearTarget();
        }
    } else {
        clearTarget();
    }
    host.redraw();
    lastX = x;
    lastY = y;
    return true;
}

ksgTransform* kgiCanvasMouse::chooseTarget(ksgNode* node) const
{
    if (node == nullptr)
        return nullptr;
    // Mode 7 always grabs the model root, whatever part lies under the pointer.
    if (mouseMode == 7)
        return node->getRoot()->asTransform();
    return jointOf(node);
}

void kgiCanvasMouse::frameRange(int& start, int& end) const
{
    kgiWorld* world = kgiWorld::instance();
    // Truncated, so a start of 2.7 gives frame 2.
    start = static_cast<int>(world->getStartFrame());
    end = static_cast<int>(world->getEndFrame());
}

void kgiCanvasMouse::leftPress(int x, int y, unsigned state, int clicks)
{
    kgiApp* app = kgiApp::instance();
    // A double click only fits the view; it grabs nothing.
    if (clicks >= 2) {
        host.fitView();
        lastX = x;
        lastY = y;
        return;
    }
    // In group editing a press toggles the joint's group membership instead of grabbing it.
    if (groupEditMode == 2) {
        toggleGroupMember(state);
        lastX = x;
        lastY = y;
        return;
    }
    // A new drag: its own pose entry, mirroring and key entry.
    dropKeyEntry();
    stepRan = false;
    mirrorStopped = false;
    pressRefused = false;

    ksgManipulator* m = parts.manipulator;
    // In motion mode a drag keys the range again: not while the robot plays
    // it. The camera stays free.
    if (pickedNode != nullptr && m != nullptr && (mouseMode == 6 || mouseMode == 7) && app != nullptr &&
        app->refuseWhileRobotPlays()) {
        clearTarget();
        pressRefused = true;
        lastX = x;
        lastY = y;
        return;
    }
    if (pickedNode != nullptr && m != nullptr) {
        if (app != nullptr && app->isLessonMode()) {
            bool allowed = false;
            // In a lesson only the joint named RShoulder or a node below it may be grabbed; the
            // answer sound reports which case it was.
            for (ksgNode* n = pickedNode; n != nullptr && !allowed; n = n->getParent())
                allowed = n->getName() == "RShoulder";
            app->playAnswerSound(allowed);
            if (!allowed) {
                lastX = x;
                lastY = y;
                return;
            }
        }
        ksgTransform* target = chooseTarget(pickedNode);
        m->setTarget(target);
        if (app != nullptr)
            if (kgiCurveView* curves = app->getCurveWindow())
                if (curves->shown() && target != nullptr)
                    curves->fillCurveList(target);
        // The pose undo step waits for the first drag motion, so a click without motion adds none.
        poseUndoPending = true;
        if (app != nullptr)
            app->redrawTimeline();
    }

    ksgView* view = parts.view;
    ksgViewpoint* viewpoint = view != nullptr ? view->getViewpoint() : nullptr;
    const kmlMatrix4 eye = viewpoint != nullptr ? viewpoint->getMatrix() : kmlMatrix4();
    // The eye's -Z axis in world space, with w 0 so the eye's position is ignored; the FK modes
    // turn about it.
    const kmlVec3 sight = xyz(eye * kmlVec4(0.0f, 0.0f, -1.0f, 0.0f));
    switch (mouseMode) {
    case 1:
    case 2:
    case 7:
        if (view != nullptr && view->getViewport() != nullptr) {
            float nx = 0.0f, ny = 0.0f;
            view->getViewport()->getNormalizedCoords(x, y, nx, ny);
            startGrab(nx, ny);
        }
        break;
    case 3:
        if (parts.axisFk != nullptr)
            parts.axisFk->setAxis(sight);
        break;
    case 4:
        if (parts.trackballFk != nullptr)
            parts.trackballFk->setOrigin(xyz(eye * kmlVec4(0.0f, 0.0f, 0.0f, 1.0f)));
        break;
    case 5:
        if (parts.bodyFk != nullptr)
            parts.bodyFk->setAxis(sight);
        break;
    case 6:
        if (parts.animFk != nullptr) {
            parts.animFk->setAxis(sight);
            int start = 0, end = 0;
            frameRange(start, end);
            // The animation FK controller is handed the world's range so the keys in it turn along
            // with the pose.
            parts.animFk->setRange(start, end);
        }
        break;
    default:
        break;
    }
    lastX = x;
    lastY = y;
}

void kgiCanvasMouse::startGrab(float nx, float ny)
{
    // The CCD controller's joint is preferred; the animation IK joint is used only when CCD holds
    // none, and only then is its range refreshed.
    ksgNode* joint = parts.ik != nullptr ? parts.ik->getTarget() : nullptr;
    if (joint == nullptr && parts.animIk != nullptr) {
        joint = parts.animIk->getTarget();
        if (joint != nullptr) {
            int start = 0, end = 0;
            frameRange(start, end);
            parts.animIk->setRange(start, end);
        }
    }
    ksgViewpoint* viewpoint = parts.view->getViewpoint();
    if (joint == nullptr || viewpoint == nullptr)
        return;
    const kmlMatrix4 eye = viewpoint->getMatrix();
    const kmlVec3 p = xyz(joint->getWorld().getColumn(3));
    const kmlVec3 e = xyz(eye.getColumn(3));
    const kmlVec3 z = xyz(eye.getColumn(2));
    const kmlVec3 d = p - e;
    // Depth of the joint in front of the eye, measured along the view direction. Example: eye at
    // the origin with z (0,0,1) and joint at (0,0,-5) give a d of (0,0,-5), a dot product of -5
    // and a depth of 5.
    grabDepth = -(d.get(0) * z.get(0) + d.get(1) * z.get(1) + d.get(2) * z.get(2));
    const kmlVec3 q = xyz(eye * kmlVec4(parts.view->getViewport()->get3DPoint(nx, ny, grabDepth), 1.0f));
    // The gap between the joint and the pointer's point at that depth; drag adds it back, so the
    // joint does not jump onto the pointer.
    grabOffset = p - q;
}

void kgiCanvasMouse::toggleGroupMember(unsigned state)
{
    if (pickedNode == nullptr)
        return;
    // The pointer is over a mesh part, which the group refuses: the joint
    // is found as a grab finds it (parts take part in neither kinematics).
    ksgTransform* joint = jointOf(pickedNode);
    if (joint == nullptr)
        return;
    kgiNodeGroup& group = kgiNodeGroup::ccdGroup();
    // Shift toggles a whole subtree. Marks are cleared before the change and set after it, so they
    // match the new membership.
    group.setMode((state & SHIFT) != 0 ? ksgNodeGroup::SUBTREE : ksgNodeGroup::SINGLE);
    group.markNodes(false);
    if (group.hasNode(joint))
        group.remNode(joint);
    else
        group.addNode(joint);
    group.markNodes(true);
    host.redraw();
}

void kgiCanvasMouse::setLastPosition(int x, int y)
{
    lastX = x;
    lastY = y;
}

void kgiCanvasMouse::zoom(float factor, float ly, float ny)
{
    // Vertical motion times the factor, negated in viewpoint mode 0. Example: a move of 0.1 with
    // factor 30 zooms by 3 (-3 in mode 0).
    float z = (ny - ly) * factor;
    if (kgiWorld::instance()->getViewpointMode() == 0)
        z = -z;
    parts.view->getViewpoint()->zoom(z);
    parts.view->updateOrtho();
}

void kgiCanvasMouse::pan(float lx, float ly, float nx, float ny)
{
    // Moves the viewpoint against the pointer's motion, at 30 units per normalized unit.
    parts.view->getViewpoint()->translate(kmlVec2(-(nx - lx) * 30.0f, -(ny - ly) * 30.0f));
}

void kgiCanvasMouse::orbit(float lx, float ly, float nx, float ny)
{
    ksgViewpoint* vp = parts.view->getViewpoint();
    // Yaw follows horizontal motion and pitch vertical, at 100 per normalized unit. The angles and
    // distance go to stderr, and the grid is turned to the ground.
    vp->incrYaw(-(nx - lx) * 100.0f);
    vp->incrPitch((ny - ly) * 100.0f);
    std::cerr << "Yaw= " << vp->getYaw() << "   Pitch= " << vp->getPitch() << "\n";
    std::cerr << "DistanceToBase= " << vp->getDistanceToBase() << "\n";
    host.setGridPlane(2);
}

bool kgiCanvasMouse::drag(int x, int y, unsigned state, int button)
{
    ksgView* view = parts.view;
    ksgViewportState* port = view != nullptr ? view->getViewport() : nullptr;
    if (port == nullptr || view->getViewpoint() == nullptr)
        return false;
    float lx = 0.0f, ly = 0.0f, nx = 0.0f, ny = 0.0f;
    port->getNormalizedCoords(lastX, lastY, lx, ly);
    port->getNormalizedCoords(x, y, nx, ny);
    ksgManipulator* m = parts.manipulator;

    switch (button) {
    case LEFT:
        // A refused press swallows the whole drag, even the zoom with the right button held.
        if (pressRefused) {
            break;
        } else if ((state & RIGHT_HELD) != 0) {
            zoom(30.0f, ly, ny);
            host.redraw();
        } else if (groupEditMode != 2 && m != nullptr && m->getTarget() != nullptr) {
            // One pose undo step per press, on the character that owns the target.
            if (poseUndoPending) {
                if (kgiCharacter* c = kgiWorld::instance()->findCharacterOfNode(m->getTarget()))
                    c->addPoseUndo();
                poseUndoPending = false;
            }
            if (mouseMode == 1 || mouseMode == 2 || mouseMode == 7) {
                const kmlMatrix4 eye = view->getViewpoint()->getMatrix();
                // IK goal: the pointer's world point at the grab depth plus the grab offset; a
                // newer goal replaces one the step has not yet taken.
                dragGoal = xyz(eye * kmlVec4(port->get3DPoint(nx, ny, grabDepth), 1.0f)) + grabOffset;
                goalIsDelta = false;
                dragPending = true;
            } else if (mouseMode >= 3 && mouseMode <= 6) {
                // FK delta: 250 degrees-or-units per normalized unit of pointer motion, nothing in
                // depth.
                const kmlVec3 delta((nx - lx) * 250.0f, (ny - ly) * 250.0f, 0.0f);
                // Turns the step has not taken yet add up: each motion's
                // share reaches the joint.
                if (dragPending && goalIsDelta)
                    dragGoal += delta;
                else
                    dragGoal = delta;
                goalIsDelta = true;
                dragPending = true;
            }
        } else {
            // A left drag with no joint grabbed pans the camera.
            pan(lx, ly, nx, ny);
            host.redraw();
        }
        break;
    case MIDDLE:
        if ((state & CONTROL) != 0)
            zoom(30.0f, ly, ny);
        else
            pan(lx, ly, nx, ny);
        host.redraw();
        break;
    case RIGHT:
        if ((state & LEFT_HELD) != 0)
            zoom(30.0f, ly, ny);
        else
            orbit(lx, ly, nx, ny);
        host.redraw();
        break;
    default:
        break;
    }
    lastX = x;
    lastY = y;
    return true;
}

void kgiCanvasMouse::leftRelease()
{
    if (keyEntry != nullptr) {
        // Detached before pushing, so the destructor and dropKeyEntry cannot free an entry the
        // history now owns.
        kgiRekeyRangeUndo* entry = keyEntry;
        keyEntry = nullptr;
        // With no step run or no owner, the entry is freed, and the history gets no empty step.
        if (stepRan && entry->getOwner() != nullptr) {
            entry->takeAfter();
            entry->getOwner()->addKeyUndo(entry);
        } else {
            delete entry;
        }
    }
    stepRan = false;
    mirrorStopped = false;
    pressRefused = false;
    clearTarget();
}

void kgiCanvasMouse::wheel(int amount)
{
    // An amount of 0 is no notch (the toolkit may hand the wheel button's
    // release over so): a notch is one step.
    if (amount == 0)
        return;
    kgiApp* app = kgiApp::instance();
    if (app != nullptr && (app->isLessonMode() || app->refuseWhileRobotPlays()))
        return;
    kgiWorld* world = kgiWorld::instance();
    // A negative amount moves one frame forward, a positive one back.
    world->setCurrentTime(world->getCurrentTime() + (amount < 0 ? 1.0f : -1.0f));
    if (app != nullptr)
        app->redrawAll();
}

void kgiCanvasMouse::leave()
{
    if (pickedNode != nullptr)
        if (kgiPartTable* table = kgiPartTable::installed())
            table->clearPartMark(pickedNode);
    pickedNode = nullptr;
    host.redraw();
}

void kgiCanvasMouse::beginKeyEntry(kgiCharacter* c)
{
    // At most one entry per drag, only in modes 6 and 7, and none for an empty range.
    if (keyEntry != nullptr || c == nullptr || (mouseMode != 6 && mouseMode != 7))
        return;
    int start = 0, end = 0;
    frameRange(start, end);
    if (start > end)
        return;
    // Built before the step's manipulator update, so its snapshot holds the keys as they were
    // before the rewrite.
    keyEntry = new kgiRekeyRangeUndo(c, static_cast<float>(start), static_cast<float>(end));
}

void kgiCanvasMouse::dropKeyEntry()
{
    delete keyEntry;
    keyEntry = nullptr;
}

ksgNode* kgiCanvasMouse::mirrorStart() const
{
    ksgManipulator* m = parts.manipulator;
    switch (mouseMode) {
    case 1:
    case 2:
        if (parts.ik == nullptr)
            return nullptr;
        // In CCD mode 3 the mirror starts at the nearest ancestor of the picked node, the node
        // itself included, among the table's first MIRROR_JOINTS nodes; otherwise it starts at the
        // chain's root.
        if (parts.ik->getMode() == 3) {
            kgiPartTable* table = kgiPartTable::installed();
            if (table == nullptr)
                return nullptr;
            const int count = std::min(MIRROR_JOINTS, table->getNodeCount());
            for (ksgNode* n = pickedNode; n != nullptr; n = n->getParent())
                for (int i = 0; i < count; ++i)
                    if (table->getNode(i) == n)
                        return n;
            return nullptr;
        }
        return parts.ik->getRoot();
    case 3:
    case 4: {
        ksgNode* n = m != nullptr ? m->getTarget() : nullptr;
        // Climbs past mirror-helper nodes; a chain that ends at a parentless node gives no
        // mirroring.
        while (n != nullptr && n->getParent() != nullptr) {
            const kgiKmdData* data = kgiKmdData::of(n);
            if (data == nullptr || data->getType() != kgiKmdData::MIRROR_HELPER)
                break;
            n = n->getParent();
        }
        if (n == nullptr || n->getParent() == nullptr)
            return nullptr;
        return n;
    }
    default:
        return nullptr;
    }
}

void kgiCanvasMouse::step()
{
    // The stepping flag blocks a nested call; while the world plays, dragPending stays set, so the
    // step runs later.
    if (!dragPending || stepping || kgiWorld::instance()->isPlaying())
        return;
    // Cleared first: a box opened below runs idle passes inside its own
    // loop, and they must not run this step again.
    dragPending = false;
    stepping = true;
    ksgManipulator* m = parts.manipulator;
    kgiCharacter* c = nullptr;
    if (m != nullptr) {
        c = kgiWorld::instance()->findCharacterOfNode(m->getTarget());
        beginKeyEntry(c);
        if (m->update(dragGoal, goalIsDelta))
            stepRan = true;
    }
    // A delta is used up by the update; an absolute goal stays for the next drag motion.
    if (goalIsDelta)
        dragGoal = kmlVec3();
    // After each CCD mode 3 step the joint table holds the base part in place.
    if ((mouseMode == 1 || mouseMode == 2) && parts.ik != nullptr && parts.ik->getMode() == 3)
        if (kgiPartTable* table = kgiPartTable::installed())
            table->keepBasePartFixed();
    // Once a mirror fails, no more are tried until the release.
    if (c != nullptr && !mirrorStopped && host.isMirrorMode()) {
        if (ksgNode* from = mirrorStart()) {
            // A failed mirror has shown its box: once per drag.
            if (!c->mirrorPose(from))
                mirrorStopped = true;
        }
    }
    stepping = false;
}

void kgiCanvasMouse::setMouseMode(int mode)
{
    ksgManipulator* m = parts.manipulator;
    if (m == nullptr)
        return;
    // Indexed by mode: 0 gives no controller, and 1 and 2 share the CCD controller.
    ksgTransformController* controllers[] = {nullptr,      parts.ik,          parts.ik,
                                             parts.axisFk, parts.trackballFk, parts.bodyFk,
                                             parts.animFk, parts.animIk};
    if (mode >= 0 && mode <= 7) {
        // The joint goes first, while the present controller still holds it:
        // the manipulator hands a new controller its target but never takes
        // it back from the old one.
        m->setTarget(nullptr);
        m->setController(controllers[mode]);
    }
    // Out-of-range modes are still stored, and any waiting step is cleared.
    mouseMode = mode;
    dragPending = false;
}

void kgiCanvasMouse::setGroupEditMode(int mode)
{
    // Invalid values fall back to 0 without touching the IK controller.
    if (mode < 0 || mode > 2) {
        groupEditMode = 0;
        return;
    }
    groupEditMode = mode;
    // Entering group editing lets go of the grabbed joint.
    if (mode == 2) {
        clearTarget();
        return;
    }
    if (parts.ik == nullptr)
        return;
    kgiNodeGroup& group = kgiNodeGroup::ccdGroup();
    // A non-empty group puts CCD in group mode 2; an empty one puts it in mode 1.
    if (group.getNumNodes() > 0) {
        parts.ik->setGroup(group);
        parts.ik->setMode(2);
    } else {
        parts.ik->setMode(1);
    }
}

void kgiCanvasMouse::applyGroupEditToggle() { setGroupEditMode(groupEditToggle ? 2 : 0); }

void kgiCanvasMouse::clearIkGroup()
{
    kgiNodeGroup& group = kgiNodeGroup::ccdGroup();
    // Unmarked before the reset, so no node keeps a mark after it leaves the group.
    group.markNodes(false);
    group.reset();
    host.redraw();
}

void kgiCanvasMouse::forgetTree(kgiCharacter* character, ksgNode* root)
{
    if (root == nullptr)
        return;
    if (isInTree(pickedNode, root))
        pickedNode = nullptr;
    kgiNodeGroup& group = kgiNodeGroup::ccdGroup();
    std::vector<ksgNode*> gone;
    // Members in the tree are collected first and removed afterwards, so removal cannot shift the
    // indices being walked.
    for (unsigned i = 0; i < group.getNumNodes(); ++i)
        if (isInTree(group[i], root))
            gone.push_back(group[i]);
    if (!gone.empty()) {
        // One by one: the group's subtree mode would reach below each.
        const ksgNodeGroup::Mode mode = group.getMode();
        group.setMode(ksgNodeGroup::SINGLE);
        for (ksgNode* n : gone)
            group.remNode(n);
        group.setMode(mode);
        // The chain keeps its own copy of the group.
        if (parts.ik != nullptr)
            parts.ik->setGroup(group);
    }
    // The CCD reverse root is cleared when it lies in the tree.
    if (parts.ik != nullptr && isInTree(parts.ik->getReverseRoot(), root))
        parts.ik->clearReverseRoot();
    if (parts.manipulator != nullptr && isInTree(parts.manipulator->getTarget(), root))
        parts.manipulator->setTarget(nullptr);
    // Only an entry owned by this character is dropped.
    if (keyEntry != nullptr && keyEntry->getOwner() == character)
        dropKeyEntry();
}
