#include "platform/inputmethod.h"

#include "platform/methodwait.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <list>

namespace platform {

std::string keepOnlyCharacterLocale()
{
    std::setlocale(LC_ALL, "C");
    const char* name = std::setlocale(LC_CTYPE, "");
    if (name == nullptr)
        name = std::setlocale(LC_CTYPE, nullptr);
    return name ? name : "C";
}

std::string preeditFontNames(const std::string& family, bool bold, bool italic, int pixelSize)
{
    std::string name;
    for (char c : family)
        if (c != ',' && c != '-' && c != '*' && c != '?')
            name += c;
    const std::string weight = bold ? "bold" : "medium";
    const std::string slant = italic ? "i" : "r";
    const int size = pixelSize > 0 ? pixelSize : 14;
    // The nearest sizes, one step either way at a time.
    std::vector<int> sizes{size};
    for (int step = 1; step <= 4; ++step) {
        if (size - step > 0)
            sizes.push_back(size - step);
        sizes.push_back(size + step);
    }
    std::string list;
    auto add = [&list](const std::string& pattern) {
        if (!list.empty())
            list += ',';
        list += pattern;
    };
    if (!name.empty())
        add("-*-" + name + "-" + weight + "-" + slant + "-*--" + std::to_string(size) + "-*-*-*-*-*-*-*");
    for (int s : sizes)
        add("-*-*-" + weight + "-" + slant + "-*--" + std::to_string(s) + "-*-*-*-*-*-*-*");
    for (int s : sizes)
        add("-*-*-*-*-*--" + std::to_string(s) + "-*-*-*-*-*-*-*");
    add("-*-*-*-*-*--*-*-*-*-*-*-*-*");
    return list;
}

bool lacksJapaneseCharset(const std::vector<std::string>& missingCharsets)
{
    for (const std::string& name : missingCharsets)
        if (name.compare(0, 8, "JISX0208") == 0)
            return true;
    return false;
}

void* PreeditFontSets::get(void* display, const std::string& baseNames)
{
    if (display == nullptr || baseNames.empty())
        return nullptr;
    for (const Entry& e : entries)
        if (e.display == display && e.names == baseNames)
            return e.fontSet;
    char** missing = nullptr;
    int missingCount = 0;
    char* defaultText = nullptr;
    XFontSet set =
        XCreateFontSet(static_cast<Display*>(display), baseNames.c_str(), &missing, &missingCount, &defaultText);
    std::vector<std::string> missingNames;
    for (int i = 0; i < missingCount && missing; ++i)
        missingNames.emplace_back(missing[i]);
    if (missing)
        XFreeStringList(missing);
    entries.push_back({display, baseNames, set, lacksJapaneseCharset(missingNames)});
    return set;
}

bool PreeditFontSets::lacksJapanese(void* fontSet) const
{
    for (const Entry& e : entries)
        if (fontSet && e.fontSet == fontSet)
            return e.noJapanese;
    return false;
}

void PreeditFontSets::clear()
{
    for (const Entry& e : entries)
        if (e.fontSet)
            XFreeFontSet(static_cast<Display*>(e.display), static_cast<XFontSet>(e.fontSet));
    entries.clear();
}

// --- contexts -------------------------------------------------------------------

namespace {

// What the callbacks of a context made here need, known by the context's
// pointer from its making until it is destroyed here or its method ends.
// The callbacks get their record as their data. A list keeps each record
// where it was made, however many come and go; a program has a few.
struct Binding {
    XIC context;
    PreeditListener* listener;
    unsigned long serial;
};

std::list<Binding>& bindings()
{
    static std::list<Binding> made;
    return made;
}

std::list<Binding>::iterator bindingOf(XIC context)
{
    std::list<Binding>& all = bindings();
    return context == nullptr ? all.end()
                              : std::find_if(all.begin(), all.end(),
                                             [context](const Binding& b) { return b.context == context; });
}

void forget(XIC context)
{
    const auto known = bindingOf(context);
    if (known != bindings().end())
        bindings().erase(known);
}

const Binding& bindingIn(XPointer data) { return *reinterpret_cast<const Binding*>(data); }

// Calls of the method heard by the contexts made here, all kinds: whether
// it said anything during a round trip (methodQuiet).
unsigned long heard = 0;

// The pre-edit text in the locale's multibyte encoding (or wide characters)
// as characters; at most `count` of them, the count the method gave.
std::u32string charactersOf(const XIMText* text)
{
    std::u32string out;
    if (text == nullptr)
        return out;
    const size_t count = text->length;
    if (text->encoding_is_wchar) {
        const wchar_t* w = text->string.wide_char;
        for (size_t i = 0; w && i < count && w[i]; ++i)
            out += static_cast<char32_t>(w[i]);
        return out;
    }
    const char* p = text->string.multi_byte;
    if (p == nullptr)
        return out;
    std::mbstate_t state{};
    size_t left = std::strlen(p);
    while (left > 0 && out.size() < count) {
        wchar_t c = 0;
        const size_t used = std::mbrtowc(&c, p, left, &state);
        if (used == 0 || used == static_cast<size_t>(-2))
            break;
        if (used == static_cast<size_t>(-1)) {
            // A byte the locale cannot read: shown as a replacement mark.
            out += U'\uFFFD';
            state = std::mbstate_t{};
            ++p;
            --left;
            continue;
        }
        out += static_cast<char32_t>(c);
        p += used;
        left -= used;
    }
    return out;
}

int startCallback(XIC, XPointer data, XPointer)
{
    ++heard;
    bindingIn(data).listener->preeditStart(bindingIn(data).serial);
    return -1;  // no length limit
}

void doneCallback(XIC, XPointer data, XPointer)
{
    ++heard;
    bindingIn(data).listener->preeditDone(bindingIn(data).serial);
}

void drawCallback(XIC, XPointer data, XPointer call)
{
    ++heard;
    const auto* draw = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(call);
    if (draw == nullptr)
        return;
    PreeditChange change;
    change.caret = draw->caret;
    change.first = draw->chg_first;
    change.length = draw->chg_length;
    if (const XIMText* text = draw->text) {
        const bool hasString = text->encoding_is_wchar ? text->string.wide_char != nullptr
                                                       : text->string.multi_byte != nullptr;
        if (hasString) {
            change.text = charactersOf(text);
        } else {
            // Feedback alone, for `length` characters of the text as it is.
            change.feedbackOnly = true;
            change.length = text->length;
        }
        const size_t count = hasString ? change.text.size() : text->length;
        for (size_t i = 0; text->feedback && i < count; ++i)
            change.feedback.push_back(static_cast<unsigned>(text->feedback[i]));
    }
    bindingIn(data).listener->preeditDraw(bindingIn(data).serial, change);
}

void caretCallback(XIC, XPointer data, XPointer call)
{
    ++heard;
    auto* caret = reinterpret_cast<XIMPreeditCaretCallbackStruct*>(call);
    if (caret == nullptr)
        return;
    CaretMove move = CaretMove::STAY;
    switch (caret->direction) {
    case XIMAbsolutePosition: move = CaretMove::ABSOLUTE; break;
    case XIMForwardChar: move = CaretMove::FORWARD; break;
    case XIMBackwardChar: move = CaretMove::BACKWARD; break;
    case XIMLineStart: move = CaretMove::START; break;
    case XIMLineEnd: move = CaretMove::END; break;
    default: break;
    }
    caret->position = bindingIn(data).listener->preeditCaret(bindingIn(data).serial, move, caret->position);
}

void destroyCallback(XIC ic, XPointer data, XPointer)
{
    // The method has ended: the X library frees the context after this.
    ++heard;
    bindingIn(data).listener->contextGone(bindingIn(data).serial);
    forget(ic);
}

// The X library keeps every callback as one function type and calls each
// with the arguments its kind takes.
template <class F>
XIMProc asProc(F* f)
{
    return reinterpret_cast<XIMProc>(reinterpret_cast<void (*)()>(f));
}

XIMStyle supported(XIM method, std::initializer_list<XIMStyle> wanted)
{
    XIMStyles* styles = nullptr;
    if (method == nullptr || XGetIMValues(method, XNQueryInputStyle, &styles, nullptr) != nullptr ||
        styles == nullptr)
        return 0;
    XIMStyle chosen = 0;
    for (XIMStyle w : wanted)
        for (unsigned short i = 0; i < styles->count_styles && chosen == 0; ++i)
            if (styles->supported_styles[i] == w)
                chosen = w;
    XFree(styles);
    return chosen;
}

// Pre-edit told or placed; no status, or status wherever the method likes.
const std::initializer_list<XIMStyle> CALLBACK_STYLES = {XIMPreeditCallbacks | XIMStatusNothing,
                                                         XIMPreeditCallbacks | XIMStatusNone};
const std::initializer_list<XIMStyle> SPOT_STYLES = {XIMPreeditPosition | XIMStatusNothing,
                                                     XIMPreeditPosition | XIMStatusNone};

XIM methodOf(void* context) { return context ? XIMOfIC(static_cast<XIC>(context)) : nullptr; }

// A context of that style and pre-edit attributes for the window, known
// by its serial, telling the listener when it is gone. `binding` is the
// record the callbacks in `preedit` were given: it takes the context, or
// goes when none is made.
XIC createBound(XIM method, XIMStyle style, unsigned long window, XVaNestedList preedit,
                std::list<Binding>::iterator binding)
{
    XIMCallback gone{reinterpret_cast<XPointer>(&*binding), asProc(destroyCallback)};
    XIC made = XCreateIC(method, XNInputStyle, style, XNClientWindow, static_cast<Window>(window), XNFocusWindow,
                         static_cast<Window>(window), XNPreeditAttributes, preedit, XNDestroyCallback, &gone,
                         nullptr);
    XFree(preedit);
    if (made == nullptr)
        bindings().erase(binding);
    else
        binding->context = made;
    return made;
}

// A new record for a context about to be made.
std::list<Binding>::iterator newBinding(PreeditListener* listener, unsigned long serial)
{
    bindings().push_back(Binding{nullptr, listener, serial});
    return std::prev(bindings().end());
}

} // namespace

PreeditStyle bestStyle(void* context)
{
    XIM method = methodOf(context);
    if (supported(method, CALLBACK_STYLES))
        return PreeditStyle::CALLBACKS;
    if (supported(method, SPOT_STYLES))
        return PreeditStyle::SPOT;
    return PreeditStyle::NONE;
}

void* createCallbackContext(void* context, unsigned long window, unsigned long serial, PreeditListener* listener)
{
    XIM method = methodOf(context);
    const XIMStyle style = supported(method, CALLBACK_STYLES);
    if (style == 0 || window == 0 || serial == 0 || listener == nullptr)
        return nullptr;
    const auto binding = newBinding(listener, serial);
    const XPointer data = reinterpret_cast<XPointer>(&*binding);
    XIMCallback start{data, asProc(startCallback)};
    XIMCallback done{data, asProc(doneCallback)};
    XIMCallback draw{data, asProc(drawCallback)};
    XIMCallback caret{data, asProc(caretCallback)};
    XVaNestedList preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                                XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret, nullptr);
    return createBound(method, style, window, preedit, binding);
}

