#pragma once
// The small window in which the program shows the text being composed in
// an input method (kgiImeComposition): at the caret of the text widget the
// text goes to, its base line on the caret row's, stacked above the field
// and as wide as the text needs (beyond the field's edge if need be), kept
// on the screen. It draws with the program's Japanese widget font
// (kgiWidgetFonts.h), so what it shows depends on no font of the X server:
// the text underlined, the segment being converted in the selection
// colours, the caret as a line while the text is being typed (none once a
// segment is being converted: the marked segment shows where the user is).
//
// It is override-redirect (no window manager frames or moves it) and never
// takes the keyboard focus: the keys stay with the text widget.
#include "kgiPreeditText.h"

#include <fx.h>

#include <memory>
#include <vector>

class kgiCompositionWindow : public FX::FXShell {
    FXDECLARE(kgiCompositionWindow)
public:
    // Border and padding around the text, in pixels.
    static constexpr int BORDER = 1;
    static constexpr int PAD = 2;

    explicit kgiCompositionWindow(FX::FXApp* app);
    ~kgiCompositionWindow() override;

    void create() override;
    void destroy() override;
    bool canFocus() const override { return false; }
    FX::FXint getDefaultWidth() override;
    FX::FXint getDefaultHeight() override;

    // Shows `text` for `widget`, whose caret stands at `spot` (the widget's
    // coordinates, on the caret row's base line), in the Japanese face of
    // the widget's font and the widget's colours; hidden when the text is
    // empty.
    void showText(FX::FXWindow* widget, FX::FXPoint spot, const kgiPreeditText& text);
    void conceal();

    // Where an input method that draws a list of its own (candidates for
    // the text being converted) should put it: just below this window as
    // it would stand for `widget` with its caret at `spot`, under the
    // text's first character; in the widget's coordinates. A method puts
    // the list's top there, or, when the list would run off the screen's
    // bottom, its bottom: the X library takes no area for a method that
    // tells the program its text, only this point.
    FX::FXPoint methodSpot(FX::FXWindow* widget, FX::FXPoint spot);
    // Other programs' pop-up windows (screen rectangles) the window keeps
    // clear of. A method's list that ends at that point covers the caret's
    // row; the window then goes just below the list, in the same column.
    void setObstacles(std::vector<FX::FXRectangle> rects);

    // The window's place: `home` when no obstacle meets it; else the
    // nearest place just below or just above an obstacle, in home's column,
    // that is on the screen (0 to screenHeight) and clear of them all; home
    // when there is none.
    static FX::FXRectangle dodge(const FX::FXRectangle& home, const std::vector<FX::FXRectangle>& obstacles,
                                 int screenHeight);
    // Whether two pre-edit texts are drawn alike: the same characters,
    // caret and marked segments.
    static bool sameLook(const kgiPreeditText& a, const kgiPreeditText& b);

    const kgiPreeditText& getText() const { return text; }
    // The font it draws with now; null before the first text.
    FX::FXFont* getTextFont() const { return font.get(); }

    long onPaint(FX::FXObject*, FX::FXSelector, void*);

protected:
    kgiCompositionWindow() = default;
    bool doesOverrideRedirect() const override { return true; }

private:
    void useFontOf(FX::FXWindow* widget);
    int textWidth(int from, int to) const;
    // At the caret, kept on the screen, in screen coordinates.
    FX::FXRectangle homeFor(FX::FXWindow* widget, FX::FXPoint spot);

    kgiPreeditText text;
    std::unique_ptr<FX::FXFont> font;
    FX::FXString fontName;  // the widget font it was made from
    FX::FXColor back = 0;
    FX::FXColor fore = 0;
    FX::FXColor markBack = 0;
    FX::FXColor markFore = 0;
    std::vector<FX::FXRectangle> obstacles;
};
