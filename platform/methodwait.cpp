#include "platform/methodwait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Predicate = Bool (*)(Display*, XEvent*, XPointer);
using IfEventCall = int (*)(Display*, XEvent*, Predicate, XPointer);
using ConvertSelectionCall = int (*)(Display*, Atom, Atom, Atom, Window, Time);
using OpenIMCall = XIM (*)(Display*, _XrmHashBucketRec*, char*, char*);
using InstantiateCall = Bool (*)(Display*, _XrmHashBucketRec*, char*, char*, XIDProc, XPointer);

// The X library's own function of that name, behind the program's.
template <class Call>
Call libraryCall(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

IfEventCall libraryIfEvent()
{
    static const IfEventCall call = libraryCall<IfEventCall>("XIfEvent");
    return call;
}

ConvertSelectionCall libraryConvertSelection()
{
    static const ConvertSelectionCall call = libraryCall<ConvertSelectionCall>("XConvertSelection");
    return call;
}

OpenIMCall libraryOpenIM()
{
    static const OpenIMCall call = libraryCall<OpenIMCall>("XOpenIM");
    return call;
}

InstantiateCall libraryRegister()
{
    static const InstantiateCall call = libraryCall<InstantiateCall>("XRegisterIMInstantiateCallback");
    return call;
}

InstantiateCall libraryUnregister()
{
    static const InstantiateCall call = libraryCall<InstantiateCall>("XUnregisterIMInstantiateCallback");
    return call;
}

// Whether code at that address lies in the X library itself.
bool inTheLibrary(const void* address)
{
    static const void* base = [] {
        Dl_info info{};
        const IfEventCall call = libraryIfEvent();
        return call && dladdr(reinterpret_cast<const void*>(call), &info) ? info.dli_fbase : nullptr;
    }();
    Dl_info info{};
    return base && dladdr(address, &info) && info.dli_fbase == base;
}

// A method the library asked for (the selection named after it) and the
// window that held the selection then: the window whose end tells the
// library that the method ended.
struct Method {
    Atom selection;
    Window window;
};

struct State {
    // A wait gave up: every later one gives up at once until the method
    // has been let go.
    bool silent = false;
    // The library's latest question about a method: the window it asks
    // from, what it asks for, and the property the answer goes into.
    Window requestor = None;
    Atom target = None;
    Atom property = None;
    // The methods the library asked for, the latest last, each window once.
    std::vector<Method> methods;
    // The question whether a method let go answers again, from a window
    // of the display it was asked on.
    Display* askingDisplay = nullptr;
    Window askingWindow = None;
    bool asking = false;
    // The same question put while a wait for the method lasts (probe), from
    // a window of its own: a method that answers it but not the wait runs
    // and hangs; one stopped, or too busy, answers neither.
    Window probeWindow = None;
    // Probes put and answered so far (a method answers them in order), and
    // whether a wait put one since the last let-go.
    unsigned long probesPut = 0;
    unsigned long probesAnswered = 0;
    bool probed = false;
    // From the announcement of a method that answered again until the
    // next event: meanwhile the toolkit takes it up (opens it, and the
    // fields make their contexts).
    bool takingUp = false;
    // Take-ups in a row during which the method stopped answering, and the
    // question put off because of them until askAt.
    int failedTakeUps = 0;
    bool askLater = false;
    Clock::time_point askAt{};
    // Methods opened through XOpenIM so far, and those let go while their
    // process held its place.
    unsigned long openings = 0;
    unsigned long silentLetGo = 0;
    // The toolkit's wait for a method to announce itself (the instantiate
    // callback it registers when it has none), as it was registered last,
    // and whether it is registered now. The toolkit drops it when its call
    // comes, before it opens the method: when that opening fails (the
    // method stopped again meanwhile), it waits for no method any more.
    struct Wait {
        Display* display;
        _XrmHashBucketRec* database;
        char* name;
        char* className;
        XIDProc callback;
        XPointer data;
    };
    bool haveWait = false;
    Wait wait{};
    bool waitRegistered = false;
    bool waitLost = false;
    // A test's look at each wait (setMethodWaitWatch).
    void (*watch)() = nullptr;
};

State& state()
{
    static State s;
    return s;
}

// A method that answers the question whether it answers again but not its
// take-up (its process runs, its protocol hangs) would, asked again at
// once, hold the program three seconds in every round, without a key
// typed. After such a take-up the question waits this long, twice as long
// after each further one in a row (up to MAX_RETAKE_PAUSE), and is asked
// with the first event after that.
constexpr std::chrono::seconds RETAKE_PAUSE{30};
constexpr std::chrono::seconds MAX_RETAKE_PAUSE{8 * 60};

void remember(Display* d, Atom selection)
{
    const Window owner = XGetSelectionOwner(d, selection);
    if (owner == None)
        return;
    State& s = state();
    // Asked outside a take-up, the library opens a method that announced
    // itself (one that started): whatever an earlier one cost is
    // forgotten. (A window's id says nothing here: the X server gives a
    // new method's window the id of an ended one's.)
    if (!s.takingUp) {
        s.failedTakeUps = 0;
        s.askLater = false;
    }
    std::vector<Method>& methods = s.methods;
    methods.erase(std::remove_if(methods.begin(), methods.end(), [owner](const Method& m) { return m.window == owner; }),
                  methods.end());
    methods.push_back(Method{selection, owner});
    // More than any desktop runs at once.
    constexpr size_t KEPT = 8;
    if (methods.size() > KEPT)
        methods.erase(methods.begin());
}

// Whether the X server has told the library, in its queue, that a
// method's window went: the method ended.
bool methodWindowGone(Display* d)
{
    struct Look {
        const std::vector<Method>* methods;
        bool found;
    } look{&state().methods, false};
    XEvent ignored;
    XCheckIfEvent(
        d, &ignored,
        [](Display*, XEvent* ev, XPointer arg) -> Bool {
            Look* l = reinterpret_cast<Look*>(arg);
            if (ev->type == DestroyNotify)
                for (const Method& m : *l->methods)
                    l->found = l->found || ev->xdestroywindow.window == m.window;
            return False;
        },
        reinterpret_cast<XPointer>(&look));
    return look.found;
}

// An answer the library takes for a failed one, of the kind the wait
// expects; false for a wait of a kind not known here.
bool failedAnswer(Display* d, XEvent* ev, Predicate expected, XPointer arg)
{
    const Window root = DefaultRootWindow(d);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.send_event = True;
    message.xclient.display = d;
    message.xclient.window = root;
    message.xclient.format = 32;
    // A message of the method's that lies in a window property which is
    // not there: the library reads nothing and fails the call.
    message.xclient.message_type = XInternAtom(d, "_XIM_PROTOCOL", False);
    message.xclient.data.l[0] = 4;
    message.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_KGI_NO_ANSWER", False));
    if (expected(d, &message, arg)) {
        *ev = message;
        return true;
    }
    // The method's side of a new connection: the root window, whose
    // messages reach no client; the library's next wait then fails.
    message.xclient.message_type = XInternAtom(d, "_XIM_XCONNECT", False);
    message.xclient.data.l[0] = static_cast<long>(root);
    message.xclient.data.l[1] = 0;
    if (expected(d, &message, arg)) {
        *ev = message;
        return true;
    }
    // No answer to the library's question about the method. Its question
    // for the method's transports comes once the method has told its
    // locales, and when that one fails the X library (1.8) frees the name
    // of the locale it took twice, which corrupts the program's memory: it
    // is answered with the transport every method offers instead, and the
    // connection the library then makes fails at its next wait.
    const State& s = state();
    XEvent selection{};
    selection.xselection.type = SelectionNotify;
    selection.xselection.send_event = True;
    selection.xselection.display = d;
    selection.xselection.requestor = s.requestor;
    selection.xselection.target = s.target;
    selection.xselection.property = None;
    if (s.requestor == None || !expected(d, &selection, arg))
        return false;
    if (s.target == XInternAtom(d, "TRANSPORT", False) && s.property != None) {
        static const char TRANSPORT[] = "@transport=X/";
        XChangeProperty(d, s.requestor, s.property, s.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(TRANSPORT), sizeof TRANSPORT - 1);
        selection.xselection.property = s.property;
    }
    *ev = selection;
    return true;
}

bool askWhetherItAnswers(Display* d, bool probe);

// A wait that lasts this long puts the question whether the method answers
// the X server (probe): long enough that a method that only takes its
// time has answered the wait itself.
constexpr double PROBE_AFTER_SECONDS = platform::METHOD_ANSWER_SECONDS / 3;

// The library's wait for the method's answer, bounded.
int waitForMethod(Display* d, XEvent* ev, Predicate expected, XPointer arg)
{
    State& s = state();
    if (s.watch)
        s.watch();
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(platform::METHOD_ANSWER_SECONDS));
    const Clock::time_point probeAt = start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(PROBE_AFTER_SECONDS));
    bool probed = false;
    for (;;) {
        if (XCheckIfEvent(d, ev, expected, arg))
            return 1;
        const Clock::time_point now = Clock::now();
        // The method's process answers the X server in the order it was
        // asked: one that answers the probe and still not the wait, asked
        // before it, hangs in its protocol.
        if (!s.silent && !probed && now >= probeAt) {
            probed = true;
            if (askWhetherItAnswers(d, true)) {
                ++s.probesPut;
                s.probed = true;
            }
        }
        if (s.silent || now >= end || methodWindowGone(d)) {
            if (failedAnswer(d, ev, expected, arg)) {
                s.silent = true;
                return 1;
            }
            return libraryIfEvent()(d, ev, expected, arg);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        pollfd connection{ConnectionNumber(d), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::clamp<long long>(left, 1, 100)));
    }
}

