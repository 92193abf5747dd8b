// Composition with a real input method (uim-xim with Anthy, ime_rig.h) in
// the program's text widgets: romaji typed become hiragana being composed,
// shown by the program's composition window at the widget's caret in its
// own font, whole however narrow the field, and Return commits them as one
// key press carrying the whole text; Backspace takes them one by one before
// it reaches the field; Escape, or the focus moving to a widget that takes
// no text, drops them. The method ended and started again while the
// program runs, and started only after it; the program ended while text is
// composed. Then the same in the robot
// motion list's name box, down to the list file in code page 932. And the
// program without any input method, where the fields take plain keys as
// ever. The suite runs on an X server with the usual fonts and on one with
// only its built-in ones (tests/ime/CMakeLists.txt): the composition must
// look the same on both.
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
#include "ime/ime_rig.h"
#include "support/app/kgiAppStandIns.h"

#include <gtest/gtest.h>

#include <FXComposeContext.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace FX;
namespace fs = std::filesystem;

namespace {

// "にほんご" as the toolkit holds it and as the list file keeps it.
const std::string NIHONGO = "\xe3\x81\xab\xe3\x81\xbb\xe3\x82\x93\xe3\x81\x94";
const std::string NIHONGO_CP932 = "\x82\xc9\x82\xd9\x82\xf1\x82\xb2";

// Commits longer than the toolkit's own lookup held (40 bytes, 13 Japanese
// characters): 15 kana (45 bytes), and a whole phrase typed before it is
// converted, which converts to about 60 characters (180 bytes and more).
const char* const FIFTEEN_ROMAJI = "aiueokakikukekosasisuseso";
const std::u32string FIFTEEN_KANA = U"あいうえおかきくけこさしすせそ";
const std::string FIFTEEN_UTF8 = "あいうえおかきくけこさしすせそ";
const char* const PHRASE_ROMAJI = "kyouhatenkigayoinodekouenniittesanposhitekaraokashiwokattekaerimasu"
                                  "ashitamoharetarakawanohotoriwoarukitaitoomoimasuyoroshikune";
const std::u32string PHRASE_KANA = U"きょうはてんきがよいのでこうえんいいってさんぽしてからおかしをかってかえります"
                                   U"あしたもはれたらかわのほとりをあるきたいとおもいますよろしくね";

// A long commit: the romaji typed (the method on already) and, for a
// conversion, Space; how it reads and what the composition shows once it
// is ready to be committed.
struct LongCommit {
    const char* name;
    const char* romaji;
    std::u32string typed;
    bool convert;
};
const LongCommit LONG_COMMITS[] = {
    {"15 kana", FIFTEEN_ROMAJI, FIFTEEN_KANA, false},
    {"a phrase converted", PHRASE_ROMAJI, PHRASE_KANA, true},
};

// The key presses a widget passes to its target before it acts on them.
class KeyRecorder : public FXObject {
    FXDECLARE(KeyRecorder)
public:
    enum { ID_WIDGET = 1 };
    struct Press {
        FXint code;
        std::string text;
    };
    std::vector<Press> presses;
    long onKeyPress(FXObject*, FXSelector, void* ptr)
    {
        const auto* ev = static_cast<const FXEvent*>(ptr);
        presses.push_back({ev->code, ev->text.text()});
        return 0;
    }
};

FXDEFMAP(KeyRecorder) KeyRecorderMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, KeyRecorder::ID_WIDGET, KeyRecorder::onKeyPress),
};
FXIMPLEMENT(KeyRecorder, FXObject, KeyRecorderMap, ARRAYNUMBER(KeyRecorderMap))

std::string textOf(FXWindow* w)
{
    if (w->isMemberOf(FXMETACLASS(FXTextField)))
        return static_cast<FXTextField*>(w)->getText().text();
    return static_cast<FXText*>(w)->getText().text();
}

// The caret hidden (drawn in the background colour), so that only the
// composed text changes what the widget shows.
void hideCaret(FXWindow* w)
{
    if (w->isMemberOf(FXMETACLASS(FXTextField)))
        static_cast<FXTextField*>(w)->setCursorColor(w->getBackColor());
    else
        static_cast<FXText*>(w)->setCursorColor(w->getBackColor());
}

const kgiCompositionWindow* compositionWindow() { return kgiImeTestApp()->getImeWindow(); }

// A picture's name, told apart for the run on the server with only its
// built-in fonts, so that the two runs' pictures can be looked at side by
// side.
std::string shotName(const std::string& name)
{
    const char* fonts = std::getenv("KGI_TEST_X_FONTS");
    return fonts && std::string(fonts) == "built-ins" ? name + "_builtins" : name;
}

// Whether the composition window shows that text now.
bool showing(const std::u32string& text)
{
    const kgiCompositionWindow* cw = compositionWindow();
    return cw && cw->shown() && cw->getText().text() == text;
}

bool compositionHidden()
{
    const kgiCompositionWindow* cw = compositionWindow();
    return cw == nullptr || !cw->shown();
}

// Whether the composition shows the long commit ready: its typed text, or
// for a conversion a converted text (a marked segment, other characters).
bool showingReady(const LongCommit& c)
{
    const kgiCompositionWindow* cw = compositionWindow();
    if (cw == nullptr || !cw->shown())
        return false;
    if (!c.convert)
        return cw->getText().text() == c.typed;
    return cw->getText().hasMarked() && cw->getText().text() != c.typed;
}

// The long commit as it will arrive: what the composition shows.
std::string shownText() { return compositionWindow() ? compositionWindow()->getText().utf8() : std::string(); }

// Where a window is on the screen.
FXPoint onScreen(const FXWindow* w, int x = 0, int y = 0)
{
    FXint rx = 0, ry = 0;
    w->translateCoordinatesTo(rx, ry, w->getApp()->getRootWindow(), x, y);
    return FXPoint(static_cast<FXshort>(rx), static_cast<FXshort>(ry));
}