void* createSpotContext(void* context, unsigned long window, unsigned long serial, PreeditListener* listener,
                        void* fontSet, int x, int y)
{
    XIM method = methodOf(context);
    const XIMStyle style = supported(method, SPOT_STYLES);
    if (style == 0 || fontSet == nullptr || window == 0 || serial == 0 || listener == nullptr)
        return nullptr;
    XPoint spot;
    spot.x = static_cast<short>(x);
    spot.y = static_cast<short>(y);
    XVaNestedList preedit =
        XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, static_cast<XFontSet>(fontSet), nullptr);
    return createBound(method, style, window, preedit, newBinding(listener, serial));
}

namespace {

// Keys the method took (filterKeyEvent), by which one it hands back is known.
// The X library makes a key handed back up again with the fields of the key
// it forwarded, the serial too; it knows the one it waits to see filtered
// by that serial alone. So does the program here. A key goes to the method
// with a serial of the program's own, unique among the keys in flight:
// keys from the X server share serials (all the keys the server sends
// before the program's next request have the same one) and their time (a
// loaded server stamps many with the same millisecond), and a typed key
// taken for one handed back would jump the queue and its answer go astray.
// The serials of the program's own lie at 2^30 and above, far above those
// of the program's requests (it would take a billion requests to reach
// them), and below 2^31: the X library takes the upper half of a serial
// that comes back as a signed number.
struct TakenKey {
    int type;
    unsigned keycode;
    unsigned long serial;
};
const size_t TAKEN_KEYS_KEPT = 512;
const unsigned long OWN_SERIALS = 1UL << 30;

unsigned long nextOwnSerial()
{
    static unsigned long last = 0;
    last = last + 1 < OWN_SERIALS ? last + 1 : 1;
    return OWN_SERIALS | last;
}

std::deque<TakenKey>& takenKeys()
{
    static std::deque<TakenKey> taken;
    return taken;
}

bool sameKey(const TakenKey& k, const XEvent& ev)
{
    return ev.type == k.type && ev.xkey.keycode == k.keycode && ev.xkey.serial == k.serial;
}

std::deque<TakenKey>::iterator takenKeyOf(const XEvent& ev)
{
    std::deque<TakenKey>& taken = takenKeys();
    if (ev.type != KeyPress && ev.type != KeyRelease)
        return taken.end();
    return std::find_if(taken.begin(), taken.end(), [&ev](const TakenKey& k) { return sameKey(k, ev); });
}

// Whether the method waits to hear about the event: a key it handed back, or
// the key press carrying a commit (key code 0, made up by the X library).
bool awaitsAnswer(const XEvent& ev)
{
    if (ev.type == KeyPress && ev.xkey.keycode == 0)
        return true;
    return takenKeyOf(ev) != takenKeys().end();
}

// Whether an event in the X library's queue (with what the connection has
// brought meanwhile) passes `test`. The queue is only looked at: the
// predicate takes no event out of it, and it asks the X server nothing.
template <class Test>
bool queueHolds(Display* dpy, Test test)
{
    struct Look {
        Test test;
        bool found;
    } look{test, false};
    XEvent ignored;
    XCheckIfEvent(
        dpy, &ignored,
        [](Display*, XEvent* ev, XPointer arg) -> Bool {
            Look* l = reinterpret_cast<Look*>(arg);
            if (!l->found && l->test(*ev))
                l->found = true;
            return False;
        },
        reinterpret_cast<XPointer>(&look));
    return look.found;
}

// One round trip to the method through `idle`; true when no call for a
// context made here came from it meanwhile. The spot of a context that
// never composes is set: the X library holds back only the calls for the
// context it sets, and the answer is short. (A longer one, which a method
// may hand over in a window property it appends to, can land while the X
// library reads an earlier one from that property, which then reads the
// wrong bytes and waits for good.)
bool roundTripHeardNoCall(XIC idle)
{
    if (idle == nullptr)
        return false;
    const unsigned long before = heard;
    XPoint origin{0, 0};
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &origin, nullptr);
    XSetICValues(idle, XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
    return heard == before;
}

// Round trips enough for a composition's worth of calls (start, draw,
// caret, done), each answered as it comes.
const int DRAIN_ROUNDS = 8;

} // namespace