// The windows the questions come from, made on the display once.
void askFrom(Display* d)
{
    State& s = state();
    if (s.askingWindow != None && s.askingDisplay == d)
        return;
    s.askingDisplay = d;
    XSetWindowAttributes none{};
    s.askingWindow =
        XCreateWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &none);
    s.probeWindow =
        XCreateWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &none);
    s.asking = false;
    s.probed = false;
    s.probesPut = s.probesAnswered = 0;
}

// The question to the method the library asked for last whose window still
// holds its selection, from the asking window or, for a probe, the probe's;
// false when there is none.
bool askWhetherItAnswers(Display* d, bool probe)
{
    State& s = state();
    for (auto m = s.methods.rbegin(); m != s.methods.rend(); ++m) {
        if (XGetSelectionOwner(d, m->selection) != m->window)
            continue;
        askFrom(d);
        // A method that runs answers at once what it carries (its
        // transports), into a property of the same name, as the library
        // asks it.
        const Atom transport = XInternAtom(d, "TRANSPORT", False);
        XConvertSelection(d, m->selection, transport, transport, probe ? s.probeWindow : s.askingWindow,
                          CurrentTime);
        XFlush(d);
        return true;
    }
    return false;
}

// The method the library asked for last whose window still holds its
// selection: a process that did not end (stopped, or busy) is asked
// whether it answers again. The question costs no wait: a method that
// stays stopped never answers it, and nothing waits for the answer. It is
// asked anew each time, also while an earlier question is unanswered: that
// one may have gone to a method that ended since (whose successor's window
// can have the same id), and a method that answers both is taken up once.
void askWhetherItAnswers(Display* d)
{
    State& s = state();
    s.askLater = false;
    if (askWhetherItAnswers(d, false))
        s.asking = true;
}

