#pragma once
// The X input method answers the X library in messages through the X
// server, and the library waits for each answer inside its own XIfEvent
// for as long as it takes: a method that ended while a key was on its way
// to it, or that stopped (Ctrl+Z in its terminal) or hangs, would hold the
// program there for good, deaf to its own termination signal. Here the
// library's waits (the only calls of XIfEvent it makes itself are its
// input method's) end after METHOD_ANSWER_SECONDS, or at once when the
// method's window goes meanwhile: the library is handed an answer that it
// takes for a failed one, and the call it was in fails as it would on a
// broken connection. From then on every wait for the method gives up at
// once, until the program, at a point where it is in no call of the X
// library, lets the method go (letGoSilentMethod) as the library lets go
// one that ended: every input context of it is gone, the toolkit waits for
// a method to announce itself, and keys are plain keys meanwhile.
//
// A method let go whose process still holds its place (stopped, or busy)
// is asked, through the X server, whether it answers again; once it does
// (it runs again), it is announced to the X library as if it had just
// started, and the toolkit takes it up again without a restart. So each
// time it is let go, however soon after it was taken up; asking costs no
// wait, so one that stays stopped costs nothing more. Only a method that
// answers that question but stops answering while it is taken up (its
// process runs, its protocol hangs) is asked again after a pause, half a
// minute and longer each time it does so in a row: asked at once, it
// would hold the program three seconds in every round by itself. It is
// told from one stopped again (or too busy) during its take-up by the same
// question, put while a wait for it lasts: a process answers the X server
// in the order it was asked, so one that answers the question and still
// not the wait, asked before it, hangs; one stopped answers neither, and is
// taken up again as soon as it runs.
//
// The display is passed opaquely (Xlib's Display*), an event as the
// toolkit read it (an XEvent*), so callers need no X header.

namespace platform {

// How long the X library waits for an input method's answer before the
// method counts as one that stopped answering: far longer than a method
// on a busy machine takes, short enough that the program never seems
// frozen for good.
constexpr double METHOD_ANSWER_SECONDS = 3.0;

// Whether a wait for the input method has given up since the method was
// last let go: the program must let it go at its next chance.
bool methodStoppedAnswering();

// How many input methods the program has opened so far (the toolkit's
// XOpenIM that succeeded). The toolkit's method changes only with a new
// opening: a count that differs from an earlier one means the method then
// open is gone, and every input context made on it with it, even when
// another is open now. (The X library may open the next one while it lets
// the last one go: a new method that has already announced itself.)
unsigned long methodOpenings();

// How many methods the program has let go so far whose process still held
// its place (SilentMethod::STOPPED below): stopped, or too busy to answer
// within METHOD_ANSWER_SECONDS, as on a heavily loaded machine.
unsigned long silentMethodsLetGo();

// What letGoSilentMethod found.
enum class SilentMethod {
    NONE,       // no method had stopped answering
    ENDED,      // its process ended (the X server says its window went)
    STOPPED,    // its process holds its place: stopped, or busy elsewhere
};

// Lets the method that stopped answering go, as the X library lets go one
// that ended (its destroy callbacks run: every input context of it is
// gone, and the toolkit waits for a method to announce itself). Only at a
// point where the program is in no call of the X library, and once what
// the method handed over before it stopped (a key it handed back, the key
// press carrying a commit: platform::methodAwaitsAnswer) has been taken,
// since a commit's text goes with its context. A method whose
// process still holds its place is asked whether it answers again
// (methodAnswersAgain): at once, or after the pause above when it hung
// while it was taken up.
SilentMethod letGoSilentMethod(void* display);

// For each event the toolkit read, before it dispatches it: the answer of a
// method that was let go and now answers again, which is then announced to
// the X library as a method just started (the toolkit opens it anew). True
// when the event was that answer: the toolkit must not see it. The take-up
// lasts until the next event; a question put off is asked with the first
// event after its pause.
bool methodAnswersAgain(void* display, void* event);

// For tests that stop the method at a given point of the conversation:
// called in the waiting thread at the start of each of the X library's
// waits for the method's answer, before it is looked for. Null (the
// default) calls nothing.
void setMethodWaitWatch(void (*watch)());

} // namespace platform
