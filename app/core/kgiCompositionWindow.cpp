#include "kgiCompositionWindow.h"

#include "kgiWidgetFonts.h"

FXDEFMAP(kgiCompositionWindow) kgiCompositionWindowMap[] = {
    FXMAPFUNC(FX::SEL_PAINT, 0, kgiCompositionWindow::onPaint),
};

FXIMPLEMENT(kgiCompositionWindow, FX::FXShell, kgiCompositionWindowMap, ARRAYNUMBER(kgiCompositionWindowMap))

namespace {

// The widget's colours where it has its own (text widgets do).
void widgetColours(FX::FXWindow* widget, FX::FXColor& fore, FX::FXColor& markBack, FX::FXColor& markFore)
{
    FX::FXApp* app = widget->getApp();
    fore = app->getForeColor();
    markBack = app->getSelbackColor();
    markFore = app->getSelforeColor();
    if (widget->isMemberOf(FXMETACLASS(FX::FXTextField))) {
        auto* field = static_cast<FX::FXTextField*>(widget);
        fore = field->getTextColor();
        markBack = field->getSelBackColor();
        markFore = field->getSelTextColor();
    } else if (widget->isMemberOf(FXMETACLASS(FX::FXText))) {
        auto* area = static_cast<FX::FXText*>(widget);
        fore = area->getTextColor();
        markBack = area->getSelBackColor();
        markFore = area->getSelTextColor();
    }
}

FX::FXFont* widgetFont(FX::FXWindow* widget)
{
    if (widget->isMemberOf(FXMETACLASS(FX::FXTextField)))
        return static_cast<FX::FXTextField*>(widget)->getFont();
    if (widget->isMemberOf(FXMETACLASS(FX::FXText)))
        return static_cast<FX::FXText*>(widget)->getFont();
    return widget->getApp()->getNormalFont();
}

} // namespace

kgiCompositionWindow::kgiCompositionWindow(FX::FXApp* app) : FX::FXShell(app, 0, 0, 0, 1, 1)
{
    // Nothing in it takes clicks or keys: it only shows.
    flags &= ~FLAG_ENABLED;
}

kgiCompositionWindow::~kgiCompositionWindow() = default;

void kgiCompositionWindow::create()
{
    FX::FXShell::create();
    if (font)
        font->create();
}

void kgiCompositionWindow::destroy()
{
    if (font)
        font->destroy();
    FX::FXShell::destroy();
}

void kgiCompositionWindow::useFontOf(FX::FXWindow* widget)
{
    FX::FXFont* own = widgetFont(widget);
    if (own == nullptr)
        return;
    const FX::FXString name = own->getFont();
    if (font && name == fontName)
        return;
    font.reset(new FX::FXFont(getApp(), kgiJapaneseFontDesc(*own)));
    if (id())
        font->create();
    fontName = name;
}

int kgiCompositionWindow::textWidth(int from, int to) const
{
    if (!font || to <= from)
        return 0;
    const std::string part = text.utf8(from, to - from);
    return font->getTextWidth(part.c_str(), static_cast<FX::FXuint>(part.size()));
}

FX::FXint kgiCompositionWindow::getDefaultWidth()
{
    // One pixel more for the caret after the last character.
    return 2 * (BORDER + PAD) + textWidth(0, text.length()) + 1;
}

FX::FXint kgiCompositionWindow::getDefaultHeight()
{
    // The underline goes one pixel below the base line, inside the descent.
    return 2 * (BORDER + PAD) + (font ? font->getFontHeight() : 0);
}

void kgiCompositionWindow::showText(FX::FXWindow* widget, FX::FXPoint spot, const kgiPreeditText& preedit)
{
    if (widget == nullptr || preedit.empty()) {
        conceal();
        return;
    }
    if (!id())
        create();
    useFontOf(widget);
    if (!font)
        return;
    const bool changed = preedit.text() != text.text() || preedit.getCaret() != text.getCaret() ||
                         preedit.runs().size() != text.runs().size();
    text = preedit;
    back = widget->getBackColor();
    widgetColours(widget, fore, markBack, markFore);

    FX::FXWindow* root = getApp()->getRootWindow();
    FX::FXint x = 0, y = 0;
    widget->translateCoordinatesTo(x, y, root, spot.x, spot.y);
    const int w = getDefaultWidth();
    const int h = getDefaultHeight();
    // The text's base line on the caret's, its first character where the
    // next typed one would stand; moved in only as far as the screen ends.
    x -= BORDER + PAD;
    y -= BORDER + PAD + font->getFontAscent();
    if (x + w > root->getWidth())
        x = root->getWidth() - w;
    if (y + h > root->getHeight())
        y = root->getHeight() - h;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // Called after every event: only a change reaches the server, or the
    // window's own events would call for it again without end.
    const bool moved = x != getX() || y != getY() || w != getWidth() || h != getHeight();
    if (moved)
        position(x, y, w, h);
    if (!shown()) {
        show();
        raise();
    } else if (moved) {
        raise();
    }
    if (changed || moved)
        update();
}

void kgiCompositionWindow::conceal()
{
    text.clear();
    if (id() && shown())
        hide();
}

long kgiCompositionWindow::onPaint(FX::FXObject*, FX::FXSelector, void* ptr)
{
    FX::FXDCWindow dc(this, static_cast<FX::FXEvent*>(ptr));
    dc.setForeground(fore);
    dc.fillRectangle(0, 0, width, height);
    dc.setForeground(back);
    dc.fillRectangle(BORDER, BORDER, width - 2 * BORDER, height - 2 * BORDER);
    if (!font)
        return 1;
    dc.setFont(font.get());
    const int left = BORDER + PAD;
    const int top = BORDER + PAD;
    const int baseLine = top + font->getFontAscent();
    const int lineHeight = font->getFontHeight();
    for (const kgiPreeditText::Run& run : text.runs()) {
        const int x = left + textWidth(0, run.begin);
        const int w = textWidth(run.begin, run.end);
        if (run.marked) {
            dc.setForeground(markBack);
            dc.fillRectangle(x, top, w, lineHeight);
        }
        const std::string part = text.utf8(run.begin, run.end - run.begin);
        dc.setForeground(run.marked ? markFore : fore);
        dc.drawText(x, baseLine, part.c_str(), static_cast<FX::FXuint>(part.size()));
        // The whole pre-edit text is underlined, the marked segment too.
        dc.fillRectangle(x, baseLine + 1, w, 1);
    }
    // While a segment is converted the method still reports a caret (at
    // the segment's start or end), but a line there would only cut into
    // the marked segment, which already shows where the user is.
    if (!text.hasMarked()) {
        dc.setForeground(fore);
        dc.fillRectangle(left + textWidth(0, text.getCaret()), top, 1, lineHeight);
    }
    return 1;
}