// The composed text stands where the widget's caret is: its first
// character where the next typed one would go, its base line on the caret
// row's; and the whole window is on the screen.
void expectAtSpot(FXWindow* w, const FXPoint& spot)
{
    const kgiCompositionWindow* cw = compositionWindow();
    ASSERT_TRUE(cw && cw->getTextFont());
    const FXPoint caret = onScreen(w, spot.x, spot.y);
    const int inset = kgiCompositionWindow::BORDER + kgiCompositionWindow::PAD;
    EXPECT_EQ(cw->getX() + inset, caret.x);
    EXPECT_EQ(cw->getY() + inset + cw->getTextFont()->getFontAscent(), caret.y);
    EXPECT_GE(cw->getX(), 0);
    EXPECT_LE(cw->getX() + cw->getWidth(), cw->getApp()->getRootWindow()->getWidth());
}

void expectAtCaret(FXWindow* w)
{
    FXPoint spot;
    ASSERT_TRUE(kgiCaretSpot(w, spot));
    expectAtSpot(w, spot);
}

// Every composed character shows: the window is as wide as the whole
// text in its font (and the caret after it).
void expectWhole(const std::u32string& text)
{
    const kgiCompositionWindow* cw = compositionWindow();
    ASSERT_TRUE(cw && cw->getTextFont());
    EXPECT_EQ(cw->getText().text(), text);
    const std::string utf8 = cw->getText().utf8();
    const int width = cw->getTextFont()->getTextWidth(utf8.c_str(), static_cast<FXuint>(utf8.size()));
    EXPECT_GE(cw->getWidth(), width + 2 * (kgiCompositionWindow::BORDER + kgiCompositionWindow::PAD));
}

// The text a composition window shows, drawn by the test into an image of
// the window's size: the field's colours, the program's Japanese face of
// the field's font, the marked segment in the selection colours, the whole
// text underlined one pixel below the base line.
void drawReference(FXImage& image, FXFont* font, const kgiPreeditText& text, FXTextField* field)
{
    FXDCWindow dc(&image);
    dc.setForeground(field->getBackColor());
    dc.fillRectangle(0, 0, image.getWidth(), image.getHeight());
    dc.setFont(font);
    const int inset = kgiCompositionWindow::BORDER + kgiCompositionWindow::PAD;
    const int base = inset + font->getFontAscent();
    for (const kgiPreeditText::Run& run : text.runs()) {
        const std::string before = text.utf8(0, run.begin);
        const std::string part = text.utf8(run.begin, run.end - run.begin);
        const int x = inset + font->getTextWidth(before.c_str(), static_cast<FXuint>(before.size()));
        const int w = font->getTextWidth(part.c_str(), static_cast<FXuint>(part.size()));
        if (run.marked) {
            dc.setForeground(field->getSelBackColor());
            dc.fillRectangle(x, inset, w, font->getFontHeight());
        }
        dc.setForeground(run.marked ? field->getSelTextColor() : field->getTextColor());
        dc.drawText(x, base, part.c_str(), static_cast<FXuint>(part.size()));
        dc.fillRectangle(x, base + 1, w, 1);
    }
}

kgiTestImage::Rgb rgbOf(FXColor c)
{
    return {static_cast<int>(FXREDVAL(c)), static_cast<int>(FXGREENVAL(c)), static_cast<int>(FXBLUEVAL(c))};
}

// The composition window's text area (inside its border and padding, left
// of the caret) against the same text drawn by the test; its pixels also
// differ from an empty window's.
void expectDrawnInTheProgramsFont(FXTextField* field, const std::string& shot)
{
    const kgiCompositionWindow* cw = compositionWindow();
    ASSERT_TRUE(cw && cw->getTextFont());
    const kgiPreeditText shown = cw->getText();
    const kgiTestImage drawn = kgiTestGrab(cw);
    drawn.save(shotName(shot));
    FXFont font(kgiImeTestApp(), kgiJapaneseFontDesc(*field->getFont()));
    font.create();
    EXPECT_EQ(std::string(cw->getTextFont()->getFont().text()), std::string(font.getFont().text()));
    FXImage reference(kgiImeTestApp(), nullptr, IMAGE_KEEP, cw->getWidth(), cw->getHeight());
    reference.create();
    drawReference(reference, &font, shown, field);
    reference.restore();

    const int inset = kgiCompositionWindow::BORDER + kgiCompositionWindow::PAD;
    const std::string all = shown.utf8();
    const int textWidth = font.getTextWidth(all.c_str(), static_cast<FXuint>(all.size()));
    const kgiTestImage::Rgb back = rgbOf(field->getBackColor());
    // The caret, a line the test does not draw, stands at a character's
    // left edge while the text is typed; once a segment is converted there
    // is none, and every column must match.
    const std::string beforeCaret = shown.utf8(0, shown.getCaret());
    const int caretX = shown.hasMarked()
                           ? -1
                           : inset + font.getTextWidth(beforeCaret.c_str(), static_cast<FXuint>(beforeCaret.size()));
    int differing = 0, inked = 0;
    for (int y = inset; y < inset + font.getFontHeight(); ++y)
        for (int x = inset; x < inset + textWidth; ++x) {
            if (x == caretX)
                continue;
            if (drawn.at(x, y) != rgbOf(reference.getPixel(x, y)))
                ++differing;
            if (drawn.at(x, y) != back)
                ++inked;
        }
    EXPECT_EQ(differing, 0) << "see " << shotName(shot) << ".png";
    EXPECT_GT(inked, 30) << "the window shows nothing";
}

// A window with a field, a text widget and a button, all keys of the two
// text widgets recorded.
struct Panel {
    kgiTestWindow win{360, 200, "composition"};
    KeyRecorder keys;
    FXTextField* field;
    FXText* text;
    FXButton* button;

