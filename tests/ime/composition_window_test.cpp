// Composition with a real input method (uim-xim with Anthy, ime_rig.h) in
// the program's text widgets: romaji typed become hiragana being composed,
// shown by the program's composition window at the widget's caret in its
// own font, whole however narrow the field, and Return commits them as one
// key press carrying the whole text; Backspace takes them one by one before
// it reaches the field; Escape, or the focus moving to a widget that takes
// no text, drops them; another program's pop-up never covers them. The
// method ended and started again while the program runs. The suite runs on
// an X server with the usual fonts and on one with only its built-in ones
// (tests/ime/CMakeLists.txt): the composition must look the same on both.
#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiCompositionWindow.h"
#include "kgiFileDialog.h"
#include "kgiLangKeys.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotSession.h"
#include "kgiTextCaret.h"
#include "kgiWidgetFonts.h"
#include "kgiWorld.h"
#include "platform/codepage.h"
#include "platform/inputmethod.h"

#include "core/child_process_test.h"
#include "ime/composition_checks.h"
#include "ime/ime_rig.h"
#include "support/app/kgiAppStandIns.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <FXComposeContext.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace FX;
using namespace kgiImeChecks;

TEST(ImeComposition, CommittedTextArrivesAsOneKeyPressAtTheCaret)
{
    KGI_REQUIRE_IME_APP();
    struct Case {
        const char* name;
        bool textWidget;
        bool pointerOverWidget;
        int fontPoints;  // 0: the toolkit's font
        std::string after;
    };
    const Case cases[] = {
        {"field, pointer elsewhere", false, false, 0, "ab" + NIHONGO},
        {"field, pointer over it", false, true, 0, "ab" + NIHONGO},
        {"text widget, pointer elsewhere", true, false, 0, "x\ty" + NIHONGO},
        {"field in a large font", false, false, 20, "ab" + NIHONGO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FXFont> font;
        kgiImeCase([&] {
            Panel panel;
            FXWindow* w = c.textWidget ? static_cast<FXWindow*>(panel.text) : panel.field;
            if (c.fontPoints) {
                font.reset(new FXFont(kgiImeTestApp(), "helvetica", c.fontPoints));
                font->create();
                panel.field->setFont(font.get());
                panel.win.settle();
            }
            panel.focus(w, c.pointerOverWidget);
            ASSERT_TRUE(panel.compose("nihongo", U"にほんご")) << "no composed text showed";
            expectAtCaret(w);
            // In the size of the widget's font: a large font gets large
            // composed text.
            const int height = compositionWindow()->getTextFont()->getFontHeight();
            if (c.fontPoints)
                EXPECT_GE(height, 20);
            else
                EXPECT_LE(height, 19);
            if (&c == &cases[0])
                kgiTestGrab(panel.win.shell()).save(shotName("ime_composition_at_caret"));
            // The romaji went to the input method, not to the widget.
            EXPECT_TRUE(panel.keys.presses.empty());
            EXPECT_NE(textOf(w), c.after);

            kgiTestKey("Return");
            ASSERT_TRUE(panel.win.runUntil([&] { return textOf(w) == c.after; })) << textOf(w);
            ASSERT_EQ(panel.keys.presses.size(), 1u);
            EXPECT_EQ(panel.keys.presses[0].text, NIHONGO);
            EXPECT_TRUE(panel.win.runUntil(compositionHidden));
        });
    }
}

// People type a whole phrase before they convert it: a commit of any length
// reaches the widget whole, as one key press carrying it.
TEST(ImeComposition, LongCommitArrivesWholeAsOneKeyPress)
{
    KGI_REQUIRE_IME_APP();
    for (bool textWidget : {false, true}) {
        for (const LongCommit& c : LONG_COMMITS) {
            SCOPED_TRACE(std::string(textWidget ? "text widget, " : "field, ") + c.name);
            kgiImeCase([&] {
                Panel panel;
                FXWindow* w = textWidget ? static_cast<FXWindow*>(panel.text) : panel.field;
                const std::string before = textOf(w);
                panel.focus(w, false);
                kgiImeSwitchOn();
                panel.win.settle();
                panel.keys.presses.clear();
                kgiImeType(c.romaji);
                ASSERT_TRUE(panel.win.runUntil([&] { return showing(c.typed); })) << shownText();
                if (c.convert) {
                    kgiTestKey("space");
                    ASSERT_TRUE(panel.win.runUntil([&] { return showingReady(c); })) << shownText();
                }
                const std::string commit = shownText();
                EXPECT_GE(compositionWindow()->getText().length(), 15);
                kgiTestKey("Return");
                ASSERT_TRUE(panel.win.runUntil([&] { return textOf(w) != before; })) << "nothing came";
                panel.win.settle();
                EXPECT_EQ(textOf(w), before + commit);
                ASSERT_EQ(panel.keys.presses.size(), 1u);
                EXPECT_EQ(panel.keys.presses[0].text, commit);
                EXPECT_TRUE(panel.win.runUntil(compositionHidden));
            });
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts what it holds (its header is not always
// installed with the compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the allocator holds for the program now, as the allocator itself
// counts them (the sanitizer's own allocator in that build).
long heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

} // namespace

// A field with a context made here is known again after every event and on
// every idle pass while it has the focus (an Options window left open after
// a joint value was typed): neither costs memory, however often. (Asking
// the X library for a context's values cost a copy for the caller to free
// and a request buffer that the library itself never frees.)
TEST(ImeContexts, AFocusedFieldCostsNoMemoryOnIdlePasses)
{
    KGI_REQUIRE_IME_APP();
    kgiImeCase([] {
        kgiApp* app = kgiImeTestApp();
        Panel panel;
        panel.focus(panel.field, false);
        void* context = reinterpret_cast<void*>(panel.field->getComposeContext()->id());
        ASSERT_NE(platform::contextSerial(context), 0u) << "the field has no context made here";
        struct Case {
            const char* name;
            int rounds;
            std::function<void()> round;
        };
        const Case cases[] = {
            {"its serial asked for", 10000, [context] { platform::contextSerial(context); }},
            {"the idle pass", 3000, [app] { app->idleTick(); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.round();  // whatever the first round makes once
            const long before = heapInUse();
            for (int i = 0; i < c.rounds; ++i)
                c.round();
            const long grown = heapInUse() - before;
            EXPECT_LT(grown, 1024) << c.rounds << " rounds kept " << grown << " bytes";
        }
    });
}

TEST(ImeComposition, TypedAndConvertedTextIsDrawnInTheProgramsFont)
{
    KGI_REQUIRE_IME_APP();
    kgiImeCase([] {
        Panel panel;
        panel.focus(panel.field, false);
        ASSERT_TRUE(panel.compose("aruku", U"あるく"));
        expectAtCaret(panel.field);
        expectDrawnInTheProgramsFont(panel.field, "ime_composition_aruku");

        kgiTestKey("space");
        ASSERT_TRUE(panel.win.runUntil([] { return showing(U"歩く"); }))
            << "shows " << (compositionWindow() ? compositionWindow()->getText().utf8() : std::string("nothing"));
        EXPECT_NE(compositionWindow()->getText().runs().front().marked, false) << "the converted segment is marked";
        expectDrawnInTheProgramsFont(panel.field, "ime_composition_converted");

        kgiTestKey("Return");
        EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "ab歩く"; }));
        EXPECT_TRUE(panel.win.runUntil(compositionHidden));
    });
}

TEST(ImeComposition, CompositionWiderThanItsFieldShowsWholeOnTheScreen)
{
    KGI_REQUIRE_IME_APP();
    // The joint value field's width; the window at the screen's left, and
    // at its right edge, where the text would run off it.
    for (bool atRightEdge : {false, true}) {
        SCOPED_TRACE(atRightEdge ? "at the screen's right edge" : "at the left");
        kgiImeCase([&] {
            Panel panel(40);
            if (atRightEdge) {
                // The field's right edge on the screen's.
                FXWindow* root = panel.win.shell()->getApp()->getRootWindow();
                panel.win.shell()->move(root->getWidth() - onScreen(panel.field, panel.field->getWidth()).x, 100);
                panel.win.settle();
            }
            panel.focus(panel.field, false);
            ASSERT_TRUE(panel.compose("nihongowo", U"にほんごを"));
            expectWhole(U"にほんごを");
            const kgiCompositionWindow* cw = compositionWindow();
            if (atRightEdge) {
                EXPECT_EQ(cw->getX() + cw->getWidth(), cw->getApp()->getRootWindow()->getWidth());
            } else {
                expectAtCaret(panel.field);
                EXPECT_GT(cw->getX() + cw->getWidth(), onScreen(panel.field, panel.field->getWidth()).x)
                    << "beyond the field's edge";
            }
            kgiTestKey("Escape");
            EXPECT_TRUE(panel.win.runUntil(compositionHidden));
        });
    }
}

namespace {

// A pop-up window of another program (its own connection to the X server),
// as an input method's candidate list is: override-redirect, mapped.
class ForeignPopup {
public:
    ForeignPopup(int x, int y, int w, int h)
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = BlackPixel(display, DefaultScreen(display));
        window = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(display, window);
        // Done on the server before the test looks: the program then has
        // everything about it once the test has settled.
        XSync(display, False);
    }
    ~ForeignPopup()
    {
        if (display)
            XCloseDisplay(display);
    }
    ForeignPopup(const ForeignPopup&) = delete;
    ForeignPopup& operator=(const ForeignPopup&) = delete;
    bool made() const { return display != nullptr && window != 0; }
    void move(int x, int y)
    {
        XMoveWindow(display, window, x, y);
        XSync(display, False);
    }
    void hide()
    {
        XUnmapWindow(display, window);
        XSync(display, False);
    }

private:
    Display* display = nullptr;
    Window window = 0;
};

bool overlaps(const FXWindow* w, int x, int y, int width, int height)
{
    return w->getX() < x + width && x < w->getX() + w->getWidth() && w->getY() < y + height &&
           y < w->getY() + w->getHeight();
}

} // namespace

// A method that shows a list of its own puts it below the point it was
// told, just below the composition window, or, with no room there, above
// it with its bottom on that point, over the caret's row: the composition
// window then goes just below the list, in the caret's column, and back to
// the caret once the list has gone.
TEST(ImeComposition, AnotherProgramsPopupNeverCoversTheComposition)
{
    KGI_REQUIRE_IME_APP();
    kgiImeCase([] {
        Panel panel;
        panel.focus(panel.field, false);
        ASSERT_TRUE(panel.compose("nihongo", U"にほんご"));
        const kgiCompositionWindow* cw = compositionWindow();
        const int homeX = cw->getX(), homeY = cw->getY(), bottom = cw->getY() + cw->getHeight();
        const int listX = homeX - 30, listW = 300, listH = 200;

        // Below it, where the method was told: it stays at the caret.
        {
            ForeignPopup below(listX, bottom, listW, listH);
            ASSERT_TRUE(below.made());
            panel.win.settle();
            expectAtCaret(panel.field);
        }
        // Above the point, over the caret's row.
        ForeignPopup over(listX, bottom - listH, listW, listH);
        ASSERT_TRUE(over.made());
        ASSERT_TRUE(panel.win.runUntil([&] { return !overlaps(cw, listX, bottom - listH, listW, listH); }))
            << "the list covers the composition";
        EXPECT_EQ(cw->getX(), homeX) << "in the caret's column";
        EXPECT_EQ(cw->getY(), bottom) << "just below the list";
        EXPECT_TRUE(showing(U"にほんご"));
        expectWhole(U"にほんご");
        kgiTestGrab(kgiImeTestApp()->getRootWindow()).save(shotName("ime_composition_below_a_list"));

        // The list moves away, then goes: the composition is back at the caret.
        over.move(listX, bottom + 100);
        ASSERT_TRUE(panel.win.runUntil([&] { return cw->getY() == homeY; }));
        over.hide();
        panel.win.settle();
        expectAtCaret(panel.field);

        kgiTestKey("Return");
        EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "ab" + NIHONGO; }));
    });
}

