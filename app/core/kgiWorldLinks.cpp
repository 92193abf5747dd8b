/*
 * Forwards the world's and start-up's calls to the character, the collision check, the scene and
 * the model node data, so the world's own code needs only forward declarations. Every character
 * call accepts a null character and then returns null or false, or does nothing. New objects come
 * from nothrow new, so a failed allocation gives null, not an exception.
 */
#include "kgiWorldLinks.h"

#include "kgiCharacter.h"
#include "kgiCollisionCheck.h"
#include "kgiKmdData.h"
#include "kgiScene.h"
#include "kgiTables.h"
#include "ksgNode.h"
#include "ksgScene.h"

#include <new>

kgiCharacter* kgiCharacterTraits::make() { return kgiWorldLinks::newCharacter(); }
void kgiCharacterTraits::destroy(kgiCharacter* c) { kgiWorldLinks::deleteCharacter(c); }

// Null when allocation fails; the caller checks before use.
kgiCharacter* kgiWorldLinks::newCharacter() { return new (std::nothrow) kgiCharacter(); }
void kgiWorldLinks::deleteCharacter(kgiCharacter* c) { delete c; }
ksgNode* kgiWorldLinks::characterRoot(kgiCharacter* c) { return c ? c->getRoot() : nullptr; }
void kgiWorldLinks::setCharacterTime(kgiCharacter* c, float frames) {
    // Without a root there is no model to evaluate, so the time is left unset.
    if (c && c->getRoot()) c->setTime(frames);
}
const std::vector<float>* kgiWorldLinks::characterKeyTimes(kgiCharacter* c) {
    return c ? &c->getKeyTimes() : nullptr;
}
bool kgiWorldLinks::loadCharacter(kgiCharacter* c, const std::string& path) {
    return c && c->load(path);
}

bool kgiWorldLinks::saveCharacterMotion(kgiCharacter* c) {
    return c && c->saveMotion("");
}
void kgiWorldLinks::markCharacterSaved(kgiCharacter* c) {
    if (c) c->markSaved();
}
void kgiWorldLinks::checkCollisions() { kgiCollisionCheck::instance()->check(); }

kgiScene* kgiWorldLinks::newScene() { return new (std::nothrow) kgiScene(); }
void kgiWorldLinks::deleteScene(kgiScene* s) { delete s; }
// Only an upcast, since kgiScene derives from ksgScene; the same object comes back.
ksgScene* kgiWorldLinks::sceneBase(kgiScene* s) { return s; }

// Each index is one material role, from 0 (highlight) to 7 (mark); the caller's array must follow
// that order.
void kgiWorldLinks::setHighlightMaterials(kgcMaterial* const m[8]) {
    kgiKmdData::setHighlightMaterial(m[0]);
    kgiKmdData::setPickedMaterial(m[1]);
    kgiKmdData::setHiddenMaterial(m[2]);
    kgiKmdData::setPickedHiddenMaterial(m[3]);
    kgiKmdData::setGroupMaterial(m[4]);
    kgiKmdData::setHitMaterial(m[5]);
    kgiKmdData::setSpareMaterial(m[6]);
    kgiKmdData::setMarkMaterial(m[7]);
}