    explicit Panel(int fieldWidth = 0)
    {
        field = new FXTextField(win.shell(), 20, &keys, KeyRecorder::ID_WIDGET,
                                FRAME_SUNKEN | (fieldWidth ? LAYOUT_FIX_WIDTH : LAYOUT_FILL_X), 0, 0, fieldWidth);
        field->setText("ab");
        text = new FXText(win.shell(), &keys, KeyRecorder::ID_WIDGET, LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT, 0, 0,
                          300, 80);
        text->setText("x\ty");
        button = new FXButton(win.shell(), "Button", nullptr, nullptr, 0, BUTTON_NORMAL | LAYOUT_FIX_WIDTH, 0, 0,
                              120);
        win.show();
        // Clear of the screen's top, where the composition window of a
        // large font would be held back.
        win.shell()->move(0, 100);
        win.settle();
    }
    // Focus and caret at the end of the widget's text; the pointer over
    // the widget itself or over the button.
    void focus(FXWindow* w, bool pointerOverWidget)
    {
        kgiApp* app = kgiImeTestApp();
        w->setFocus();
        if (w == field)
            field->setCursorPos(field->getText().length());
        else
            text->setCursorPos(text->getLength());
        hideCaret(w);
        FXWindow* under = pointerOverWidget ? w : button;
        FXint x = 0, y = 0;
        under->translateCoordinatesTo(x, y, win.shell(), under->getWidth() / 2, under->getHeight() / 2);
        win.movePointer(x, y);
        ASSERT_TRUE(win.runUntil([&] { return app->getImeTarget() == w; }, KGI_IME_PASSES));
    }
    // Switches the method on and types the romaji; true once the
    // composition window shows `composed`.
    bool compose(const char* romaji, const std::u32string& composed)
    {
        kgiImeSwitchOn();
        win.settle();
        keys.presses.clear();
        kgiImeType(romaji);
        return win.runUntil([&] { return showing(composed); }, KGI_IME_PASSES);
    }
};

} // namespace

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
        ASSERT_TRUE(panel.win.runUntil([&] { return textOf(w) == c.after; }, KGI_IME_PASSES)) << textOf(w);
        ASSERT_EQ(panel.keys.presses.size(), 1u);
        EXPECT_EQ(panel.keys.presses[0].text, NIHONGO);
        EXPECT_TRUE(panel.win.runUntil(compositionHidden, KGI_IME_PASSES));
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
            Panel panel;
            FXWindow* w = textWidget ? static_cast<FXWindow*>(panel.text) : panel.field;
            const std::string before = textOf(w);
            panel.focus(w, false);
            kgiImeSwitchOn();
            panel.win.settle();
            panel.keys.presses.clear();
            kgiImeType(c.romaji);
            ASSERT_TRUE(panel.win.runUntil([&] { return showing(c.typed); }, KGI_IME_PASSES)) << shownText();
            if (c.convert) {
                kgiTestKey("space");
                ASSERT_TRUE(panel.win.runUntil([&] { return showingReady(c); }, KGI_IME_PASSES)) << shownText();
            }
            const std::string commit = shownText();
            EXPECT_GE(compositionWindow()->getText().length(), 15);
            kgiTestKey("Return");
            ASSERT_TRUE(panel.win.runUntil([&] { return textOf(w) != before; }, KGI_IME_PASSES)) << "nothing came";
            panel.win.settle();
            EXPECT_EQ(textOf(w), before + commit);
            ASSERT_EQ(panel.keys.presses.size(), 1u);
            EXPECT_EQ(panel.keys.presses[0].text, commit);
            EXPECT_TRUE(panel.win.runUntil(compositionHidden, KGI_IME_PASSES));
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
}

TEST(ImeComposition, TypedAndConvertedTextIsDrawnInTheProgramsFont)
{
    KGI_REQUIRE_IME_APP();
    Panel panel;
    panel.focus(panel.field, false);
    ASSERT_TRUE(panel.compose("aruku", U"あるく"));
    expectAtCaret(panel.field);
    expectDrawnInTheProgramsFont(panel.field, "ime_composition_aruku");

    kgiTestKey("space");
    ASSERT_TRUE(panel.win.runUntil([] { return showing(U"歩く"); }, KGI_IME_PASSES))
        << "shows " << (compositionWindow() ? compositionWindow()->getText().utf8() : std::string("nothing"));
    EXPECT_NE(compositionWindow()->getText().runs().front().marked, false) << "the converted segment is marked";
    expectDrawnInTheProgramsFont(panel.field, "ime_composition_converted");

    kgiTestKey("Return");
    EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "ab歩く"; }, KGI_IME_PASSES));
    EXPECT_TRUE(panel.win.runUntil(compositionHidden, KGI_IME_PASSES));
}

TEST(ImeComposition, CompositionWiderThanItsFieldShowsWholeOnTheScreen)
{
    KGI_REQUIRE_IME_APP();
    // The joint value field's width; the window at the screen's left, and
    // at its right edge, where the text would run off it.
    for (bool atRightEdge : {false, true}) {
        SCOPED_TRACE(atRightEdge ? "at the screen's right edge" : "at the left");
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
        EXPECT_TRUE(panel.win.runUntil(compositionHidden, KGI_IME_PASSES));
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
        XFlush(display);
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
        XFlush(display);
    }
    void hide()
    {
        XUnmapWindow(display, window);
        XFlush(display);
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
        panel.win.settle(30);
        expectAtCaret(panel.field);
    }
    // Above the point, over the caret's row.
    ForeignPopup over(listX, bottom - listH, listW, listH);
    ASSERT_TRUE(over.made());
    ASSERT_TRUE(panel.win.runUntil([&] { return !overlaps(cw, listX, bottom - listH, listW, listH); }, KGI_IME_PASSES))
        << "the list covers the composition";
    EXPECT_EQ(cw->getX(), homeX) << "in the caret's column";
    EXPECT_EQ(cw->getY(), bottom) << "just below the list";
    EXPECT_TRUE(showing(U"にほんご"));
    expectWhole(U"にほんご");
    kgiTestGrab(kgiImeTestApp()->getRootWindow()).save(shotName("ime_composition_below_a_list"));

    // The list moves away, then goes: the composition is back at the caret.
    over.move(listX, bottom + 100);
    ASSERT_TRUE(panel.win.runUntil([&] { return cw->getY() == homeY; }, KGI_IME_PASSES));
    over.hide();
    panel.win.settle(30);
    expectAtCaret(panel.field);

    kgiTestKey("Return");
    EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "ab" + NIHONGO; }, KGI_IME_PASSES));
}