TEST(ImeComposition, EscapeDropsTheComposedText)
{
    KGI_REQUIRE_IME_APP();
    kgiImeCase([] {
        Panel panel;
        panel.focus(panel.field, false);
        ASSERT_TRUE(panel.compose("nihongo", U"にほんご"));
        kgiTestKey("Escape");
        EXPECT_TRUE(panel.win.runUntil(compositionHidden));
        panel.win.settle();
        EXPECT_EQ(textOf(panel.field), "ab");
        EXPECT_TRUE(panel.keys.presses.empty());
    });
}

TEST(ImeComposition, BackspaceTakesComposedCharactersFirstThenTheFields)
{
    KGI_REQUIRE_IME_APP();
    kgiImeCase([] {
        Panel panel;
        panel.focus(panel.field, false);
        ASSERT_TRUE(panel.compose("nihongo", U"にほんご"));
        // The window follows the text as it shrinks, at the caret.
        kgiTestKey("BackSpace");
        ASSERT_TRUE(panel.win.runUntil([] { return showing(U"にほん"); }))
            << "shows " << (compositionWindow() ? compositionWindow()->getText().utf8() : std::string("nothing"));
        expectAtCaret(panel.field);
        expectWhole(U"にほん");
        // The last composed character gone: nothing shows, the field is as it was.
        for (int i = 0; i < 3; ++i)
            kgiTestKey("BackSpace");
        EXPECT_TRUE(panel.win.runUntil(compositionHidden));
        panel.win.settle();
        EXPECT_EQ(textOf(panel.field), "ab");
        EXPECT_TRUE(panel.keys.presses.empty());
        // With nothing composed the key is the field's.
        kgiTestKey("BackSpace");
        EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "a"; })) << textOf(panel.field);
        EXPECT_TRUE(compositionHidden());
    });
}

