#include "kgiTextSpring.h"

FXIMPLEMENT(kgiTextSpring, FX::FXSpring, nullptr, 0)

namespace {

// The pixels per unit of weight that let every weighted spring among the
// children of `parent` hold its content; at least 1.
template <class Weight, class Content>
FX::FXint unitFor(FX::FXWindow* parent, const Weight& weight, const Content& content)
{
    FX::FXint unit = 1;
    for (FX::FXWindow* w = parent ? parent->getFirst() : nullptr; w; w = w->getNext()) {
        if (!w->shown() || !w->isMemberOf(FXMETACLASS(FX::FXSpring)))
            continue;
        auto* spring = static_cast<FX::FXSpring*>(w);
        const FX::FXint share = weight(spring);
        if (share <= 0)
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
    return getRelativeWidth() * unitFor(getParent(), [](FX::FXSpring* s) { return s->getRelativeWidth(); },
                                        [](FX::FXSpring* s) { return s->FX::FXPacker::getDefaultWidth(); });
}

FX::FXint kgiTextSpring::getDefaultHeight()
{
    if (getRelativeHeight() <= 0)
        return FX::FXSpring::getDefaultHeight();
    return getRelativeHeight() * unitFor(getParent(), [](FX::FXSpring* s) { return s->getRelativeHeight(); },
                                         [](FX::FXSpring* s) { return s->FX::FXPacker::getDefaultHeight(); });
}