TEST(ImeComposition, EscapeDropsTheComposedText)
{
    KGI_REQUIRE_IME_APP();
    Panel panel;
    panel.focus(panel.field, false);
    ASSERT_TRUE(panel.compose("nihongo", U"にほんご"));
    kgiTestKey("Escape");
    EXPECT_TRUE(panel.win.runUntil(compositionHidden, KGI_IME_PASSES));
    panel.win.settle();
    EXPECT_EQ(textOf(panel.field), "ab");
    EXPECT_TRUE(panel.keys.presses.empty());
}

TEST(ImeComposition, BackspaceTakesComposedCharactersFirstThenTheFields)
{
    KGI_REQUIRE_IME_APP();
    Panel panel;
    panel.focus(panel.field, false);
    ASSERT_TRUE(panel.compose("nihongo", U"にほんご"));
    // The window follows the text as it shrinks, at the caret.
    kgiTestKey("BackSpace");
    ASSERT_TRUE(panel.win.runUntil([] { return showing(U"にほん"); }, KGI_IME_PASSES))
        << "shows " << (compositionWindow() ? compositionWindow()->getText().utf8() : std::string("nothing"));
    expectAtCaret(panel.field);
    expectWhole(U"にほん");
    // The last composed character gone: nothing shows, the field is as it was.
    for (int i = 0; i < 3; ++i)
        kgiTestKey("BackSpace");
    EXPECT_TRUE(panel.win.runUntil(compositionHidden, KGI_IME_PASSES));
    panel.win.settle();
    EXPECT_EQ(textOf(panel.field), "ab");
    EXPECT_TRUE(panel.keys.presses.empty());
    // With nothing composed the key is the field's.
    kgiTestKey("BackSpace");
    EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "a"; }, KGI_IME_PASSES)) << textOf(panel.field);
    EXPECT_TRUE(compositionHidden());
}

TEST(ImeComposition, FocusOnAWidgetThatTakesNoTextClosesTheComposition)
{
    KGI_REQUIRE_IME_APP();
    kgiApp* app = kgiImeTestApp();
    // The focus goes to the button beside the field, or to a button in
    // another window (where the field keeps its input context).
    for (bool otherWindow : {false, true}) {
        SCOPED_TRACE(otherWindow ? "another window" : "the same window");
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
        ASSERT_TRUE(panel.win.runUntil([&] { return app->getImeTarget() == nullptr; }, KGI_IME_PASSES));
        EXPECT_TRUE(panel.win.runUntil(compositionHidden, KGI_IME_PASSES)) << "the composed text still shows";
        // Keys now go to the button as they are; nothing reaches the field.
        kgiImeType("ka");
        kgiTestKey("Return");
        panel.win.settle();
        EXPECT_EQ(textOf(panel.field), "ab");
        EXPECT_TRUE(panel.keys.presses.empty());

        // Back in the field the composition starts there again, afresh.
        panel.field->setFocus();
        panel.win.focus();
        EXPECT_TRUE(panel.win.runUntil([&] { return app->getImeTarget() == panel.field; }, KGI_IME_PASSES));
        panel.win.settle();
        EXPECT_TRUE(compositionHidden());
        EXPECT_EQ(textOf(panel.field), "ab");
        EXPECT_TRUE(panel.keys.presses.empty());
    }
}

TEST(ImeComposition, MethodEndedAndStartedAgainComposesWithoutARestart)
{
    KGI_REQUIRE_IME_APP();
    kgiApp* app = kgiImeTestApp();
    Panel panel;
    panel.focus(panel.field, false);
    ASSERT_TRUE(panel.compose("ka", U"か"));
    kgiTestKey("Escape");
    ASSERT_TRUE(panel.win.runUntil(compositionHidden, KGI_IME_PASSES));

    // Ended: the field takes plain keys, and nothing is left to show.
    kgiImeStopServer();
    ASSERT_TRUE(panel.win.runUntil([&] { return !app->hasInputMethod(); }, KGI_IME_PASSES));
    kgiImeType("ab");
    ASSERT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "abab"; }, KGI_IME_PASSES)) << textOf(panel.field);
    EXPECT_TRUE(compositionHidden());
    // The focus moving off and back drops and makes contexts as usual.
    panel.button->setFocus();
    panel.win.settle();
    panel.field->setFocus();
    panel.win.settle();

    // Started again: the field, focused all along, composes again.
    ASSERT_TRUE(kgiImeStartServer());
    ASSERT_TRUE(panel.win.runUntil([&] { return app->hasInputMethod(); }, KGI_IME_PASSES))
        << "the program did not take the method back";
    panel.field->setCursorPos(panel.field->getText().length());
    ASSERT_TRUE(panel.win.runUntil([&] { return app->getImeTarget() == panel.field; }, KGI_IME_PASSES));
    ASSERT_TRUE(panel.compose("nihongo", U"にほんご"));
    expectAtCaret(panel.field);
    kgiTestKey("Return");
    EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "abab" + NIHONGO; }, KGI_IME_PASSES))
        << textOf(panel.field);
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