// Typing on after a conversion commits the conversion and starts the next
// composition with the one key: the method sends the start as soon as the
// program has taken the commit. Both arrive, and so does every later key:
// the widget keeps taking keys.
TEST(ImeConversation, TypingOnAfterAConversionCommitsItAndComposesTheNext)
{
    KGI_REQUIRE_IME_APP();
    for (bool textWidget : {false, true}) {
        SCOPED_TRACE(textWidget ? "text widget" : "field");
        kgiImeCase([&] {
            Panel panel;
            FXWindow* w = textWidget ? static_cast<FXWindow*>(panel.text) : panel.field;
            const std::string before = textOf(w);
            panel.focus(w, false);
            const size_t mark = kgiImeTrace().size();
            ASSERT_TRUE(panel.compose("aruku", U"あるく"));
            kgiTestKey("space");
            ASSERT_TRUE(panel.win.runUntil([] { return showing(U"歩く"); })) << shownText();
            kgiImeType("iku");
            EXPECT_TRUE(panel.win.runUntil([] { return showing(U"いく"); })) << "shows " << shownText();
            EXPECT_EQ(textOf(w), before + "歩く");
            kgiTestKey("Return");
            EXPECT_TRUE(panel.win.runUntil([&] { return textOf(w) == before + "歩くいく"; })) << textOf(w);
            EXPECT_TRUE(panel.win.runUntil(compositionHidden));
            EXPECT_EQ(askedBeforeAnswering(kgiImeTrace(), mark), "");
        });
    }
}