unsigned long contextSerial(void* context)
{
    const auto known = bindingOf(static_cast<XIC>(context));
    return known == bindings().end() ? 0 : known->serial;
}

void destroyContext(void* context, void* idle)
{
    if (context == nullptr)
        return;
    // What the method sent for a context made here meanwhile comes in
    // first, answered as the context still exists. (While a key it handed
    // over waits for its answer the method sends nothing more, and nothing
    // else is asked of it.)
    if (idle && idle != context && bindingOf(static_cast<XIC>(context)) != bindings().end() &&
        !methodAwaitsAnswer(XDisplayOfIM(XIMOfIC(static_cast<XIC>(context))))) {
        for (int round = 0; round < DRAIN_ROUNDS && !roundTripHeardNoCall(static_cast<XIC>(idle)); ++round) {
        }
    }
    // Forgotten only once it is gone: while the X library destroys it, it
    // may still read the method's calls for it.
    XDestroyIC(static_cast<XIC>(context));
    forget(static_cast<XIC>(context));
}

void setContextSpot(void* context, int x, int y)
{
    if (context == nullptr)
        return;
    XPoint spot;
    spot.x = static_cast<short>(x);
    spot.y = static_cast<short>(y);
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(static_cast<XIC>(context), XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
}

void setContextFont(void* context, void* fontSet)
{
    if (context == nullptr || fontSet == nullptr)
        return;
    XVaNestedList preedit = XVaCreateNestedList(0, XNFontSet, static_cast<XFontSet>(fontSet), nullptr);
    XSetICValues(static_cast<XIC>(context), XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
}

void resetContext(void* context)
{
    if (context == nullptr)
        return;
    // The reset answers the dropped text, which is not wanted.
    if (char* dropped = XmbResetIC(static_cast<XIC>(context)))
        XFree(dropped);
}

unsigned long keyEventWindow(const void* event)
{
    const XEvent* ev = static_cast<const XEvent*>(event);
    if (ev == nullptr || (ev->type != KeyPress && ev->type != KeyRelease))
        return 0;
    return ev->xany.window;
}

bool isCommitKeyPress(const void* event)
{
    const XEvent* ev = static_cast<const XEvent*>(event);
    return ev != nullptr && ev->type == KeyPress && ev->xkey.keycode == 0;
}

namespace {

// The bytes as UTF-8: each byte that starts no well-formed sequence (an
// overlong form, a surrogate, beyond U+10FFFF, cut short) becomes U+FFFD.
std::string wellFormedUtf8(const char* bytes, size_t length)
{
    static const char REPLACEMENT[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(length);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length) {
        const unsigned char c = p[i];
        size_t n = 0;
        unsigned long min = 0, cp = 0;
        if (c < 0x80) {
            n = 1;
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            cp = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            cp = c & 0x0F;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            cp = c & 0x07;
            min = 0x10000;
        }
        bool ok = n > 0 && i + n <= length;
        for (size_t k = 1; ok && k < n; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (ok) {
            out.append(bytes + i, n);
            i += n;
        } else {
            out += REPLACEMENT;
            ++i;
        }
    }
    return out;
}

} // namespace

KeyPressText lookUpKeyPress(void* context, void* event)
{
    KeyPressText result;
    XEvent* ev = static_cast<XEvent*>(event);
    if (context == nullptr || ev == nullptr || ev->type != KeyPress)
        return result;
    result.time = ev->xkey.time;
    result.x = ev->xkey.x;
    result.y = ev->xkey.y;
    result.rootX = ev->xkey.x_root;
    result.rootY = ev->xkey.y_root;
    result.state = ev->xkey.state & ~static_cast<unsigned>(Button4Mask | Button5Mask);
    // Room for a typed key's text at once; a commit may need more, and
    // the library says how much. A few rounds at most: one that asks for
    // no more room than it had, or keeps asking, gets nothing.
    std::vector<char> buffer(64);
    for (int round = 0; round < 4; ++round) {
        KeySym keysym = NoSymbol;
        Status status = XLookupNone;
        const int length = Xutf8LookupString(static_cast<XIC>(context), &ev->xkey, buffer.data(),
                                             static_cast<int>(buffer.size()), &keysym, &status);
        if (status == XBufferOverflow) {
            if (length <= 0 || static_cast<size_t>(length) < buffer.size())
                break;
            buffer.resize(static_cast<size_t>(length) + 1);
            continue;
        }
        if ((status == XLookupChars || status == XLookupBoth) && length > 0 &&
            static_cast<size_t>(length) <= buffer.size())
            result.text = wellFormedUtf8(buffer.data(), static_cast<size_t>(length));
        break;
    }
    return result;
}

namespace {

// Whether the method, which stopped answering while the key was on its way
// to it (platform::methodStoppedAnswering), had used the key by then.
bool tookBeforeItStopped(const XEvent* key)
{
    if (!methodStoppedAnswering())
        return false;
    // The X library puts what the method hands over at the queue's head:
    // commits' key presses (key code 0), and a key handed back, with the
    // fields of the key it forwarded, the program's own serial among them.
    // Keys typed meanwhile come behind.
    struct Look {
        const XEvent* key;
        bool decided;
        bool took;
    } look{key, false, false};
    XEvent ignored;
    XCheckIfEvent(
        key->xany.display, &ignored,
        [](Display*, XEvent* ev, XPointer arg) -> Bool {
            Look* l = reinterpret_cast<Look*>(arg);
            if (l->decided || (ev->type != KeyPress && ev->type != KeyRelease))
                return False;
            if (ev->type == KeyPress && ev->xkey.keycode == 0) {
                l->took = l->decided = true;
                return False;
            }
            const XKeyEvent& k = l->key->xkey;
            l->took = ev->type == l->key->type && ev->xkey.keycode == k.keycode && ev->xkey.serial == k.serial &&
                      ev->xkey.time == k.time && ev->xkey.state == k.state;
            l->decided = true;
            return False;
        },
        reinterpret_cast<XPointer>(&look));
    return look.took;
}

} // namespace

bool filterKeyEvent(void* event, unsigned long window)
{
    XEvent* ev = static_cast<XEvent*>(event);
    if (ev == nullptr || window == 0 || (ev->type != KeyPress && ev->type != KeyRelease))
        return false;
    std::deque<TakenKey>& keys = takenKeys();
    const auto handedBack = takenKeyOf(*ev);
    if (handedBack != keys.end()) {
        // Answered now: the X library tells the method it arrived.
        keys.erase(handedBack);
        return XFilterEvent(ev, static_cast<Window>(window)) != False;
    }
    // One that looks handed back but is not known (long gone from the
    // record) keeps its serial: the X library knows it by that.
    if ((ev->xkey.serial & ~(OWN_SERIALS - 1)) == OWN_SERIALS)
        return XFilterEvent(ev, static_cast<Window>(window)) != False;
    const unsigned long serial = ev->xkey.serial;
    ev->xkey.serial = nextOwnSerial();
    // Taken as well when the method used it before it stopped answering:
    // the key it handed back is then known, and answered, as any other.
    const bool taken = XFilterEvent(ev, static_cast<Window>(window)) != False || tookBeforeItStopped(ev);
    if (taken) {
        keys.push_back(TakenKey{ev->type, ev->xkey.keycode, ev->xkey.serial});
        if (keys.size() > TAKEN_KEYS_KEPT)
            keys.pop_front();
    } else {
        ev->xkey.serial = serial;
    }
    return taken;
}

bool isHandedBackKey(const void* event)
{
    const XEvent* ev = static_cast<const XEvent*>(event);
    return ev != nullptr && takenKeyOf(*ev) != takenKeys().end();
}

void requeueBehindAnswers(void* display, const void* event)
{
    Display* dpy = static_cast<Display*>(display);
    const XEvent* ev = static_cast<const XEvent*>(event);
    if (dpy == nullptr || ev == nullptr)
        return;
    // Taken out in their order, and put back ahead of the event: each goes
    // to the head of the queue.
    std::vector<XEvent> ahead;
    XEvent waiting;
    while (XCheckIfEvent(
        dpy, &waiting, [](Display*, XEvent* e, XPointer) -> Bool { return awaitsAnswer(*e) ? True : False; },
        nullptr))
        ahead.push_back(waiting);
    XEvent again = *ev;
    XPutBackEvent(dpy, &again);
    for (auto e = ahead.rbegin(); e != ahead.rend(); ++e)
        XPutBackEvent(dpy, &*e);
}

bool methodAwaitsAnswer(void* display)
{
    Display* dpy = static_cast<Display*>(display);
    return dpy != nullptr && queueHolds(dpy, [](const XEvent& ev) { return awaitsAnswer(ev); });
}

bool keysWaiting(void* display)
{
    Display* dpy = static_cast<Display*>(display);
    return dpy != nullptr &&
           queueHolds(dpy, [](const XEvent& ev) { return ev.type == KeyPress || ev.type == KeyRelease; });
}

bool methodQuiet(void* display, void* idle)
{
    if (display == nullptr || methodAwaitsAnswer(display))
        return false;
    // A key handed back or a commit that came in during the round trip
    // waits in the queue now.
    return idle == nullptr || (roundTripHeardNoCall(static_cast<XIC>(idle)) && !methodAwaitsAnswer(display));
}

bool answerHandedBackKey(void* event, unsigned long anyWindow)
{
    XEvent* ev = static_cast<XEvent*>(event);
    if (ev == nullptr || anyWindow == 0)
        return false;
    const auto handedBack = takenKeyOf(*ev);
    if (handedBack == takenKeys().end())
        return false;
    takenKeys().erase(handedBack);
    // The X library knows the key it made up by itself, whichever context
    // filters it: it tells the method, and leaves the key to the program.
    XFilterEvent(ev, static_cast<Window>(anyWindow));
    return true;
}

namespace {

Atom wakeAtom(Display* display)
{
    // Only an existing atom is asked for, so no round trip after the first.
    return XInternAtom(display, "_KGI_IME_WAKE", False);
}

} // namespace

void postWake(void* display, unsigned long window)
{
    Display* dpy = static_cast<Display*>(display);
    if (dpy == nullptr || window == 0)
        return;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy;
    ev.xclient.window = static_cast<Window>(window);
    ev.xclient.message_type = wakeAtom(dpy);
    ev.xclient.format = 32;
    XSendEvent(dpy, static_cast<Window>(window), False, NoEventMask, &ev);
    XFlush(dpy);
}

bool isWake(void* display, const void* event, unsigned long window)
{
    const XEvent* ev = static_cast<const XEvent*>(event);
    if (display == nullptr || ev == nullptr || window == 0)
        return false;
    // Asked for before any message is posted, so that a post never waits.
    const Atom wake = wakeAtom(static_cast<Display*>(display));
    return ev->type == ClientMessage && ev->xclient.window == static_cast<Window>(window) &&
           ev->xclient.message_type == wake;
}

bool filterMethodAnnouncement(void* event)
{
    XEvent* ev = static_cast<XEvent*>(event);
    // Methods announce themselves in a property of the root window.
    if (ev == nullptr || ev->type != PropertyNotify)
        return false;
    return XFilterEvent(ev, None) != False;
}

} // namespace platform

// The toolkit hands every event it reads to the X library first, with no
// window (XFilterEvent(event, None)), and the library gives a typed key to
// the input context whose focus window it arrived at: with the pointer over
// the focused field, at once, whatever the method still owes for the keys
// before it. What it owes then comes in while the library waits for the
// method's word on the new key, and what both put back into the queue
// comes out the wrong way round (each goes to the queue's head): a key
// handed back for the new key ahead of the commit for the one before it.
// So a typed key passes by here, and reaches the method only through
// platform::filterKeyEvent, which names the window, in the program's order.
// Every other event, and the key presses carrying commits (key code 0),
// which the toolkit's handing answers, go to the library as before.
extern "C" __attribute__((visibility("default"))) Bool XFilterEvent(XEvent* event, Window window)
{
    using FilterCall = Bool (*)(XEvent*, Window);
    static const FilterCall library = reinterpret_cast<FilterCall>(dlsym(RTLD_NEXT, "XFilterEvent"));
    if (window == None && event != nullptr && (event->type == KeyPress || event->type == KeyRelease) &&
        event->xkey.keycode != 0)
        return False;
    return library ? library(event, window) : False;
}
