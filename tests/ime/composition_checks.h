#pragma once
// What the composition tests type and look at: the texts (short, long and
// a whole phrase), the program's composition window (what it shows, where,
// whether whole, drawn in which font), the key presses a widget hands on,
// and a panel of text widgets to type into. On the rig of ime_rig.h.
#include "kgiApp.h"
#include "kgiCompositionWindow.h"

#include "ime/ime_rig.h"
#include "platform/methodwait.h"

#include <fx.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kgiImeChecks {

// "にほんご" as the toolkit holds it and as the list file keeps it.
inline const std::string NIHONGO = "\xe3\x81\xab\xe3\x81\xbb\xe3\x82\x93\xe3\x81\x94";
inline const std::string NIHONGO_CP932 = "\x82\xc9\x82\xd9\x82\xf1\x82\xb2";

// Commits longer than the toolkit's own lookup held (40 bytes, 13 Japanese
// characters): 15 kana (45 bytes), and a whole phrase typed before it is
// converted, which converts to about 60 characters (180 bytes and more).
inline const char* const FIFTEEN_ROMAJI = "aiueokakikukekosasisuseso";
inline const std::u32string FIFTEEN_KANA = U"あいうえおかきくけこさしすせそ";
inline const std::string FIFTEEN_UTF8 = "あいうえおかきくけこさしすせそ";
inline const char* const PHRASE_ROMAJI = "kyouhatenkigayoinodekouenniittesanposhitekaraokashiwokattekaerimasu"
                                  "ashitamoharetarakawanohotoriwoarukitaitoomoimasuyoroshikune";
inline const std::u32string PHRASE_KANA = U"きょうはてんきがよいのでこうえんいいってさんぽしてからおかしをかってかえります"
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
inline const LongCommit LONG_COMMITS[] = {
    {"15 kana", FIFTEEN_ROMAJI, FIFTEEN_KANA, false},
    {"a phrase converted", PHRASE_ROMAJI, PHRASE_KANA, true},
};

// The key presses a widget passes to its target before it acts on them.
class KeyRecorder : public FX::FXObject {
    FXDECLARE(KeyRecorder)
public:
    enum { ID_WIDGET = 1 };
    struct Press {
        FX::FXint code;
        std::string text;
    };
    std::vector<Press> presses;
    long onKeyPress(FX::FXObject*, FX::FXSelector, void* ptr);
};


std::string textOf(FX::FXWindow* w);
// The caret hidden (drawn in the background colour), so that only the
// composed text changes what the widget shows.
void hideCaret(FX::FXWindow* w);
const kgiCompositionWindow* compositionWindow();
// A picture's name, told apart for the run on the server with only its
// built-in fonts, so that the two runs' pictures can be looked at side by
// side.
std::string shotName(const std::string& name);
// Whether the composition window shows that text now.
bool showing(const std::u32string& text);
bool compositionHidden();
// Whether the composition shows the long commit ready: its typed text, or
// for a conversion a converted text (a marked segment, other characters).
bool showingReady(const LongCommit& c);
// The long commit as it will arrive: what the composition shows.
std::string shownText();
// Where a window is on the screen.
FX::FXPoint onScreen(const FX::FXWindow* w, int x = 0, int y = 0);
// The composed text stands where the widget's caret is: its first
// character where the next typed one would go, its base line on the caret
// row's; and the whole window is on the screen.
void expectAtSpot(FX::FXWindow* w, const FX::FXPoint& spot);
void expectAtCaret(FX::FXWindow* w);
// Every composed character shows: the window is as wide as the whole
// text in its font (and the caret after it).
void expectWhole(const std::u32string& text);
// The composition window's text area (inside its border and padding, left
// of the caret) against the same text drawn by the test in the program's
// Japanese face of the field's font; its pixels also differ from an empty
// window's. The picture is saved as `shot`.
void expectDrawnInTheProgramsFont(FX::FXTextField* field, const std::string& shot);

// The first place in the input method's trace (kgiImeTrace, from line
// `from` on) where the program sent the method a request while a key the
// method had handed over and waits to hear about (a key handed back, a
// commit) had not been answered yet; empty when there is none. Answers to
// the method's own calls are no requests, and nor is a key typed meanwhile
// (it crosses the method's message on its way). Valid where the test types
// one key at a time: then the method's messages never cross the program's.
std::string askedBeforeAnswering(const std::vector<std::string>& trace, size_t from);

// The first place in the input method's trace (from line `from` on) where
// the program sent the method a key while a commit the method had handed
// over was not answered yet; empty when there is none. What the program
// does with that key may then come back ahead of the commit.
std::string typedBeforeACommitWasAnswered(const std::vector<std::string>& trace, size_t from);

std::string readFile(const std::filesystem::path& p);
std::vector<std::string> fileLines(const std::filesystem::path& p);

// A window with a field, a text widget and a button, all keys of the two
// text widgets recorded.
struct Panel {
    kgiTestWindow win{360, 200, "composition"};
    KeyRecorder keys;
    FX::FXTextField* field;
    FX::FXText* text;
    FX::FXButton* button;

    explicit Panel(int fieldWidth = 0)
    {
        using namespace FX;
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
    void focus(FX::FXWindow* w, bool pointerOverWidget)
    {
        kgiApp* app = kgiTestApp();
        w->setFocus();
        if (w == field)
            field->setCursorPos(field->getText().length());
        else
            text->setCursorPos(text->getLength());
        hideCaret(w);
        FX::FXWindow* under = pointerOverWidget ? w : button;
        FX::FXint x = 0, y = 0;
        under->translateCoordinatesTo(x, y, win.shell(), under->getWidth() / 2, under->getHeight() / 2);
        win.movePointer(x, y);
        ASSERT_TRUE(win.runUntil([&] { return app->getImeTarget() == w; }));
    }
    // Switches the method on and types the romaji; true once the
    // composition window shows `composed`. False at once when the program
    // lets the method go meanwhile: the text will not come.
    bool compose(const char* romaji, const std::u32string& composed)
    {
        const unsigned long letGo = platform::silentMethodsLetGo();
        kgiImeSwitchOn();
        win.settle();
        keys.presses.clear();
        kgiImeType(romaji);
        return win.runUntil([&] { return showing(composed) || platform::silentMethodsLetGo() != letGo; }) &&
               showing(composed);
    }
};

} // namespace kgiImeChecks
