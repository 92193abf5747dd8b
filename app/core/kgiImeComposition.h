#pragma once
// Composed text entry (Japanese typed as romaji and converted, say) in the
// toolkit's text widgets through the X input method that the toolkit opens
// at start-up (platform/inputmethod.h). The application object hands every
// event to beforeEvent, filterKey and takeCommit before the toolkit
// dispatches it and calls afterEvent after each one it dispatched.
//
// - The target (imeTarget) is the text widget the composition goes to: the
//   deepest focused widget of the window that has the keyboard focus, when
//   it is a text widget (FXText, FXTextField, also inside a combo box or an
//   input box) with an input context; null otherwise. When the focus leaves
//   it for any other widget, the composition is closed: the text being
//   composed is dropped and nothing reaches a widget.
// - A focused text widget gets an input context whose method tells the
//   program the text being composed (the pre-edit text); the program shows
//   it in its composition window (kgiCompositionWindow) at the widget's
//   caret (kgiTextCaret), in its own Japanese font, so that no field clips
//   it and no font of the X server is needed. Such a method is told the
//   spot just below that window, where a method that shows a list of its
//   own (candidates) puts it; and while the window shows, it keeps clear of
//   other programs' pop-ups, such a list put above the spot among them. A
//   method that offers no such context draws the text itself at the caret
//   in a font set of the widget's font (as far as the X server has such
//   fonts; one line on the standard error stream says when it has no
//   Japanese ones); one that offers neither keeps the context the toolkit
//   made.
// - Every key for a window whose focused widget is a text widget goes to
//   that widget's input method, wherever the pointer is.
// - The conversation with the method keeps its order, however far behind
//   the keys it falls: a key it hands back (one it does not compose with)
//   or a commit is answered before anything else goes to it, and a typed
//   key goes to it, as do the caret's place, a font set or a reset, only
//   once it has had its say (platform::methodQuiet). Every key typed while
//   a field has the focus so reaches the method and that field in order
//   and once, with the pointer over the field or elsewhere (the toolkit's
//   own handing of keys to the method is passed by: platform/inputmethod.h);
//   also a key the method used (handed back, or committed text with) just
//   before it stopped answering, which lands as the method left it
//   (platform::filterKeyEvent), never besides.
// - The composed text comes back from the method as a key press the X
//   library makes up (takeCommit): the whole text, however long, is looked
//   up here, not by the toolkit (whose lookup holds 40 bytes and drops a
//   longer commit), and goes to the widget as one key press carrying it,
//   as a typed character does: the widget inserts it at the caret, under
//   the same rules as typed text.
// - When the method ends, every context of it is dropped (the X library has
//   freed them) and the fields take plain keys; when it starts again, the
//   focused text widgets get contexts of the new one, without a restart.
// Without an input method (none running, or XMODIFIERS naming none) nothing
// here acts but the watch for one to start.
#include "kgiCompositionWindow.h"
#include "kgiPreeditText.h"
#include "platform/inputmethod.h"

#include <fx.h>

#include <map>
#include <vector>

namespace FX {
class FXComposeContext;
}

class kgiImeComposition : private platform::PreeditListener {
public:
    explicit kgiImeComposition(FX::FXApp& app) : app(app) {}
    // Destroys what was made here on the display while it is open (the
    // contexts the widgets hold among them, whose method must not call an
    // object that has gone); after it has closed there is nothing to free
    // them on.
    ~kgiImeComposition() override;
    kgiImeComposition(const kgiImeComposition&) = delete;
    kgiImeComposition& operator=(const kgiImeComposition&) = delete;

    // Before the toolkit dispatches ev: while there is no input method, an
    // event through which one may announce itself goes to the X library;
    // true when it took the event (the toolkit must then not see it).
    bool beforeEvent(FX::FXRawEvent& ev);
    // Before the toolkit dispatches ev: a key press or release for a window
    // whose focused widget is a text widget with an input context goes to
    // that context's method, once the method has had its say (a typed key
    // waits in the queue until then, behind the keys the method handed back
    // meanwhile); true when the method took it or it waits, and then the
    // toolkit must not see it. A key the method handed back is answered
    // before anything else goes to the method (its caret is placed after
    // it, afterEvent), also when no field takes it any more.
    bool filterKey(FX::FXRawEvent& ev);
    // Before the toolkit dispatches ev: the key press through which the X
    // library hands over a commit for a widget's input context. The whole
    // text is looked up in that context and goes, as one key press
    // carrying it, to the widget's window (which passes it to its focused
    // widget, the one that composed it) or, when the focus has left the
    // widget meanwhile, to the widget itself. True when the text went
    // there: the toolkit must then not see the event. False for any other
    // event, a commit without text, and a window that a modal one blocks
    // (the toolkit refuses that key as any other).
    bool takeCommit(FX::FXRawEvent& ev);
    // Whenever the toolkit may have lost its input method (the X library
    // lets one go while the toolkit reads an event, and the program lets a
    // silent one go before it reads the next): when the method the widgets'
    // compose contexts were made on is gone, or another has taken its place,
    // every compose context forgets its input context, which the X library
    // freed with the method, before anything (a key press the toolkit looks
    // up, a focus change, a timeout) can go through it. The toolkit's own
    // contexts, of which the X library tells nothing, too.
    void forgetEndedMethod();
    // After each event the toolkit dispatched: every window's focused text
    // widget gets a context of its own kind, its caret is followed, the
    // target follows the focus (closing the composition of a target the
    // focus left), and the composition window shows the target's text.
    void afterEvent();

