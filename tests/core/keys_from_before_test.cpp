// Which keys answer a box: a key that was down when the box took the
// keyboard never does (its release, its repeats of either kind), until it
// has been released for real; keys pressed in the box do. A key event the
// toolkit sent to another window (the release of the key that opened the
// box goes to the window that had its press) answers nothing, and still
// counts: the key went up, or is down and not the box's.
#include "kgiKeysFromBefore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr unsigned SPACE = 65, RETURN = 36, SHIFT = 50;

struct Key {
    bool press;
    unsigned key;
    unsigned long time;
    bool answers;
    bool elsewhere = false;  // went to another window: answers nothing
};

struct Case {
    std::string what;
    std::vector<unsigned> downWhenTaken;
    std::vector<Key> keys;
};

TEST(KeysFromBefore, OnlyKeysPressedWhileTheBoxHasTheKeyboardAnswerIt) {
    const Case cases[] = {
        {"a key pressed and released in the box", {}, {{true, RETURN, 100, true}, {false, RETURN, 180, true}}},
        {"the release of the key that opened it", {SPACE}, {{false, SPACE, 100, false}}},
        {"a release whose press went elsewhere", {}, {{false, SPACE, 100, false}}},
        {"plain repeats of a held Space, its release, then Return",
         {SPACE},
         {{false, SPACE, 700, false},
          {true, SPACE, 700, false},
          {false, SPACE, 740, false},
          {true, SPACE, 740, false},
          {false, SPACE, 900, false},
          {true, RETURN, 1200, true},
          {false, RETURN, 1260, true}}},
        {"detectable repeats: presses without releases",
         {SPACE},
         {{true, SPACE, 700, false}, {true, SPACE, 740, false}, {false, SPACE, 900, false}}},
        {"a held key pressed again after its real release",
         {SPACE},
         {{false, SPACE, 300, false}, {true, SPACE, 500, true}, {false, SPACE, 560, true}}},
        {"another key in the box while one from before is held",
         {SHIFT},
         {{true, RETURN, 200, true}, {false, RETURN, 260, true}, {true, SHIFT, 300, false}}},
        {"the key that opened it released in the window it came from, then pressed again",
         {RETURN},
         {{false, RETURN, 100, false, true}, {true, RETURN, 300, true}, {false, RETURN, 360, true}}},
        {"a plain repeat whose release went to the window it came from",
         {SPACE},
         {{false, SPACE, 700, false, true},
          {true, SPACE, 700, false},
          {false, SPACE, 900, false},
          {true, SPACE, 1200, true}}},
        {"a key pressed in another window before the box took the keyboard, then repeated",
         {},
         {{true, RETURN, 100, false, true},
          {true, RETURN, 760, false},
          {false, RETURN, 800, false},
          {true, RETURN, 1000, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kgiKeysFromBefore keys;
        keys.took(c.downWhenTaken);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            const Key& k = c.keys[i];
            if (k.elsewhere) {
                keys.elsewhere(k.press, k.key, k.time);
                continue;
            }
            EXPECT_EQ(k.press ? keys.press(k.key, k.time) : keys.release(k.key, k.time), k.answers) << "event " << i;
        }
    }
}

TEST(KeysFromBefore, TakingTheKeyboardAgainForgetsKeysReleasedMeanwhileAndKeepsTheBoxsOwn) {
    kgiKeysFromBefore keys;
    // Space down when the box showed; released in another window while the
    // box had no focus; the box then takes the keyboard with Return down,
    // pressed in the box.
    keys.took(std::vector<unsigned>{SPACE});
    EXPECT_TRUE(keys.press(RETURN, 100));
    keys.took(std::vector<unsigned>{RETURN});
    EXPECT_TRUE(keys.release(RETURN, 150)) << "Return was pressed in the box";
    EXPECT_TRUE(keys.press(SPACE, 200)) << "Space is no longer held from before";
    EXPECT_TRUE(keys.release(SPACE, 260));
}

} // namespace
