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
    // The window of the library's latest question about a method.
    Window requestor = None;
    // The methods the library asked for, the latest last, each window once.
    std::vector<Method> methods;
    // The question whether a method let go answers again, from a window
    // of the display it was asked on.
    Display* askingDisplay = nullptr;
    Window askingWindow = None;
    bool asking = false;
    // From the announcement of a method that answered again until the
    // next event: meanwhile the toolkit takes it up (opens it, and the
    // fields make their contexts).
    bool takingUp = false;
    // Take-ups in a row during which the method stopped answering, and the
    // question put off because of them until askAt.
    int failedTakeUps = 0;
    bool askLater = false;
    Clock::time_point askAt{};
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
    // No answer to the library's question about the method.
    XEvent selection{};
    selection.xselection.type = SelectionNotify;
    selection.xselection.send_event = True;
    selection.xselection.display = d;
    selection.xselection.requestor = state().requestor;
    selection.xselection.property = None;
    if (state().requestor != None && expected(d, &selection, arg)) {
        *ev = selection;
        return true;
    }
    return false;
}

// The library's wait for the method's answer, bounded.
int waitForMethod(Display* d, XEvent* ev, Predicate expected, XPointer arg)
{
    State& s = state();
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(platform::METHOD_ANSWER_SECONDS));
    for (;;) {
        if (XCheckIfEvent(d, ev, expected, arg))
            return 1;
        const Clock::time_point now = Clock::now();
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
    for (auto m = s.methods.rbegin(); m != s.methods.rend(); ++m) {
        if (XGetSelectionOwner(d, m->selection) != m->window)
            continue;
        if (s.askingWindow == None || s.askingDisplay != d) {
            s.askingDisplay = d;
            XSetWindowAttributes none{};
            s.askingWindow = XCreateWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                           0, &none);
        }
        // A method that runs answers at once what it carries (its
        // transports), into a property of the same name, as the library
        // asks it.
        const Atom transport = XInternAtom(d, "TRANSPORT", False);
        XConvertSelection(d, m->selection, transport, transport, s.askingWindow, CurrentTime);
        XFlush(d);
        s.asking = true;
        return;
    }
}

} // namespace

// The X library's functions that the program takes over: its input
// method's waits go through XIfEvent, its questions about a method through
// XConvertSelection. Every other caller gets the library's own.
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
        remember(d, selection);
    }
    return libraryConvertSelection()(d, selection, target, property, requestor, time);
}

namespace platform {

bool methodStoppedAnswering() { return state().silent; }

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
    s.silent = false;
    // Those whose process ended are not asked about again.
    s.methods.erase(std::remove_if(s.methods.begin(), s.methods.end(),
                                   [d](const Method& m) { return XGetSelectionOwner(d, m.selection) != m.window; }),
                    s.methods.end());
    const bool duringTakeUp = s.takingUp;
    s.takingUp = false;
    if (!holdsItsPlace)
        return SilentMethod::ENDED;
    if (duringTakeUp) {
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
    if (d == nullptr || d != s.askingDisplay || ev == nullptr || ev->type != SelectionNotify ||
        ev->xselection.requestor != s.askingWindow)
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