// --- the robot motion list's name box ---------------------------------------------

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> fileLines(const fs::path& p)
{
    std::vector<std::string> out;
    std::ifstream in(p, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class ImeNameBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_IME_APP();
        app = kgiImeTestApp();
        kgiRobotJointTable::instance();
        kgiAppMakers makers = fakes.makers();
        makers.optionsDialog = &kgiOptionsDialog::make;
        // The real session stores the entry and its list.
        makers.robotSession = [] { return new kgiRobotSession(); };
        app->setMakers(makers);
        app->setMainWindow(&fakes.mainWindow);
        app->setLessonManager(&fakes.lesson);
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        kgiCharacter* robot = kgiWorld::instance()->getCurrentCharacter();
        for (int frame : {0, 10}) {
            kgiWorld::instance()->setCurrentTime(static_cast<float>(frame));
            ASSERT_TRUE(robot->addKey(frame));
        }
        // A factory folder of the test's own, with four entries listed.
        folder = fs::path(kgiTestBaseDir()) / "IMEbase";
        fs::remove_all(folder);
        fs::create_directories(folder / "remocon");
        std::ofstream(folder / "remocon" / "list.txt", std::ios::binary) << "1:walk\n2:\n3:\n4:kick\n";
        app->setModelFolders("IME");
        app->showOptionsDialog(true);
        dialog = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        if (app == nullptr)
            return;
        app->deleteOptionsDialog();
        app->deleteRobotSession();
        app->setLessonManager(nullptr);
        app->setMainWindow(nullptr);
        app->setMakers(kgiAppMakers());
        kgiWorld::instance()->setCurrentTime(0.0f);
        kgiTestRemoveCharacters();
    }

    // Entry i chosen and its name box opened (modal) with the script's
    // steps run inside it; the dialog's answer.
    long rename(int i, std::vector<kgiImeScript::Step> steps, std::string& failure)
    {
        FXList* list = dialog->widgets().remoconList;
        list->setCurrentItem(i);
        list->selectItem(i);
        kgiImeScript script(std::move(steps));
        script.start();
        const long answer = dialog->handle(nullptr, FXSEL(SEL_COMMAND, kgiOptionsDialog::ID_RENAME_ENTRY), nullptr);
        failure = script.failure();
        return answer;
    }

    // The steps up to composed text showing in the box: the box focused (no
    // window manager does it), the pointer off the field, the method
    // switched on, the romaji typed.
    std::vector<kgiImeScript::Step> composeSteps(const char* romaji, const std::u32string& composed)
    {
        return {
            {"the name box", [this] { return app->getModalWindow() != nullptr; },
             [this] {
                 box = app->getModalWindow();
                 kgiTestFocus(box);
             }},
            {"the box's field as the composition's target",
             [this] {
                 FXWindow* t = app->getImeTarget();
                 return t && t->getShell() == box;
             },
             [this] {
                 nameField = static_cast<FXTextField*>(app->getImeTarget());
                 presetText = nameField->getText().text();
                 hideCaret(nameField);
                 kgiTestMovePointer(box, 2, 2);
                 kgiImeSwitchOn();
             }},
            {"the method switched on", nullptr, [romaji] { kgiImeType(romaji); }},
            {"the composed text showing", [composed] { return showing(composed); },
             [this, composed] {
                 // Checked while the box is there.
                 expectAtCaret(nameField);
                 expectWhole(composed);
                 shot = kgiTestGrab(app->getRootWindow());
             }},
        };
    }

    kgiAppStandIns fakes;
    kgiApp* app = nullptr;
    kgiOptionsDialog* dialog = nullptr;
    fs::path folder;
    FXWindow* box = nullptr;
    FXTextField* nameField = nullptr;
    std::string presetText;
    kgiTestImage shot;
};

} // namespace

TEST_F(ImeNameBox, JapaneseNameIsStoredInCodePage932)
{
    std::vector<kgiImeScript::Step> steps = composeSteps("nihongo", U"にほんご");
    steps.push_back({"", nullptr, [] { kgiTestKey("Return"); }});
    std::string committed;
    steps.push_back({"the name committed", [this] { return std::string(nameField->getText().text()) == NIHONGO; },
                     [&] {
                         committed = nameField->getText().text();
                         kgiTestKey("Return");
                     }});
    std::string failure;
    EXPECT_EQ(rename(2, steps, failure), 1);
    ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
    shot.save(shotName("ime_name_box_composition"));
    EXPECT_EQ(committed, NIHONGO);

    // The list shows the name, the list file keeps it in code page 932,
    // and that converts back to the very bytes typed.
    EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(2).text()), "3:" + NIHONGO);
    const std::vector<std::string> listed = fileLines(folder / "remocon" / "list.txt");
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed[2], "3:" + NIHONGO_CP932);
    EXPECT_EQ(platform::cp932ToUtf8(listed[2].substr(2)), NIHONGO);
    EXPECT_EQ(listed[0], "1:walk");
    EXPECT_TRUE(fs::exists(folder / "remocon" / (NIHONGO + ".obc")));
}

TEST_F(ImeNameBox, EscapeLeavesTheBoxAsItWas)
{
    const std::string list = readFile(folder / "remocon" / "list.txt");
    std::vector<kgiImeScript::Step> steps = composeSteps("nihongo", U"にほんご");
    steps.push_back({"", nullptr, [] { kgiTestKey("Escape"); }});
    std::string afterEscape;
    steps.push_back({"the composed text gone", compositionHidden,
                     [&] {
                         afterEscape = nameField->getText().text();
                         // Nothing composed any more: Escape is the box's.
                         kgiTestKey("Escape");
                     }});
    std::string failure;
    rename(3, steps, failure);
    ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
    EXPECT_EQ(presetText, "kick");
    EXPECT_EQ(afterEscape, "kick");
    EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(3).text()), "4:kick");
    EXPECT_EQ(readFile(folder / "remocon" / "list.txt"), list);
}

TEST_F(ImeNameBox, TypedConvertedAndCommittedNameIsStored)
{
    // "aruku", Space, Return, as a user names an entry: the typed text,
    // then the converted one, at the caret in the program's font, whole.
    std::vector<kgiImeScript::Step> steps = composeSteps("aruku", U"あるく");
    steps.push_back({"", nullptr, [this] {
                         expectDrawnInTheProgramsFont(nameField, "ime_name_box_aruku");
                         kgiTestKey("space");
                     }});
    steps.push_back({"the conversion showing", [] { return showing(U"歩く"); },
                     [&] {
                         expectAtCaret(nameField);
                         expectWhole(U"歩く");
                         expectDrawnInTheProgramsFont(nameField, "ime_name_box_converted");
                         kgiTestKey("Return");
                     }});
    steps.push_back({"the name committed", [this] { return std::string(nameField->getText().text()) == "歩く"; },
                     [] { kgiTestKey("Return"); }});
    std::string failure;
    EXPECT_EQ(rename(1, steps, failure), 1);
    ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
    EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(1).text()), "2:歩く");
}