// An answer to a probe, taken in.
void probeAnswered(Display* d, const XEvent& ev)
{
    State& s = state();
    ++s.probesAnswered;
    if (ev.xselection.property != None)
        XDeleteProperty(d, s.probeWindow, ev.xselection.property);
}

// Whether the method answered the last probe: the answers in the queue
// are taken in first.
bool answeredLastProbe(Display* d)
{
    State& s = state();
    if (s.probeWindow == None || s.askingDisplay != d)
        return false;
    XEvent ev;
    while (XCheckTypedWindowEvent(d, s.probeWindow, SelectionNotify, &ev))
        probeAnswered(d, ev);
    return s.probed && s.probesAnswered == s.probesPut;
}

} // namespace

// The X library's functions that the program takes over: its input
// method's waits go through XIfEvent, its questions about a method through
// XConvertSelection, and the toolkit opens a method through XOpenIM and
// waits for one through XRegisterIMInstantiateCallback (below). Every other
// caller gets the library's own.
extern "C" __attribute__((visibility("default"))) int XIfEvent(Display* d, XEvent* ev, Predicate expected,
                                                               XPointer arg)
{
    if (inTheLibrary(__builtin_return_address(0)))
        return waitForMethod(d, ev, expected, arg);
    return libraryIfEvent()(d, ev, expected, arg);
}