// Keys typed ahead of the method (it gets no processor for a while, as on a
// loaded machine) reach it in their order, each once the method has had
// its say on the ones before: a commit is answered before the next key
// goes to the method, so what the method does with that key (a Backspace
// it hands back, say) never comes back ahead of the commit. With the
// pointer over the field, where the toolkit would hand each key to the
// method itself as it reads it, and elsewhere.
TEST(ImeConversation, KeysTypedAheadReachTheFieldInTheirOrderWhereverThePointerIs)
{
    KGI_REQUIRE_IME_APP();
    for (bool pointerOverField : {false, true}) {
        SCOPED_TRACE(pointerOverField ? "pointer over the field" : "pointer elsewhere");
        kgiImeCase([&] {
            Panel panel;
            panel.field->setText("");
            panel.focus(panel.field, pointerOverField);
            kgiImeSwitchOn();
            panel.win.settle();
            const size_t mark = kgiImeTrace().size();
            // Each kana committed and erased again, then one kept; the method
            // stopped while they are typed, so that they pile up.
            std::vector<const char*> keys;
            for (int i = 0; i < 20; ++i)
                keys.insert(keys.end(), {"k", "a", "Return", "BackSpace"});
            keys.insert(keys.end(), {"k", "a", "Return"});
            Display* dpy = static_cast<Display*>(kgiImeTestApp()->getDisplay());
            kgiImeHoldServer(true);
            for (const char* key : keys) {
                const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(key));
                XTestFakeKeyEvent(dpy, code, True, CurrentTime);
                XTestFakeKeyEvent(dpy, code, False, CurrentTime);
            }
            XFlush(dpy);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            kgiImeHoldServer(false);
            EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "か" && compositionHidden(); }))
                << textOf(panel.field);
            EXPECT_EQ(typedBeforeACommitWasAnswered(kgiImeTrace(), mark), "");
        });
    }
}

