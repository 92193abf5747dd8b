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

FX::FXRectangle kgiCompositionWindow::homeFor(FX::FXWindow* widget, FX::FXPoint spot)
{
    FX::FXWindow* root = getApp()->getRootWindow();
    FX::FXint x = 0, y = 0;
    widget->translateCoordinatesTo(x, y, root, spot.x, spot.y);
    const int w = getDefaultWidth();
    const int h = getDefaultHeight();
    // The text's base line on the caret's, its first character where the
    // next typed one would stand; moved in only as far as the screen ends.
    x -= BORDER + PAD;
    y -= BORDER + PAD + (font ? font->getFontAscent() : 0);
    if (x + w > root->getWidth())
        x = root->getWidth() - w;
    if (y + h > root->getHeight())
        y = root->getHeight() - h;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    return FX::FXRectangle(static_cast<FX::FXshort>(x), static_cast<FX::FXshort>(y), static_cast<FX::FXshort>(w),
                           static_cast<FX::FXshort>(h));
}

FX::FXPoint kgiCompositionWindow::methodSpot(FX::FXWindow* widget, FX::FXPoint spot)
{
    if (widget == nullptr)
        return spot;
    useFontOf(widget);
    const FX::FXRectangle home = homeFor(widget, spot);
    FX::FXint x = 0, y = 0;
    getApp()->getRootWindow()->translateCoordinatesTo(x, y, widget, home.x + BORDER + PAD, home.y + home.h);
    return FX::FXPoint(static_cast<FX::FXshort>(x), static_cast<FX::FXshort>(y));
}

namespace {

bool meets(const FX::FXRectangle& a, const FX::FXRectangle& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

FX::FXRectangle kgiCompositionWindow::dodge(const FX::FXRectangle& home, const std::vector<FX::FXRectangle>& obstacles,
                                            int screenHeight)
{
    auto free = [&obstacles](const FX::FXRectangle& r) {
        for (const FX::FXRectangle& o : obstacles)
            if (meets(r, o))
                return false;
        return true;
    };
    if (free(home))
        return home;
    // Just below or just above some obstacle, in the same column; the
    // nearest place to home that is on the screen and clear of them all.
    FX::FXRectangle best = home;
    int bestDistance = -1;
    for (const FX::FXRectangle& o : obstacles) {
        for (int y : {o.y + o.h, o.y - home.h}) {
            FX::FXRectangle r = home;
            r.y = static_cast<FX::FXshort>(y);
            if (y < 0 || y + home.h > screenHeight || !free(r))
                continue;
            const int distance = y > home.y ? y - home.y : home.y - y;
            if (bestDistance < 0 || distance < bestDistance) {
                best = r;
                bestDistance = distance;
            }
        }
    }
    return best;
}

void kgiCompositionWindow::setObstacles(std::vector<FX::FXRectangle> rects)
{
    obstacles = std::move(rects);
}

bool kgiCompositionWindow::sameLook(const kgiPreeditText& a, const kgiPreeditText& b)
{
    if (a.text() != b.text() || a.getCaret() != b.getCaret())
        return false;
    const std::vector<kgiPreeditText::Run> ra = a.runs();
    const std::vector<kgiPreeditText::Run> rb = b.runs();
    if (ra.size() != rb.size())
        return false;
    for (size_t i = 0; i < ra.size(); ++i)
        if (ra[i].begin != rb[i].begin || ra[i].end != rb[i].end || ra[i].marked != rb[i].marked)
            return false;
    return true;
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
    const bool changed = !sameLook(preedit, text);
    text = preedit;
    back = widget->getBackColor();
    widgetColours(widget, fore, markBack, markFore);

    const FX::FXRectangle place =
        dodge(homeFor(widget, spot), obstacles, getApp()->getRootWindow()->getHeight());
    // Called after every event: only a change reaches the server, or the
    // window's own events would call for it again without end.
    const bool moved = place.x != getX() || place.y != getY() || place.w != getWidth() || place.h != getHeight();
    if (moved)
        position(place.x, place.y, place.w, place.h);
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
