#pragma once
// A spring (a cell of a row or column that takes a share of the room in
// proportion to its relative width or height) whose share is never less
// than what it holds needs. The toolkit's spring asks for its relative
// width in pixels, so a row of springs is as narrow as their weights, and a
// caption longer than its share (most Japanese ones) is cut. This one asks
// for its weight times the pixels per unit of weight that every weighted
// sibling holding a caption needs to show it whole, and at least what it
// holds itself: the row keeps its proportions and grows with its longest
// caption, in either language.
#include <fx.h>

class kgiTextSpring : public FX::FXSpring {
    FXDECLARE(kgiTextSpring)
public:
    using FX::FXSpring::FXSpring;
    FX::FXint getDefaultWidth() override;
    FX::FXint getDefaultHeight() override;

protected:
    kgiTextSpring() = default;
};