extern "C" __attribute__((visibility("default"))) int XConvertSelection(Display* d, Atom selection, Atom target,
                                                                        Atom property, Window requestor, Time time)
{
    if (inTheLibrary(__builtin_return_address(0))) {
        state().requestor = requestor;
        state().target = target;
        state().property = property;
        remember(d, selection);
    }
    return libraryConvertSelection()(d, selection, target, property, requestor, time);
}

// The toolkit opens its method through XOpenIM (at start-up, and when one
// announces itself): each one opened is counted.
extern "C" __attribute__((visibility("default"))) XIM XOpenIM(Display* d, _XrmHashBucketRec* database, char* name,
                                                               char* className)
{
    const OpenIMCall call = libraryOpenIM();
    XIM opened = call ? call(d, database, name, className) : nullptr;
    State& s = state();
    if (opened != nullptr) {
        ++s.openings;
        s.waitLost = false;
    } else if (s.haveWait && !s.waitRegistered) {
        s.waitLost = true;
    }
    return opened;
}

// The toolkit's wait for a method (see State::Wait). The library calls it
// at once, inside the registration, when a method is there already.
extern "C" __attribute__((visibility("default"))) Bool XRegisterIMInstantiateCallback(
    Display* d, _XrmHashBucketRec* database, char* name, char* className, XIDProc callback, XPointer data)
{
    State& s = state();
    s.haveWait = true;
    s.wait = State::Wait{d, database, name, className, callback, data};
    s.waitRegistered = true;
    s.waitLost = false;
    const InstantiateCall call = libraryRegister();
    const Bool done = call ? call(d, database, name, className, callback, data) : False;
    if (!done)
        s.waitRegistered = false;
    return done;
}

extern "C" __attribute__((visibility("default"))) Bool XUnregisterIMInstantiateCallback(
    Display* d, _XrmHashBucketRec* database, char* name, char* className, XIDProc callback, XPointer data)
{
    State& s = state();
    if (s.haveWait && callback == s.wait.callback && data == s.wait.data)
        s.waitRegistered = false;
    const InstantiateCall call = libraryUnregister();
    return call ? call(d, database, name, className, callback, data) : False;
}