TEST_F(ImeNameBox, TwelveComposedCharactersShowWhole)
{
    const std::u32string twelve = U"あいうえおかきくけこさし";
    std::vector<kgiImeScript::Step> steps = composeSteps("aiueokakikukekosasi", twelve);
    steps.push_back({"", nullptr, [] { kgiTestKey("Return"); }});
    std::string committed;
    steps.push_back({"the name committed", [this] { return nameField->getText().length() > 12; },
                     [&] {
                         committed = nameField->getText().text();
                         kgiTestKey("Escape");
                     }});
    std::string failure;
    rename(2, steps, failure);
    ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
    shot.save(shotName("ime_name_box_twelve"));
    EXPECT_EQ(committed, "あいうえおかきくけこさし");
}

TEST_F(ImeNameBox, LongCommitsAreStoredWhole)
{
    // Entries 2 and 3, empty so far.
    int entry = 1;
    for (const LongCommit& c : LONG_COMMITS) {
        SCOPED_TRACE(c.name);
        std::vector<kgiImeScript::Step> steps = composeSteps(c.romaji, c.typed);
        // Whole, and on the screen: a phrase too long for the room right
        // of the caret shows further left (the box opens at the pointer).
        steps[3].act = [&c] {
            expectWhole(c.typed);
            const kgiCompositionWindow* cw = compositionWindow();
            EXPECT_GE(cw->getX(), 0);
            EXPECT_LE(cw->getX() + cw->getWidth(), cw->getApp()->getRootWindow()->getWidth());
        };
        if (c.convert) {
            steps.push_back({"", nullptr, [] { kgiTestKey("space"); }});
            steps.push_back({"the conversion showing", [&c] { return showingReady(c); }, nullptr});
        }
        std::string commit;
        steps.push_back({"", nullptr, [&] {
                             commit = shownText();
                             kgiTestKey("Return");
                         }});
        steps.push_back({"the name committed",
                         [&] { return !commit.empty() && std::string(nameField->getText().text()) == commit; },
                         [] { kgiTestKey("Return"); }});
        std::string failure;
        EXPECT_EQ(rename(entry, steps, failure), 1);
        ASSERT_TRUE(failure.empty()) << "did not come: " << failure << "; the field holds "
                                     << (nameField ? nameField->getText().text() : "");
        EXPECT_GE(commit.size(), 45u);
        EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(entry).text()),
                  std::to_string(entry + 1) + ":" + commit);
        const std::vector<std::string> listed = fileLines(folder / "remocon" / "list.txt");
        ASSERT_GT(listed.size(), static_cast<size_t>(entry));
        EXPECT_EQ(platform::cp932ToUtf8(listed[static_cast<size_t>(entry)].substr(2)), commit);
        ++entry;
    }
}

namespace {

// The text a box says: its label that is no button.
std::string messageOf(FXWindow* box)
{
    for (FXWindow* w = box->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FXLabel)) && !w->isMemberOf(FXMETACLASS(FXButton)) &&
            !static_cast<FXLabel*>(w)->getText().empty())
            return static_cast<FXLabel*>(w)->getText().text();
        const std::string inner = messageOf(w);
        if (!inner.empty())
            return inner;
    }
    return std::string();
}

} // namespace

TEST_F(ImeNameBox, ALongCommitBesideACharacterOutsideCodePage932IsRefusedAndKept)
{
    const std::string list = readFile(folder / "remocon" / "list.txt");
    // A character the code page lacks (typed before, the method off), then
    // 15 kana committed after it.
    const std::string outside = "\xc4\x89";  // U+0109
    std::vector<kgiImeScript::Step> steps = composeSteps(FIFTEEN_ROMAJI, FIFTEEN_KANA);
    const std::function<void()> focused = steps[1].act;
    steps[1].act = [this, focused, outside] {
        focused();
        nameField->setText(outside.c_str());
        nameField->setCursorPos(nameField->getText().length());
    };
    steps.push_back({"", nullptr, [] { kgiTestKey("Return"); }});
    steps.push_back({"the name committed",
                     [&] { return std::string(nameField->getText().text()) == outside + FIFTEEN_UTF8; },
                     [] { kgiTestKey("Return"); }});
    // OK: the refusal, then the name box again with the text as it was.
    std::string caption, said, again;
    steps.push_back({"the refusal",
                     [this] {
                         FXWindow* modal = app->getModalWindow();
                         return modal && modal->isMemberOf(FXMETACLASS(FXMessageBox)) && modal->shown();
                     },
                     [&] {
                         auto* refusal = static_cast<FXMessageBox*>(app->getModalWindow());
                         caption = refusal->getTitle().text();
                         said = messageOf(refusal);
                         kgiTestFocus(refusal);
                         kgiTestKey("Return");
                     }});
    steps.push_back({"the name box again",
                     [this] {
                         FXWindow* modal = app->getModalWindow();
                         return modal && modal->isMemberOf(FXMETACLASS(FXInputDialog)) && modal->shown();
                     },
                     [&] {
                         auto* box = static_cast<FXInputDialog*>(app->getModalWindow());
                         again = box->getText().text();
                         box->handle(nullptr, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
                     }});
    std::string failure;
    rename(2, steps, failure);
    ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
    EXPECT_EQ(caption, std::string(app->languageText(kgiLangKey::ROBOT_COM_Wr_ViolationCharacter).text()));
    EXPECT_EQ(said, std::string(app->languageText(kgiLangKey::Wr_Name_Code_Page).text()));
    EXPECT_EQ(again, outside + FIFTEEN_UTF8);
    EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(2).text()), "3:");
    EXPECT_EQ(readFile(folder / "remocon" / "list.txt"), list);
}

// --- a file dialog's file name ----------------------------------------------------

namespace {

// The motion save dialog as the program shows it, its file name typed with
// the method: the romaji, Space for a conversion, Return to commit, the
// method switched off, Return to save.
class ImeFileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_IME_APP();
        app = kgiImeTestApp();
        folder = fs::path(kgiTestBaseDir()) / "IMEsave";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    kgiApp* app = nullptr;
    fs::path folder;
};

} // namespace