    // The text widget the composition goes to; null when none.
    FX::FXWindow* getTarget() const { return target; }
    // The window that shows the target's text; null before the first.
    const kgiCompositionWindow* getWindow() const { return window; }

    // The deepest focused widget below a window (the window itself when
    // none of its children has the focus); null for null.
    static FX::FXWindow* focusedWidget(FX::FXWindow* window);

private:
    // A context made here, in the compose context of a text widget, known
    // by its serial (platform::contextSerial).
    struct Context {
        FX::FXComposeContext* context;  // holds it while it lives
        FX::FXID widgetWindow;           // the widget's X window
        bool told;                       // its pre-edit text comes here
        kgiPreeditText text;
        FX::FXPoint spot;                // last caret point
        void* fontSet;                   // the method's font set (not told)
        bool seen;
        bool spotTold;                   // the method knows where its list goes
    };

    // Gives the focused text widget's context one made here on first sight
    // (or leaves the toolkit's when the method offers neither kind),
    // focuses it when the widget has the focus, and follows its caret. What
    // it asks of the method waits until the method has had its say
    // (methodQuiet); until then a later call asks it.
    void place(FX::FXWindow* widget);
    // The record of the widget's context, when it is one made here for it.
    Context* knownContext(FX::FXWindow* widget, FX::FXComposeContext* context);
    // platform::methodQuiet for the method of the widget's context, and the
    // widget and its context still there afterwards.
    bool methodQuiet(FX::FXWindow* widget);
    // For a key no field's context takes: platform::answerHandedBackKey.
    void answerHandedBack(FX::FXRawEvent& ev);
    // Resets the contexts whose reset waits for the method to have had its
    // say, as far as it has.
    void resetOwed();
    void adopt(FX::FXWindow* widget, FX::FXComposeContext* context, FX::FXPoint spot);
    void* fontSetFor(FX::FXWindow* widget);
    // The composition of the target is dropped; no target afterwards.
    void closeTarget();
    FX::FXComposeContext* contextOf(FX::FXWindow* widget) const;
    Context* contextFor(unsigned long serial);
    // Shows the target's pre-edit text, or hides the window.
    void showTarget();
    // A context that only watches for the method's end, so that the
    // contexts the toolkit made in widgets never focused are dropped too.
    // Never focused, it composes nothing: the round trips that let the
    // method have its say go through it (platform::methodQuiet).
    void watchMethod(FX::FXComposeContext* any, FX::FXWindow* widget);
    void dropAllContexts();
    // Destroys the contexts made here that widgets still hold, whose
    // callbacks would reach this object after it has gone; the widgets'
    // compose contexts are left without one (the toolkit then has nothing
    // to destroy).
    void destroyOwnContexts();
    // Has showTarget run once the method's call is over.
    void wake();
    // Hides the composition window and stops watching for pop-ups.
    void hideWindow();
    // Other programs' pop-up windows now (an input method's list among
    // them), screen rectangles.
    std::vector<FX::FXRectangle> foreignPopups() const;
    // One line on the standard error stream the first time a method that
    // draws the text itself, without a Japanese font of the server's, takes
    // a key.
    void warnWithoutJapaneseFonts();

    void preeditStart(unsigned long serial) override;
    void preeditDraw(unsigned long serial, const platform::PreeditChange& change) override;
    int preeditCaret(unsigned long serial, platform::CaretMove move, int position) override;
    void preeditDone(unsigned long serial) override;
    void contextGone(unsigned long serial) override;

    FX::FXApp& app;
    // imeTarget, and its X window to find out whether it still exists.
    FX::FXWindow* target = nullptr;
    FX::FXID targetWindow = 0;
    std::map<unsigned long, Context> contexts;
    // Contexts whose composition is to be dropped once the method has had
    // its say, by their X context and serial.
    struct OwedReset {
        FX::FXID context;
        unsigned long serial;
    };
    std::vector<OwedReset> resetsOwed;
    unsigned long lastSerial = 0;
    // The method as last seen: open, and whether it offers neither kind.
    bool methodOpen = false;
    // Whether compose contexts may hold input contexts of a method, and the
    // method's opening (platform::methodOpenings) they were made on.
    bool contextsMayLive = false;
    unsigned long contextsOpening = 0;
    bool methodRefuses = false;
    bool drawsWithoutJapanese = false;
    bool warned = false;
    // Whether other programs' pop-up windows are heard of (while the
    // composition window shows).
    bool watchingPopups = false;
    void* watch = nullptr;
    kgiCompositionWindow* window = nullptr;
    platform::PreeditFontSets fontSets;
};
