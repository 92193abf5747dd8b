#pragma once
// The C library's locale and the X input method through which the text
// widgets take composed text (Japanese typed as romaji and converted, for
// instance).
//
// The GUI toolkit does the opening itself at start-up: it takes the locale
// from the environment, sets the X locale modifiers from XMODIFIERS and opens
// the input method named there when one runs; when none runs, nothing
// happens and nothing is said, and when the method ends, the toolkit says so
// and waits for it to come back. It gives a text widget an input context
// when the widget takes the focus, but one whose method draws the text being
// composed (the pre-edit text) wherever it likes, and it hands a key to the
// method only when the pointer happens to be over that widget. What is here
// lets the program do better:
// - an input context whose method tells the program the pre-edit text
//   through callbacks (start, draw, caret, done), so that the program draws
//   it itself with its own fonts and nothing depends on the X server's;
// - where the method offers no callbacks, one that draws the pre-edit text
//   at a spot the program gives, in a font set of the server's fonts;
// - keys handed to the method whichever window of the program they arrived
//   at, and only by the program, in its order (filterKeyEvent): the
//   toolkit hands every event it reads to the X library first, which gives
//   a typed key to the context of the window it arrived at (the pointer
//   over the focused field) at once, ahead of what the method still owes
//   for the keys before it; here that handing passes typed keys by;
// - word when the method ends (every context made here is then gone), and
//   the events through which the X library learns that it has come back.
//
// Input contexts, windows and displays are passed as the toolkit keeps them
// (an input context as an opaque pointer, a window as its X id, the display
// as an opaque pointer), so that callers need no X header. Every context
// made here carries a serial number of the caller's choosing (not 0), by
// which it is known again. The value of a context's pointer says nothing
// by itself, since the X library reuses the memory of one destroyed: a
// context is known here from its making until destroyContext destroys it
// or its method ends, so one made here must never be destroyed any other
// way (the toolkit's compose context destroys its own with the X library).
// Nothing here asks the X library for a context's values: its answer to
// such a question holds a copy for the caller to free, and a request
// buffer of its own that it never frees.
#include <string>
#include <vector>