namespace {

// The line number (from 1) of the first line `line` of the method's trace
// at or after line `after`; 0 when there is none.
size_t traced(const char* line, size_t after)
{
    const std::vector<std::string> trace = kgiImeTrace();
    for (size_t i = after; i < trace.size(); ++i)
        if (trace[i] == line)
            return i + 1;
    return 0;
}

// Types the key (the method off) and runs the program an event at a time
// until the method has handed it back: it then waits in the program's
// queue for its answer. False when it did not come back.
bool typeUntilHandedBack(KeySym key, size_t mark)
{
    kgiApp* app = kgiImeTestApp();
    Display* dpy = static_cast<Display*>(app->getDisplay());
    const KeyCode code = XKeysymToKeycode(dpy, key);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XSync(dpy, False);
    return kgiTestWaitUntil([mark] { return traced("->: XIM_FORWARD_EVENT.", mark) != 0; },
                            [app] { app->runOneEvent(false); });
}

} // namespace

// A key the method does not compose with (it is off) comes back from it,
// and the method waits to hear that it arrived: the program tells it so
// before it asks anything else, even when the caret moved while the key
// waited in the queue (the program itself moved it), and tells the caret's
// new place only afterwards.
TEST(ImeConversation, AKeyTheMethodHandsBackIsAnsweredBeforeTheCaretIsTold)
{
    KGI_REQUIRE_IME_APP();
    kgiImeCase([] {
        Panel panel;
        panel.focus(panel.field, false);
        panel.win.settle();
        const size_t mark = kgiImeTrace().size();
        ASSERT_TRUE(typeUntilHandedBack(XK_x, mark)) << "the method did not hand the key back";
        panel.field->setCursorPos(0);
        ASSERT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "xab"; })) << textOf(panel.field);
        // The caret's new place, told once the key was answered.
        const size_t answered = traced("<-: XIM_SYNC_REPLY.", mark);
        ASSERT_NE(answered, 0u) << "the key was not answered";
        EXPECT_TRUE(panel.win.runUntil([&] { return traced("<-: XIM_SET_IC_VALUES.", answered) != 0; }))
            << "the caret's place was not told";
        EXPECT_EQ(askedBeforeAnswering(kgiImeTrace(), mark), "");
    });
}

