#include "kgiTextSpring.h"

FXIMPLEMENT(kgiTextSpring, FX::FXSpring, nullptr, 0)

namespace {

// Whether a spring holds a caption (a label, button, check or radio): what
// sets the pixels per unit of weight. A field or a list in a spring only
// asks for its own room, or a row of a wide combo box and a short check
// would grow in the combo box's proportion.
bool holdsCaption(const FX::FXWindow* spring)
{
    const FX::FXWindow* child = spring->getFirst();
    return child && (child->isMemberOf(FXMETACLASS(FX::FXLabel)) || child->isMemberOf(FXMETACLASS(FX::FXMenuCaption)));
}

// The pixels per unit of weight that let every weighted spring among the
// children of `parent` that holds a caption show it; at least 1.
template <class Weight, class Content>
FX::FXint unitFor(FX::FXWindow* parent, const Weight& weight, const Content& content)
{
    FX::FXint unit = 1;
    for (FX::FXWindow* w = parent ? parent->getFirst() : nullptr; w; w = w->getNext()) {
        if (!w->shown() || !w->isMemberOf(FXMETACLASS(FX::FXSpring)))
            continue;
        auto* spring = static_cast<FX::FXSpring*>(w);
        const FX::FXint share = weight(spring);
        if (share <= 0 || !holdsCaption(spring))
            continue;
        const FX::FXint need = content(spring);
        unit = FXMAX(unit, (need + share - 1) / share);
    }
    return unit;
}

} // namespace

FX::FXint kgiTextSpring::getDefaultWidth()
{
    if (getRelativeWidth() <= 0)
        return FX::FXSpring::getDefaultWidth();
    // The packer's own measure is what the spring's children need.
    const FX::FXint share = getRelativeWidth() * unitFor(getParent(), [](FX::FXSpring* s) { return s->getRelativeWidth(); },
                                                         [](FX::FXSpring* s) { return s->FX::FXPacker::getDefaultWidth(); });
    return FXMAX(share, FX::FXPacker::getDefaultWidth());
}

FX::FXint kgiTextSpring::getDefaultHeight()
{
    if (getRelativeHeight() <= 0)
        return FX::FXSpring::getDefaultHeight();
    const FX::FXint share = getRelativeHeight() * unitFor(getParent(), [](FX::FXSpring* s) { return s->getRelativeHeight(); },
                                                          [](FX::FXSpring* s) { return s->FX::FXPacker::getDefaultHeight(); });
    return FXMAX(share, FX::FXPacker::getDefaultHeight());
}