TEST_F(ImeFileDialog, ALongNameTypedInTheSaveDialogIsTakenWhole)
{
    for (const LongCommit& c : LONG_COMMITS) {
        SCOPED_TRACE(c.name);
        FXWindow* box = nullptr;
        FXTextField* name = nullptr;
        std::string commit, inField;
        std::vector<kgiImeScript::Step> steps = {
            {"the save dialog", [this] { return app->getModalWindow() != nullptr; },
             [&] {
                 box = app->getModalWindow();
                 kgiTestFocus(box);
             }},
            {"its file name as the composition's target",
             [&] {
                 FXWindow* t = app->getImeTarget();
                 return t && t->getShell() == box && t->isMemberOf(FXMETACLASS(FXTextField));
             },
             [&] {
                 name = static_cast<FXTextField*>(app->getImeTarget());
                 kgiTestMovePointer(box, 2, 2);
                 kgiImeSwitchOn();
             }},
            {"", nullptr, [&c] { kgiImeType(c.romaji); }},
            {"the typed text showing", [&c] { return showing(c.typed); },
             [&c] {
                 if (c.convert)
                     kgiTestKey("space");
             }},
            {"the text to commit showing", [&c] { return showingReady(c); },
             [&] {
                 commit = shownText();
                 kgiTestKey("Return");
             }},
            {"the name committed", [&] { return !commit.empty() && std::string(name->getText().text()) == commit; },
             [&] {
                 inField = name->getText().text();
                 kgiImeSwitchOn();
                 kgiTestKey("Return");
             }},
        };
        kgiImeScript script(std::move(steps));
        script.start();
        kgiFileDialogRequest request;
        request.save = true;
        request.title = "Save Zodarovu motion...";
        request.filter = "Zodarovu Motion (*.mdm)";
        request.extension = "mdm";
        request.folder = folder.string();
        std::string path;
        const bool chosen = kgiFileDialogs::run(request, path);
        ASSERT_TRUE(script.failure().empty()) << "did not come: " << script.failure() << "; the field holds "
                                              << (name ? name->getText().text() : "");
        EXPECT_TRUE(chosen);
        EXPECT_GE(commit.size(), 45u);
        EXPECT_EQ(inField, commit);
        EXPECT_EQ(path, (folder / (commit + ".mdm")).string());
    }
}

// --- the focus, with and without a window manager ---------------------------------

namespace {

FXWindow* childOfKind(FXWindow* parent, const FXMetaClass* kind)
{
    for (FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(kind))
            return w;
        if (FXWindow* c = childOfKind(w, kind))
            return c;
    }
    return nullptr;
}

// A click of button 1 into the middle of a widget, as a user makes it.
void clickInto(const FXWindow* widget)
{
    kgiTestMovePointer(widget, widget->getWidth() / 2, widget->getHeight() / 2);
    kgiTestPressButton(1);
    kgiTestReleaseButton(1);
}

// Clicks and keys only: the window manager, or without one the program's
// focus keeper, gives the focus. The composition window shows at the
// caret and never takes the focus, which stays with the window typed in.
class ImeFocus : public ImeNameBox, public ::testing::WithParamInterface<kgiTestWm> {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_IME_APP();
        KGI_REQUIRE_WINDOW_MANAGER(GetParam());
        ImeNameBox::SetUp();
        // A window manager maps the window when it has framed and placed
        // it: a click before that lands wherever the window is not yet.
        ASSERT_TRUE(kgiTestRunUntil([this] { return !kgiTestGrab(dialog).empty(); }, KGI_IME_PASSES));
    }

    // While the composition shows: at the caret of `field`, the X focus on
    // `shell`'s window (not the composition window's).
    void expectComposingIn(FXTextField* field, const FXWindow* shell)
    {
        expectAtCaret(field);
        const unsigned long focus = kgiTestFocusWindow();
        EXPECT_NE(focus, static_cast<unsigned long>(compositionWindow()->id())) << "the composition has the focus";
        EXPECT_EQ(focus, static_cast<unsigned long>(shell->id()));
    }
};

} // namespace

TEST_P(ImeFocus, NameTypedInTheBoxAfterAClickIsStored)
{
    FXTextField* field = nullptr;
    const std::vector<kgiImeScript::Step> steps = {
        {"the name box",
         [this] {
             const FXWindow* modal = app->getModalWindow();
             return modal != nullptr && modal->shown() && !kgiTestGrab(modal).empty();
         },
         [&] {
             box = app->getModalWindow();
             field = static_cast<FXTextField*>(childOfKind(box, FXMETACLASS(FXTextField)));
             field->setText("");
             clickInto(field);
         }},
        {"the field as the composition's target", [&] { return field && app->getImeTarget() == field; },
         [] { kgiImeSwitchOn(); }},
        {"", nullptr, [] { kgiImeType("aruku"); }},
        {"the typed text at the caret", [] { return showing(U"あるく"); },
         [&] {
             expectComposingIn(field, box);
             kgiTestKey("space");
         }},
        {"the conversion at the caret", [] { return showing(U"歩く"); },
         [&] {
             expectComposingIn(field, box);
             kgiTestKey("Return");
         }},
        {"the name committed", [&] { return std::string(field->getText().text()) == "歩く"; },
         [&] {
             EXPECT_TRUE(compositionHidden());
             EXPECT_EQ(kgiTestFocusWindow(), static_cast<unsigned long>(box->id()));
             kgiTestKey("Return");
         }},
    };
    std::string failure;
    EXPECT_EQ(rename(1, steps, failure), 1);
    ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
    EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(1).text()), "2:歩く");
}