// The focus leaves the field while a key the method handed back waits (for
// a button, or for another window that goes before the key is handled):
// the key is the program's as any other, and the method still hears that
// it arrived. It waits for that before it says anything more: the field,
// focused again, takes the next keys. (The toolkit drops the field's
// context as the focus goes, key or no key: no order is looked at here.)
TEST(ImeConversation, AKeyHandedBackAfterTheFocusLeftIsStillAnswered)
{
    KGI_REQUIRE_IME_APP();
    kgiApp* app = kgiImeTestApp();
    for (bool windowGone : {false, true}) {
        SCOPED_TRACE(windowGone ? "its window gone" : "the focus on a button");
        kgiImeCase([&] {
            Panel panel;
            auto other = std::make_unique<kgiTestWindow>(300, 80, "other");
            if (windowGone) {
                auto* otherField = new FXTextField(other->shell(), 20);
                other->show();
                otherField->setFocus();
                other->focus();
                ASSERT_TRUE(panel.win.runUntil([&] { return app->getImeTarget() == otherField; }));
            } else {
                panel.focus(panel.field, false);
            }
            panel.win.settle();
            const size_t mark = kgiImeTrace().size();
            ASSERT_TRUE(typeUntilHandedBack(XK_x, mark)) << "the method did not hand the key back";
            if (windowGone)
                other.reset();
            else
                panel.button->setFocus();
            EXPECT_TRUE(panel.win.runUntil([&] { return traced("<-: XIM_SYNC_REPLY.", mark) != 0; }))
                << "the key that came back was not answered";
            panel.win.focus();
            panel.focus(panel.field, false);
            kgiImeType("yz");
            EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "abyz"; })) << textOf(panel.field);
        });
    }
}

TEST(ImeComposition, FocusOnAWidgetThatTakesNoTextClosesTheComposition)
{
    KGI_REQUIRE_IME_APP();
    kgiApp* app = kgiImeTestApp();
    // The focus goes to the button beside the field, or to a button in
    // another window (where the field keeps its input context).
    for (bool otherWindow : {false, true}) {
        SCOPED_TRACE(otherWindow ? "another window" : "the same window");
        kgiImeCase([&] {
            Panel panel;
            panel.focus(panel.field, false);
            ASSERT_TRUE(panel.compose("nihongo", U"にほんご"));

            kgiTestWindow other(200, 60, "other");
            auto* otherButton = new FXButton(other.shell(), "Other");
            if (otherWindow) {
                other.show();
                other.shell()->move(500, 400);
                otherButton->setFocus();
                other.focus();
            } else {
                panel.button->setFocus();
            }
            ASSERT_TRUE(panel.win.runUntil([&] { return app->getImeTarget() == nullptr; }));
            EXPECT_TRUE(panel.win.runUntil(compositionHidden)) << "the composed text still shows";
            // Keys now go to the button as they are; nothing reaches the field.
            kgiImeType("ka");
            kgiTestKey("Return");
            panel.win.settle();
            EXPECT_EQ(textOf(panel.field), "ab");
            EXPECT_TRUE(panel.keys.presses.empty());

            // Back in the field the composition starts there again, afresh.
            panel.field->setFocus();
            panel.win.focus();
            EXPECT_TRUE(panel.win.runUntil([&] { return app->getImeTarget() == panel.field; }));
            panel.win.settle();
            EXPECT_TRUE(compositionHidden());
            EXPECT_EQ(textOf(panel.field), "ab");
            EXPECT_TRUE(panel.keys.presses.empty());
        });
    }
}

TEST(ImeComposition, MethodEndedAndStartedAgainComposesWithoutARestart)
{
    KGI_REQUIRE_IME_APP();
    kgiApp* app = kgiImeTestApp();
    Panel panel;
    panel.focus(panel.field, false);
    kgiImeCase([&] {
        ASSERT_TRUE(panel.compose("ka", U"か"));
        kgiTestKey("Escape");
        ASSERT_TRUE(panel.win.runUntil(compositionHidden));
    });
    if (::testing::Test::HasFatalFailure())
        return;

    // Ended: the field takes plain keys, and nothing is left to show.
    kgiImeStopServer();
    ASSERT_TRUE(panel.win.runUntil([&] { return !app->hasInputMethod(); }));
    kgiImeType("ab");
    ASSERT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "abab"; })) << textOf(panel.field);
    EXPECT_TRUE(compositionHidden());
    // The focus moving off and back drops and makes contexts as usual.
    panel.button->setFocus();
    panel.win.settle();
    panel.field->setFocus();
    panel.win.settle();

    // Started again: the field, focused all along, composes again.
    ASSERT_TRUE(kgiImeStartServer());
    ASSERT_TRUE(panel.win.runUntil([&] { return app->hasInputMethod(); }))
        << "the program did not take the method back";
    kgiImeCase([&] {
        panel.field->setCursorPos(panel.field->getText().length());
        ASSERT_TRUE(panel.win.runUntil([&] { return app->getImeTarget() == panel.field; }));
        ASSERT_TRUE(panel.compose("nihongo", U"にほんご"));
        expectAtCaret(panel.field);
        kgiTestKey("Return");
        EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "abab" + NIHONGO; }))
            << textOf(panel.field);
    });
}

