#pragma once
// The keyboard bells the X server rings: the beep the program gives for
// input it refuses. Counted from a connection of the test's own, on the
// display DISPLAY names (the process's private server); XKB tells every
// client that asks for it of each bell any client rings.
//
//   kgiBellCounter bells;
//   ASSERT_TRUE(bells.ok()) << "no XKB on the display";
//   const int before = bells.count();
//   ... the person's act ...
//   ASSERT_TRUE(kgiTestRunUntil([&] { return bells.count() > before; }));
//
// The program rings from its own connection in its own time: wait for a
// bell, never look once right after the act.
class kgiBellCounter {
public:
    kgiBellCounter();
    ~kgiBellCounter();
    kgiBellCounter(const kgiBellCounter&) = delete;
    kgiBellCounter& operator=(const kgiBellCounter&) = delete;

    // False when the display or its XKB extension could not be had.
    bool ok() const { return display != nullptr; }
    // The bells rung since the counter was made; a round trip to the
    // server first, so a bell the server has rung by now is counted.
    int count();

private:
    // The X connection (Display*), kept out of the header with its macros.
    void* display = nullptr;
    int eventBase = 0;
    int bells = 0;
};