namespace platform {

// After the toolkit's start-up, which takes every category of the locale
// from the environment but numbers: the character classes (LC_CTYPE), which
// the input method and the widgets' text need, are the environment's; every
// other category is the C locale again, numbers, collation, times and
// messages among them, so that no reader or writer of the program or of a
// library it uses meets a decimal comma or a translated text. Returns the
// name of the character-class locale now in force ("C" when the
// environment names none that is installed).
std::string keepOnlyCharacterLocale();

// One draw of the pre-edit text: `length` characters from `first` replaced
// by `text`, each with its feedback (the X input method's bits: 1 reverse,
// 2 underline, 4 highlight); with feedbackOnly, the feedback of `length`
// characters from `first` changes and the text stays. Positions count
// characters. The caret stands at `caret` afterwards.
struct PreeditChange {
    int caret = 0;
    int first = 0;
    int length = 0;
    std::u32string text;
    std::vector<unsigned> feedback;
    bool feedbackOnly = false;
};

// Caret moves a method may ask for.
enum class CaretMove { ABSOLUTE, FORWARD, BACKWARD, START, END, STAY };

// What the method says of the contexts made here, each known by its serial.
// Called from inside the X library while it reads events (filterKeyEvent,
// the toolkit's own filtering): a listener must not destroy a context there.
class PreeditListener {
public:
    virtual ~PreeditListener() = default;
    virtual void preeditStart(unsigned long serial) = 0;
    virtual void preeditDraw(unsigned long serial, const PreeditChange& change) = 0;
    // The caret moved as asked; answers the position it now has.
    virtual int preeditCaret(unsigned long serial, CaretMove move, int position) = 0;
    virtual void preeditDone(unsigned long serial) = 0;
    // The method has ended: this context, and every other context of the
    // method, are gone (the X library freed them; never destroy one after).
    virtual void contextGone(unsigned long serial) = 0;
};

// How a context's method shows the pre-edit text.
enum class PreeditStyle {
    NONE,       // no context the program can use
    CALLBACKS,  // told to the program, which draws it
    SPOT,       // drawn by the method at the program's spot, in its font set
};

// The best style the method of `context` offers: callbacks, else the spot;
// NONE when it offers neither (or for null).
PreeditStyle bestStyle(void* context);

// A new input context on the method of `context` for `window` (client and
// focus window) that tells `listener` its pre-edit text, known as `serial`;
// it reports no status. Null when the method refuses. `context` is left as
// it was. The listener must outlive the context.
void* createCallbackContext(void* context, unsigned long window, unsigned long serial, PreeditListener* listener);

// A new input context on the method of `context` for `window` whose
// pre-edit text the method draws with its base line starting at (x, y) of
// the window, in fontSet; it reports no status and tells `listener` only
// when it is gone. Null when the method offers no such style or refuses.
void* createSpotContext(void* context, unsigned long window, unsigned long serial, PreeditListener* listener,
                        void* fontSet, int x, int y);

// The serial of a context made here; 0 for any other (the toolkit's own),
// and for one destroyed. Asks the X server nothing.
unsigned long contextSerial(void* context);

// Destroys a context, made here or not; one made here is forgotten. Given
// `idle` (methodQuiet), what the method had sent for a context made here
// meanwhile comes in and is answered first: the X library drops what comes
// for a context it no longer knows, and a method that waits for an answer
// (to the start of a composition, say) then waits for good.
void destroyContext(void* context, void* idle = nullptr);
// The spot, the font set, the reset below: the X library holds back every
// call the method makes for that context while it waits for the answer to
// one of them, and makes the held calls only when the method's next call
// for it comes; a method that waits for the answer to a held call (the
// start of a composition, a caret move) makes none, and the context takes
// no text for good. Ask them only when methodQuiet said so, with nothing
// sent to the method in between.
void setContextSpot(void* context, int x, int y);
void setContextFont(void* context, void* fontSet);
// Ends the composition in progress in the context: its pre-edit text is
// dropped, nothing is committed.
void resetContext(void* context);

// The window of a key press or release (the X event the toolkit read); 0
// for any other event.
unsigned long keyEventWindow(const void* event);

// Whether the event (the X event the toolkit read) is a key press the X
// library made up itself: it hands over what a method committed with a key
// press of key code 0 for the context's focus window, and keeps the text
// with the context until it is looked up.
bool isCommitKeyPress(const void* event);

// What a key press looked up in a context carries. The fields of the key
// press are those of the X event.
struct KeyPressText {
    std::string text;  // UTF-8, whole, however long; empty when none
    unsigned long time = 0;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned state = 0;  // the modifiers and buttons (no wheel buttons)
};

// Looks the key press up in `context`: the whole text it carries, in UTF-8
// whatever the locale's encoding. The X library answers a buffer too small
// for the text with XBufferOverflow and keeps the text, so the lookup is
// made again with room for it (the toolkit's own lookup reads at most 40
// bytes and drops a longer commit). A commit is taken out of the context
// by its lookup: look it up once. Bytes that do not read as UTF-8 come out
// as U+FFFD, each. Empty text for any other event, or a null context.
KeyPressText lookUpKeyPress(void* context, void* event);

// Hands a key event (the X event the toolkit read) to the input method as
// one for `window`, the window of the focused widget whose input context
// should see it; true when the method took the key (the program must then
// not act on it). Events other than key presses and releases are never
// taken. The toolkit's own handing of events to the X library passes typed
// keys by (the key presses carrying commits it hands on): this is the only
// way a typed key reaches the method, whichever window it arrived at.
//
// A key the method took and does not compose with comes back: the X library
// makes it up again, with the same fields, and the method waits to hear
// that it arrived before it says anything more (so it does for the key
// press carrying a commit, which the toolkit's own filtering answers). The
// key that came back is answered when it goes through here too, after which
// it is the program's as any other key (false). Until it is answered nothing
// else may be sent to the method: methodAwaitsAnswer. A key the method
// takes carries a serial of the program's own from then on, by which the
// one handed back is known (keys from the X server share theirs); one it
// does not take keeps its own.
//
// A method that stops answering while the key is on its way to it (the X
// library's wait for its word that it has done with the key gives up,
// platform/methodwait.h) may have used the key all the same: handed it
// back, or committed text for it (Return). The library then says it did
// not take the key; it counts as taken all the same when the key handed
// back, or the key press carrying the commit, waits at the queue's head,
// so that it lands once, as the key handed back, and a key the method
// committed with never acts on the window besides.
bool filterKeyEvent(void* event, unsigned long window);

// Whether the key event is one the method took and handed back, which waits
// for its answer (filterKeyEvent gives it).
bool isHandedBackKey(const void* event);
// Puts the key event back into the X library's queue, behind the keys there
// that the method waits to hear about (methodAwaitsAnswer), which came from
// keys typed before it: the toolkit reads them, then it, again.
void requeueBehindAnswers(void* display, const void* event);

// Whether a key the method waits to hear about is in the X library's queue:
// one it handed back, or a commit's key press. Sends the method nothing.
bool methodAwaitsAnswer(void* display);
// Whether any key event is in the X library's queue (keys typed ahead among
// them). Sends the method nothing.
bool keysWaiting(void* display);

// Whether the method has had its say: one round trip to it through `idle`,
// a context made here that is never focused (so composes nothing), during
// which what the method sent meanwhile comes in and is answered. True when
// nothing came (no call for a context made here, no key handed back, no
// commit) and no key waits for its answer: until it is told something it
// has nothing more to say. False without the round trip while a key waits
// for its answer (methodAwaitsAnswer); without `idle`, only that is looked
// at. The calls that come in reach the listeners, and the one of a method
// that ended drops every context: a caller looks its contexts up again
// afterwards.
bool methodQuiet(void* display, void* idle);

// For a key event that reaches no field's context (its window gone, blocked
// by a modal window, the focus on a widget that takes no text): when it is
// a key the method handed back, the method hears that it arrived, through
// `anyWindow`, the window of a context made here whose keys the X library
// watches (a context never focused: it stops watching a context's keys when
// its focus goes). True when it was such a key; it is then the program's as
// any other.
bool answerHandedBackKey(void* event, unsigned long anyWindow);

// While the toolkit has no input method it filters no event, so the X
// library would never see a method announce itself on the root window: an
// event (the X event the toolkit read) that may be such an announcement
// goes to the library here, which then lets the toolkit open the method.
// True when the library took the event.
bool filterMethodAnnouncement(void* event);

// Sends `window` a client message of the program's own, without waiting
// for the server: a way out of a listener's call, inside which the program
// must not make X requests that wait for an answer (the X library is in the
// middle of reading the method's message), to a point where it may.
void postWake(void* display, unsigned long window);
// Whether the event (the X event the toolkit read) is such a message for
// `window` on the display.
bool isWake(void* display, const void* event, unsigned long window);

// --- the fallback's font sets ---------------------------------------------------

// The base-name list (XLFD patterns, comma separated) of a font set for the
// pre-edit text of a widget whose font has that family, weight (bold or
// not), slant (italic or upright) and pixel size: the family itself first,
// then any family of that weight and slant at that size and at the nearest
// sizes, then any font at those sizes, then any font at all, so that the
// few sizes X servers have of Japanese bitmap fonts still serve. Characters
// that would break the list (',' '-' '*' '?') are left out of the family.
std::string preeditFontNames(const std::string& family, bool bold, bool italic, int pixelSize);

// Whether a font set's list of missing character sets (as the X library
// names them, "JISX0208.1983-0" for instance) holds the Japanese one.
bool lacksJapaneseCharset(const std::vector<std::string>& missingCharsets);

// Font sets for pre-edit text, made on first use of a base-name list and
// kept until clear(), which frees them on their display; forget() drops them
// without a display (one closed has freed its fonts). Destroying the object
// does neither: its owner calls one of the two while it knows whether the
// display is open.
class PreeditFontSets {
public:
    PreeditFontSets() = default;
    PreeditFontSets(const PreeditFontSets&) = delete;
    PreeditFontSets& operator=(const PreeditFontSets&) = delete;

    // The font set of that list on the display; null when none of its
    // patterns names a font the server has for any character set of the
    // locale (also when that was found out before: it is not tried again).
    void* get(void* display, const std::string& baseNames);
    // Whether a font set made here has no font for the Japanese character
    // set: the method would draw Japanese as other characters in it.
    bool lacksJapanese(void* fontSet) const;
    void clear();
    void forget() { entries.clear(); }

private:
    struct Entry {
        void* display;
        std::string names;
        void* fontSet;
        bool noJapanese;
    };
    std::vector<Entry> entries;
};

} // namespace platform