// On a busy machine the method may answer more slowly than the program's
// three seconds: the program lets it go, as it must for a user, and a case
// that failed for it is run again once the method is taken up again,
// instead of failing. A case that fails while the method answered fails.
TEST(ImeSlowMethod, ACaseTheProgramLetTheMethodGoDuringIsRunAgain)
{
    KGI_REQUIRE_IME_APP();
    int runs = 0;
    std::thread letOn;
    kgiImeCase([&] {
        ++runs;
        Panel panel;
        panel.focus(panel.field, false);
        if (runs == 1) {
            // Past the program's three seconds, while the case composes.
            kgiImeHoldServer(true);
            letOn = std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(5));
                kgiImeHoldServer(false);
            });
        }
        ASSERT_TRUE(panel.compose("aruku", U"あるく"));
        kgiTestKey("Return");
        EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "abあるく"; })) << textOf(panel.field);
    });
    letOn.join();
    EXPECT_EQ(runs, 2);

    EXPECT_NONFATAL_FAILURE(kgiImeCase([] { ADD_FAILURE() << "a failure of its own"; }), "a failure of its own");
}

// A case that failed before the program let any method go is reported at
// once, as it came out, and runs once: whether none is let go during it at
// all, or one after its failure (which made the case no less failed). A
// fault of the program's own that fails one run in two is not run again
// until it passes.
TEST(ImeSlowMethod, ACaseThatFailedBeforeAnyLetGoRunsOnceAndIsReported)
{
    KGI_REQUIRE_IME_APP();
    kgiApp* app = kgiImeTestApp();
    struct Case {
        const char* name;
        bool letGoAfterTheFailure;
    };
    const Case cases[] = {
        {"none let go", false},
        {"one let go after the failure", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        EXPECT_NONFATAL_FAILURE(kgiImeCase([&] {
                                    ++runs;
                                    ADD_FAILURE() << "the case's own failure";
                                    if (!c.letGoAfterTheFailure || runs > 1)
                                        return;
                                    // A key for a stopped method: let go after
                                    // the program's three seconds.
                                    Panel panel;
                                    panel.focus(panel.field, false);
                                    kgiImeHoldServer(true);
                                    kgiTestKey("a");
                                    const bool letGo = panel.win.runUntil([app] { return !app->hasInputMethod(); });
                                    kgiImeHoldServer(false);
                                    EXPECT_TRUE(letGo) << "the stopped method not let go";
                                    EXPECT_TRUE(panel.win.runUntil([app] { return app->hasInputMethod(); }))
                                        << "the method not taken up again";
                                }),
                                "the case's own failure");
        EXPECT_EQ(runs, 1);
    }
}

// Where a method offers no callbacks it draws the text itself with a font
// set of the server's fonts: one without Japanese is told apart (and the
// program says so once), as on a server with only its built-in fonts.
TEST(ImeFallbackFonts, AFontSetWithoutJapaneseIsToldApart)
{
    KGI_REQUIRE_IME_APP();
    const char* fonts = std::getenv("KGI_TEST_X_FONTS");
    const bool builtInsOnly = fonts && std::string(fonts) == "built-ins";
    platform::PreeditFontSets sets;
    void* display = kgiImeTestApp()->getDisplay();
    void* set = sets.get(display, platform::preeditFontNames("fixed", false, false, 14));
    if (builtInsOnly) {
        // No font set at all, or one that draws only Latin text.
        EXPECT_TRUE(set == nullptr || sets.lacksJapanese(set));
    } else {
        ASSERT_NE(set, nullptr);
        EXPECT_FALSE(sets.lacksJapanese(set));
    }
    EXPECT_EQ(sets.get(display, platform::preeditFontNames("fixed", false, false, 14)), set) << "made once";
    sets.clear();
}
