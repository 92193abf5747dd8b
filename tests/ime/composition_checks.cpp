/*
 * Helpers shared by the input-method composition tests: a recorder that logs key presses, readers
 * of widget text and of the composition window's state, and checks run on the window after a test
 * has driven a composition. The trace scanners read a list of protocol message lines from a given
 * index on and return an empty string when nothing is wrong, or a sentence naming the offending
 * line otherwise. The placement and drawing checks take the window from the test application each
 * time, so they must run while a composition is showing. The pixel check draws its own reference
 * image and compares it column by column with a grab of the real window.
 */
#include "ime/composition_checks.h"

#include "kgiApp.h"
#include "kgiTextCaret.h"
#include "kgiWidgetFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace FX;

namespace kgiImeChecks {

// Stores each press's key code and text in order, and returns 0 so FOX treats the press as
// unhandled and it goes on to other handlers.
long KeyRecorder::onKeyPress(FXObject*, FXSelector, void* ptr)
{
    const auto* ev = static_cast<const FXEvent*>(ptr);
    presses.push_back({ev->code, ev->text.text()});
    return 0;
}

FXDEFMAP(KeyRecorder) KeyRecorderMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, KeyRecorder::ID_WIDGET, KeyRecorder::onKeyPress),
};
FXIMPLEMENT(KeyRecorder, FXObject, KeyRecorderMap, ARRAYNUMBER(KeyRecorderMap))

std::string textOf(FXWindow* w)
{
    // Any widget that is not exactly an FXTextField is read as an FXText.
    if (w->isMemberOf(FXMETACLASS(FXTextField)))
        return static_cast<FXTextField*>(w)->getText().text();
    return static_cast<FXText*>(w)->getText().text();
}

void hideCaret(FXWindow* w)
{
    // The caret is hidden by drawing it in the widget's back colour, so grabs see no caret line.
    if (w->isMemberOf(FXMETACLASS(FXTextField)))
        static_cast<FXTextField*>(w)->setCursorColor(w->getBackColor());
    else
        static_cast<FXText*>(w)->setCursorColor(w->getBackColor());
}

const kgiCompositionWindow* compositionWindow() { return kgiTestApp()->getImeWindow(); }

std::string shotName(const std::string& name)
{
    // The suffix is added only when the variable equals "built-ins" exactly, which keeps shots of
    // the two font setups apart.
    const char* fonts = std::getenv("KGI_TEST_X_FONTS");
    return fonts && std::string(fonts) == "built-ins" ? name + "_builtins" : name;
}

bool showing(const std::u32string& text)
{
    const kgiCompositionWindow* cw = compositionWindow();
    // No composition window counts as not showing.
    return cw && cw->shown() && cw->getText().text() == text;
}

bool compositionHidden()
{
    const kgiCompositionWindow* cw = compositionWindow();
    return cw == nullptr || !cw->shown();
}

bool showingReady(const LongCommit& c)
{
    const kgiCompositionWindow* cw = compositionWindow();
    if (cw == nullptr || !cw->shown())
        return false;
    // Before conversion the window must show exactly what was typed; after it, a marked segment
    // and text that differs from the typed text.
    if (!c.convert)
        return cw->getText().text() == c.typed;
    return cw->getText().hasMarked() && cw->getText().text() != c.typed;
}

// A message the program hands over opens a wait that only a sync reply closes; any other incoming
// line during the wait, except those in NO_REQUEST, is reported.
std::string askedBeforeAnswering(const std::vector<std::string>& trace, size_t from)
{
    // What the method waits to hear about, and what the program may send
    // meanwhile.
    static const char* const HANDED_OVER[] = {"->: XIM_FORWARD_EVENT.", "(->): XIM_FORWARD_EVENT.",
                                              "(->): XIM_COMMIT."};
    static const char* const NO_REQUEST[] = {"<-: XIM_FORWARD_EVENT.", "<-: XIM_PREEDIT_START_REPLY.",
                                             "<-: XIM_PREEDIT_CARET_REPLY."};
    auto among = [](const std::string& line, const auto& set) {
        for (const char* s : set)
            if (line == s)
                return true;
        return false;
    };
    size_t waiting = 0;  // the line of the message waiting for its answer; 0: none
    for (size_t i = from; i < trace.size(); ++i) {
        const std::string& line = trace[i];
        if (among(line, HANDED_OVER)) {
            // A later handover replaces an earlier wait, so only the latest open one is named.
            waiting = i + 1;
        } else if (waiting && line == "<-: XIM_SYNC_REPLY.") {
            waiting = 0;
        } else if (waiting && line.rfind("<-: ", 0) == 0 && !among(line, NO_REQUEST)) {
            return "line " + std::to_string(i + 1) + " \"" + line + "\" while line " + std::to_string(waiting) +
                   " \"" + trace[waiting - 1] + "\" waited for its answer";
        }
    }
    return std::string();
}

// The same scan narrowed to commits, where only an incoming key breaks the wait.
std::string typedBeforeACommitWasAnswered(const std::vector<std::string>& trace, size_t from)
{
    size_t commit = 0;  // the line of the commit waiting for its answer; 0: none
    for (size_t i = from; i < trace.size(); ++i) {
        const std::string& line = trace[i];
        if (line == "(->): XIM_COMMIT." || line == "->: XIM_COMMIT.") {
            commit = i + 1;
        } else if (commit && line == "<-: XIM_SYNC_REPLY.") {
            commit = 0;
        } else if (commit && line == "<-: XIM_FORWARD_EVENT.") {
            return "line " + std::to_string(i + 1) + " (a key) while the commit of line " + std::to_string(commit) +
                   " waited for its answer";
        }
    }
    return std::string();
}