namespace platform {

bool methodStoppedAnswering() { return state().silent; }

unsigned long methodOpenings() { return state().openings; }

unsigned long silentMethodsLetGo() { return state().silentLetGo; }

void setMethodWaitWatch(void (*watch)()) { state().watch = watch; }

SilentMethod letGoSilentMethod(void* display)
{
    State& s = state();
    Display* d = static_cast<Display*>(display);
    if (!s.silent || d == nullptr)
        return SilentMethod::NONE;
    const bool holdsItsPlace = std::any_of(s.methods.begin(), s.methods.end(), [d](const Method& m) {
        return XGetSelectionOwner(d, m.selection) == m.window;
    });
    // As the X server tells the library that a method's window went: the
    // library drops that method (it sends it nothing more) and runs the
    // destroy callbacks. Those may ask about methods again, which gives up
    // at once while the method counts as silent.
    const std::vector<Method> methods = s.methods;
    for (const Method& m : methods) {
        XEvent gone{};
        gone.xdestroywindow.type = DestroyNotify;
        gone.xdestroywindow.send_event = True;
        gone.xdestroywindow.display = d;
        gone.xdestroywindow.event = m.window;
        gone.xdestroywindow.window = m.window;
        XFilterEvent(&gone, None);
    }
    // The toolkit's own opening failed in its take-up, after it had dropped
    // its wait: it waits again, for this method or another. (Registered
    // while the method counts as silent, the library's look whether one is
    // there already gives up at once.)
    if (s.waitLost && s.haveWait)
        XRegisterIMInstantiateCallback(s.wait.display, s.wait.database, s.wait.name, s.wait.className,
                                       s.wait.callback, s.wait.data);
    s.silent = false;
    // Those whose process ended are not asked about again.
    s.methods.erase(std::remove_if(s.methods.begin(), s.methods.end(),
                                   [d](const Method& m) { return XGetSelectionOwner(d, m.selection) != m.window; }),
                    s.methods.end());
    const bool duringTakeUp = s.takingUp;
    s.takingUp = false;
    // Whether it answered the X server while it did not answer the wait: it
    // runs, and its protocol hangs. One stopped (again, however soon after
    // it was taken up) or too busy answered neither, and is taken up again
    // as soon as it answers.
    const bool hangs = answeredLastProbe(d);
    s.probed = false;
    if (!holdsItsPlace)
        return SilentMethod::ENDED;
    ++s.silentLetGo;
    if (duringTakeUp && hangs) {
        std::chrono::seconds pause = RETAKE_PAUSE;
        for (int i = 0; i < s.failedTakeUps && pause < MAX_RETAKE_PAUSE; ++i)
            pause *= 2;
        pause = std::min(pause, MAX_RETAKE_PAUSE);
        ++s.failedTakeUps;
        s.askLater = true;
        s.askAt = Clock::now() + pause;
    } else {
        askWhetherItAnswers(d);
    }
    return SilentMethod::STOPPED;
}

bool methodAnswersAgain(void* display, void* event)
{
    State& s = state();
    Display* d = static_cast<Display*>(display);
    const XEvent* ev = static_cast<const XEvent*>(event);
    // The take-up ran its course with the event before: the method
    // answered all through it.
    if (s.takingUp && !s.silent) {
        s.takingUp = false;
        s.failedTakeUps = 0;
    }
    if (s.askLater && d != nullptr && Clock::now() >= s.askAt)
        askWhetherItAnswers(d);
    if (d == nullptr || d != s.askingDisplay || ev == nullptr || ev->type != SelectionNotify)
        return false;
    // A probe's answer that came after its wait.
    if (ev->xselection.requestor == s.probeWindow) {
        probeAnswered(d, *ev);
        return true;
    }
    if (ev->xselection.requestor != s.askingWindow)
        return false;
    if (ev->xselection.property != None)
        XDeleteProperty(d, s.askingWindow, ev->xselection.property);
    // The answer to a question asked before the one that took the method up.
    if (!s.asking)
        return true;
    s.asking = false;
    s.takingUp = true;
    // As the X server tells the library that the list of methods changed:
    // the toolkit's wait for a method (its instantiate callback) opens it.
    XEvent news{};
    news.xproperty.type = PropertyNotify;
    news.xproperty.send_event = True;
    news.xproperty.display = d;
    news.xproperty.window = DefaultRootWindow(d);
    news.xproperty.atom = XInternAtom(d, "XIM_SERVERS", False);
    news.xproperty.time = ev->xselection.time;
    news.xproperty.state = PropertyNewValue;
    XFilterEvent(&news, None);
    return true;
}

} // namespace platform