TEST_P(ImeFocus, TheJointValueFieldComposesAtItsCaretAfterAClick)
{
    // The joint page, as a user opens it.
    clickInto(dialog->widgets().jointTab);
    FXTextField* field = dialog->widgets().valueFields[0];
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(kgiTestRunUntil([&] { return !kgiTestGrab(field).empty() && !field->getText().empty(); },
                                KGI_IME_PASSES));
    const std::string value = field->getText().text();
    clickInto(field);
    ASSERT_TRUE(kgiTestRunUntil([&] { return app->getImeTarget() == field; }, KGI_IME_PASSES));
    field->setCursorPos(field->getText().length());
    kgiImeSwitchOn();
    kgiTestRunUntil([] { return false; }, 10);
    kgiImeType("aruku");
    ASSERT_TRUE(kgiTestRunUntil([] { return showing(U"あるく"); }, KGI_IME_PASSES));
    expectComposingIn(field, dialog);
    expectWhole(U"あるく");
    kgiTestKey("space");
    ASSERT_TRUE(kgiTestRunUntil([] { return showing(U"歩く"); }, KGI_IME_PASSES));
    expectComposingIn(field, dialog);
    // A servo value takes no Japanese: the committed text is refused and
    // the value stays.
    kgiTestKey("Return");
    ASSERT_TRUE(kgiTestRunUntil(compositionHidden, KGI_IME_PASSES));
    kgiTestRunUntil([] { return false; }, 10);
    EXPECT_EQ(std::string(field->getText().text()), value);
    EXPECT_EQ(kgiTestFocusWindow(), static_cast<unsigned long>(dialog->id()));
    kgiImeSwitchOn();
}

KGI_BOTH_WAYS(ImeFocus);

// --- without an input method ------------------------------------------------------

namespace {

// The program in Japanese without an input method running: it starts, says
// nothing about one, and a field takes plain keys.
void typeWithoutInputMethod(const char* modifiers)
{
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        unsetenv(v);
    setenv("LOCPATH", KGI_IME_LOCALE_DIR, 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    if (modifiers)
        setenv("XMODIFIERS", modifiers, 1);
    else
        unsetenv("XMODIFIERS");
    const std::string errors = (fs::current_path() / ("stderr_" + std::to_string(getpid()))).string();
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    CHILD_CHECK(fd >= 0);
    const int saved = dup(2);
    dup2(fd, 2);
    close(fd);

    kgiApp* app = kgiTestApp();
    platform::keepOnlyCharacterLocale();
    {
        kgiTestWindow win(300, 80);
        auto* field = new FXTextField(win.shell(), 20, nullptr, 0, FRAME_SUNKEN | LAYOUT_FILL_X);
        win.show();
        field->setFocus();
        win.settle();
        kgiImeType("abc");
        kgiTestKey("space");
        kgiImeType("de");
        win.runUntil([&] { return field->getText().length() >= 6; }, KGI_IME_PASSES);
        dup2(saved, 2);
        CHILD_CHECK(app != nullptr);
        CHILD_CHECK(std::string(field->getText().text()) == "abc de");
        CHILD_CHECK(app->getImeTarget() == nullptr || app->getImeTarget() == field);
    }
    std::string said = readFile(errors);
    fs::remove(errors);
    std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return std::tolower(c); });
    if (said.find("input method") != std::string::npos || said.find("locale") != std::string::npos)
        std::fprintf(stderr, "said: %s\n", said.c_str());
    CHILD_CHECK(said.find("input method") == std::string::npos);
    CHILD_CHECK(said.find("locale") == std::string::npos);
}

} // namespace

namespace {

// The program in Japanese started before the input method (as at a login
// that starts the method after it): once the method announces itself, a
// focused field composes at its caret, without a restart.
void composeOnceTheMethodStarts()
{
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        unsetenv(v);
    setenv("LOCPATH", KGI_IME_LOCALE_DIR, 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    setenv("XMODIFIERS", "@im=uim", 1);
    // The server goes whatever the outcome: this process ends by _Exit.
    auto check = [](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "check failed: %s\n", what);
            kgiImeRemoveServer();
            std::_Exit(1);
        }
    };
    kgiApp* app = kgiTestApp();
    platform::keepOnlyCharacterLocale();
    check(app != nullptr, "the application");
    check(!app->hasInputMethod(), "no input method before it starts");
    {
        kgiTestWindow win(300, 80);
        auto* field = new FXTextField(win.shell(), 20, nullptr, 0, FRAME_SUNKEN | LAYOUT_FILL_X);
        win.show();
        field->setFocus();
        win.settle();

        check(kgiImeStartServer(), "the method started");
        check(win.runUntil([&] { return app->hasInputMethod(); }, KGI_IME_PASSES), "the method taken");
        check(win.runUntil([&] { return app->getImeTarget() == field; }, KGI_IME_PASSES), "the field as target");
        kgiImeSwitchOn();
        win.settle();
        kgiImeType("aruku");
        check(win.runUntil(
                  [&] {
                      const kgiCompositionWindow* cw = app->getImeWindow();
                      return cw && cw->shown() && cw->getText().text() == U"あるく";
                  },
                  KGI_IME_PASSES),
              "the composition showing");
        kgiTestKey("Return");
        check(win.runUntil([&] { return std::string(field->getText().text()) == "あるく"; }, KGI_IME_PASSES),
              "the text committed");
    }
    // Only after the field has gone with its input context: a context
    // destroyed after its server waits for the server's answer.
    kgiImeRemoveServer();
}

} // namespace

namespace {

// The program ends while text is being composed in a field: the method's
// calls for the field's context (its last draw, its done) reach nothing
// that has gone, and the end waits for nothing.
void endWhileComposing()
{
    kgiApp* app = kgiImeTestApp();
    CHILD_CHECK(app != nullptr);
    // Left to the application, which deletes its windows as it ends.
    auto* panel = new Panel;
    panel->focus(panel->field, false);
    const bool composing = panel->compose("nihongo", U"にほんご");
    if (composing)
        delete app;
    kgiImeRemoveServer();
    CHILD_CHECK(composing);
}

} // namespace

TEST(ImeEnd, TheProgramEndsWhileTextIsComposed)
{
    KGI_REQUIRE_IME_APP();
    EXPECT_IN_CHILD(endWhileComposing);
}

TEST(ImeLateStart, AMethodStartedAfterTheProgramComposesWithoutARestart)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    EXPECT_IN_CHILD(composeOnceTheMethodStarts);
}

TEST(ImeAbsent, FieldsTakePlainKeysAndNothingIsSaid)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    // No XMODIFIERS at all, and one naming a method that does not run.
    EXPECT_IN_CHILD([] { typeWithoutInputMethod(nullptr); });
    EXPECT_IN_CHILD([] { typeWithoutInputMethod("@im=uim"); });
}