std::string shownText() { return compositionWindow() ? compositionWindow()->getText().utf8() : std::string(); }

FXPoint onScreen(const FXWindow* w, int x, int y)
{
    FXint rx = 0, ry = 0;
    // Widget coordinates become root-window ones, then are narrowed to FXshort for FXPoint.
    w->translateCoordinatesTo(rx, ry, w->getApp()->getRootWindow(), x, y);
    return FXPoint(static_cast<FXshort>(rx), static_cast<FXshort>(ry));
}

void expectAtSpot(FXWindow* w, const FXPoint& spot)
{
    const kgiCompositionWindow* cw = compositionWindow();
    ASSERT_TRUE(cw && cw->getTextFont());
    const FXPoint caret = onScreen(w, spot.x, spot.y);
    // The text starts BORDER plus PAD inside the window, and the caret spot is on the base line,
    // so the expected y adds the font's ascent.
    const int inset = kgiCompositionWindow::BORDER + kgiCompositionWindow::PAD;
    EXPECT_EQ(cw->getX() + inset, caret.x);
    EXPECT_EQ(cw->getY() + inset + cw->getTextFont()->getFontAscent(), caret.y);
    // The window must also lie inside the root window's width.
    EXPECT_GE(cw->getX(), 0);
    EXPECT_LE(cw->getX() + cw->getWidth(), cw->getApp()->getRootWindow()->getWidth());
}

void expectAtCaret(FXWindow* w)
{
    FXPoint spot;
    ASSERT_TRUE(kgiCaretSpot(w, spot));
    expectAtSpot(w, spot);
}

void expectWhole(const std::u32string& text)
{
    const kgiCompositionWindow* cw = compositionWindow();
    ASSERT_TRUE(cw && cw->getTextFont());
    EXPECT_EQ(cw->getText().text(), text);
    const std::string utf8 = cw->getText().utf8();
    const int width = cw->getTextFont()->getTextWidth(utf8.c_str(), static_cast<FXuint>(utf8.size()));
    // The window must be at least as wide as the text plus the inset on both sides.
    EXPECT_GE(cw->getWidth(), width + 2 * (kgiCompositionWindow::BORDER + kgiCompositionWindow::PAD));
}

namespace {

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
        // Each run starts at the width of all text before it, so runs line up as if the text were
        // drawn in one piece.
        const int x = inset + font->getTextWidth(before.c_str(), static_cast<FXuint>(before.size()));
        const int w = font->getTextWidth(part.c_str(), static_cast<FXuint>(part.size()));
        if (run.marked) {
            dc.setForeground(field->getSelBackColor());
            dc.fillRectangle(x, inset, w, font->getFontHeight());
        }
        dc.setForeground(run.marked ? field->getSelTextColor() : field->getTextColor());
        dc.drawText(x, base, part.c_str(), static_cast<FXuint>(part.size()));
        // Every run, marked or not, is underlined one pixel below the base line.
        dc.fillRectangle(x, base + 1, w, 1);
    }
}

kgiTestImage::Rgb rgbOf(FXColor c)
{
    return {static_cast<int>(FXREDVAL(c)), static_cast<int>(FXGREENVAL(c)), static_cast<int>(FXBLUEVAL(c))};
}

} // namespace

void expectDrawnInTheProgramsFont(FXTextField* field, const std::string& shot)
{
    const kgiCompositionWindow* cw = compositionWindow();
    ASSERT_TRUE(cw && cw->getTextFont());
    const kgiPreeditText shown = cw->getText();
    const kgiTestImage drawn = kgiTestGrab(cw);
    drawn.save(shotName(shot));
    FXFont font(kgiTestApp(), kgiJapaneseFontDesc(*field->getFont()));
    font.create();
    // The window's font must carry the same name as the Japanese face derived from the field's
    // font.
    EXPECT_EQ(std::string(cw->getTextFont()->getFont().text()), std::string(font.getFont().text()));
    FXImage reference(kgiTestApp(), nullptr, IMAGE_KEEP, cw->getWidth(), cw->getHeight());
    reference.create();
    drawReference(reference, &font, shown, field);
    // Reads the drawn pixels back from the server so getPixel sees them; IMAGE_KEEP keeps the
    // client-side copy.
    reference.restore();

    const int inset = kgiCompositionWindow::BORDER + kgiCompositionWindow::PAD;
    const std::string all = shown.utf8();
    const int textWidth = font.getTextWidth(all.c_str(), static_cast<FXuint>(all.size()));
    const kgiTestImage::Rgb back = rgbOf(field->getBackColor());
    // The caret, a line the test does not draw, stands at a character's
    // left edge while the text is typed; once a segment is converted there
    // is none, and every column must match.
    const std::string beforeCaret = shown.utf8(0, shown.getCaret());
    // While a segment is marked there is no caret, so -1 matches no column.
    const int caretX = shown.hasMarked()
                           ? -1
                           : inset + font.getTextWidth(beforeCaret.c_str(), static_cast<FXuint>(beforeCaret.size()));
    int differing = 0, inked = 0;
    // Only the text's box is compared: font height by text width, starting at the inset.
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
    // Requiring over 30 inked pixels stops a blank window from passing against a blank reference.
    EXPECT_GT(inked, 30) << "the window shows nothing";
}

std::string readFile(const std::filesystem::path& p)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> fileLines(const std::filesystem::path& p)
{
    std::vector<std::string> out;
    std::ifstream in(p, std::ios::binary);
    // Binary mode keeps any '\r' at the end of each line, since getline splits on '\n' only.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}


} // namespace kgiImeChecks
