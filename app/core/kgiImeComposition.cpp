#include "kgiImeComposition.h"

#include "kgiTextCaret.h"
#include "platform/methodwait.h"
#include "platform/screen.h"

#include <FXComposeContext.h>

#include <cstdio>

namespace {

// The toolkit's compose context keeps its X input context in a member of
// its base that has no setter; a pointer to the member, formed in a
// subclass, lets the program empty one whose context the X library freed.
struct kgiContextId : FX::FXComposeContext {
    static FX::FXID FX::FXId::*member() { return &kgiContextId::xid; }
};

// A widget keeps its compose context in a member without a setter too.
struct kgiComposeSlot : FX::FXWindow {
    static FX::FXComposeContext* FX::FXWindow::*member() { return &kgiComposeSlot::composeContext; }
};

void* handle(FX::FXID id) { return reinterpret_cast<void*>(id); }

// The compose context of a widget whose input context was made here. The
// toolkit focuses and translates through it as through its own, and drops
// it when the widget loses the focus or goes: its input context then goes
// through platform::destroyContext, which forgets it (the toolkit's own
// would destroy it behind platform's back). Only while the display is
// open: after that there is nothing to destroy it on.
class kgiOwnComposeContext : public FX::FXComposeContext {
public:
    // `idle`: where the composition keeps its context that never composes
    // (platform::methodQuiet), through which what the method still sends
    // for this one is answered before it goes.
    kgiOwnComposeContext(FX::FXApp* app, FX::FXWindow* widget, void* made, void* const* idle)
        : FX::FXComposeContext(app, widget, 0), idle(idle)
    {
        xid = reinterpret_cast<FX::FXID>(made);
    }
    ~kgiOwnComposeContext() override { kgiOwnComposeContext::destroy(); }
    void destroy() override
    {
        if (xid && getApp()->isInitialized())
            platform::destroyContext(reinterpret_cast<void*>(xid), *idle);
        xid = 0;
    }

private:
    void* const* idle;
};

FX::FXFont* fontOf(const FX::FXWindow* widget)
{
    if (widget->isMemberOf(FXMETACLASS(FX::FXText)))
        return static_cast<const FX::FXText*>(widget)->getFont();
    if (widget->isMemberOf(FXMETACLASS(FX::FXTextField)))
        return static_cast<const FX::FXTextField*>(widget)->getFont();
    return nullptr;
}

// Calls visit for every window below `window`, depth first.
template <class Visit>
void everyWindow(FX::FXWindow* window, const Visit& visit)
{
    for (FX::FXWindow* child = window ? window->getFirst() : nullptr; child; child = child->getNext()) {
        visit(child);
        everyWindow(child, visit);
    }
}

} // namespace

kgiImeComposition::~kgiImeComposition()
{
    if (app.getDisplay() != nullptr) {
        forgetEndedMethod();
        if (methodOpen) {
            destroyOwnContexts();
            if (watch)
                platform::destroyContext(watch);
        }
        if (watchingPopups)
            platform::watchTopLevelWindows(app.getDisplay(), false);
        fontSets.clear();
        delete window;
    } else {
        // The display took its fonts and windows with it.
        fontSets.forget();
    }
}

FX::FXWindow* kgiImeComposition::focusedWidget(FX::FXWindow* window)
{
    if (window == nullptr)
        return nullptr;
    while (FX::FXWindow* inner = window->getFocus())
        window = inner;
    return window;
}

FX::FXComposeContext* kgiImeComposition::contextOf(FX::FXWindow* widget) const
{
    FX::FXComposeContext* context = widget ? widget->getComposeContext() : nullptr;
    return context && context->id() ? context : nullptr;
}

kgiImeComposition::Context* kgiImeComposition::contextFor(unsigned long serial)
{
    auto known = contexts.find(serial);
    return known == contexts.end() ? nullptr : &known->second;
}

void* kgiImeComposition::fontSetFor(FX::FXWindow* widget)
{
    FX::FXFont* font = fontOf(widget);
    if (font == nullptr || font->id() == 0)
        return nullptr;
    const FX::FXuint slant = font->getActualSlant();
    const std::string names =
        platform::preeditFontNames(font->getActualName().text(), font->getActualWeight() >= FX::FXFont::DemiBold,
                                   slant == FX::FXFont::Italic || slant == FX::FXFont::Oblique,
                                   font->getFontHeight());
    return fontSets.get(app.getDisplay(), names);
}

void kgiImeComposition::watchMethod(FX::FXComposeContext* any, FX::FXWindow* widget)
{
    if (watch || any == nullptr || window == nullptr || !window->id())
        return;
    // Never focused, so the method shows nothing for it.
    const unsigned long serial = ++lastSerial;
    watch = platform::createCallbackContext(handle(any->id()), window->id(), serial, this);
    if (watch == nullptr)
        watch = platform::createSpotContext(handle(any->id()), window->id(), serial, this, fontSetFor(widget), 0, 0);
}

void kgiImeComposition::adopt(FX::FXWindow* widget, FX::FXComposeContext* context, FX::FXPoint spot)
{
    const FX::FXID old = context->id();
    if (window == nullptr)
        window = new kgiCompositionWindow(&app);
    if (!window->id())
        window->create();
    watchMethod(context, widget);
    const unsigned long serial = ++lastSerial;
    void* made = nullptr;
    bool told = false;
    void* fontSet = nullptr;
    if (!methodRefuses) {
        switch (platform::bestStyle(handle(old))) {
        case platform::PreeditStyle::CALLBACKS:
            made = platform::createCallbackContext(handle(old), widget->id(), serial, this);
            told = made != nullptr;
            break;
        case platform::PreeditStyle::SPOT:
            fontSet = fontSetFor(widget);
            // Without any font set the toolkit's context stays, whose
            // method draws with whatever the server has.
            drawsWithoutJapanese = fontSet == nullptr || fontSets.lacksJapanese(fontSet);
            made = platform::createSpotContext(handle(old), widget->id(), serial, this, fontSet, spot.x, spot.y);
            break;
        case platform::PreeditStyle::NONE: break;
        }
    }
    if (made == nullptr) {
        // The toolkit's context stays, as it is, until the method changes.
        methodRefuses = true;
        return;
    }
    // A context made here whose record was dropped goes the same way.
    contexts.erase(platform::contextSerial(handle(old)));
    auto* own = new kgiOwnComposeContext(&app, widget, made, &watch);
    widget->*kgiComposeSlot::member() = own;
    // With its input context (the toolkit's, or one made here before).
    delete context;
    contexts[serial] = Context{own, widget->id(), told, kgiPreeditText(), spot, fontSet, true, false};
    // The toolkit focuses a context only when its widget next gains the
    // focus, so one made while the widget already had it (a click into a
    // field of the active window) would not see the widget's keys.
    if (widget->hasFocus())
        own->focusIn();
}

kgiImeComposition::Context* kgiImeComposition::knownContext(FX::FXWindow* widget, FX::FXComposeContext* context)
{
    // Known by the serial its context carries: a new compose context at the
    // address of a freed one, holding a new X context at the address of a
    // freed one, carries none.
    Context* known = contextFor(platform::contextSerial(handle(context->id())));
    if (known == nullptr || known->context != context || known->widgetWindow != widget->id())
        return nullptr;
    return known;
}

bool kgiImeComposition::methodQuiet(FX::FXWindow* widget)
{
    FX::FXComposeContext* context = contextOf(widget);
    if (context == nullptr || !platform::methodQuiet(app.getDisplay(), watch))
        return false;
    // What came in during the round trip may have ended the method, and its
    // contexts with it, or closed the widget's window.
    return methodOpen && app.findWindowWithId(widget->id()) == widget && contextOf(widget) == context;
}

void kgiImeComposition::place(FX::FXWindow* widget)
{
    FX::FXComposeContext* context = contextOf(widget);
    if (context == nullptr)
        return;
    FX::FXPoint spot(0, 0);
    kgiCaretSpot(widget, spot);
    Context* known = knownContext(widget, context);
    if (known == nullptr) {
        // The new context replaces the one the widget has: made once the
        // method has had its say, so that nothing it still sends for the
        // old one is lost with it.
        if (!methodRefuses && methodQuiet(widget))
            adopt(widget, contextOf(widget), spot);
        return;
    }
    known->seen = true;
    const bool moved = spot.x != known->spot.x || spot.y != known->spot.y;
    void* fontSet = known->told ? nullptr : fontSetFor(widget);
    const bool fontOwed = fontSet && fontSet != known->fontSet;
    // The method is told where its own list should go (below the
    // composition window) before the composition starts; asked of it only
    // when the caret moved, since the method answers every change.
    const bool spotOwed = known->told ? window && (moved || !known->spotTold) : moved;
    if (!spotOwed && !fontOwed)
        return;
    // Only once the method has had its say (platform::setContextSpot): not
    // while a key it handed back waits, nor while typed keys wait, which
    // bring its answers; a later event or idle pass tells it then.
    const unsigned long serial = platform::contextSerial(handle(context->id()));
    if (platform::keysWaiting(app.getDisplay()) || !methodQuiet(widget))
        return;
    context = contextOf(widget);
    known = knownContext(widget, context);
    if (known == nullptr || platform::contextSerial(handle(context->id())) != serial)
        return;
    if (known->told) {
        const FX::FXPoint below = window->methodSpot(widget, spot);
        platform::setContextSpot(handle(context->id()), below.x, below.y);
        known->spotTold = true;
        known->spot = spot;
        return;
    }
    if (spotOwed) {
        platform::setContextSpot(handle(context->id()), spot.x, spot.y);
        known->spot = spot;
    }
    if (fontOwed) {
        platform::setContextFont(handle(context->id()), fontSet);
        known->fontSet = fontSet;
    }
}

bool kgiImeComposition::beforeEvent(FX::FXRawEvent& ev)
{
    if (window && platform::isWake(app.getDisplay(), &ev, window->id())) {
        showTarget();
        return true;
    }
    if (platform::isTopLevelNews(app.getDisplay(), &ev)) {
        // A pop-up of another program came, moved or went while the
        // composition shows: its window keeps clear of it.
        if (watchingPopups) {
            window->setObstacles(foreignPopups());
            showTarget();
        }
        return true;
    }
    if (app.hasInputMethod())
        return false;
    return platform::filterMethodAnnouncement(&ev);
}

bool kgiImeComposition::filterKey(FX::FXRawEvent& ev)
{
    // A key press the X library made up carries a commit (takeCommit): it
    // never goes to a method.
    if (!app.hasInputMethod() || platform::isCommitKeyPress(&ev))
        return false;
    const FX::FXID eventWindow = platform::keyEventWindow(&ev);
    if (eventWindow == 0)
        return false;
    // A key that reaches no field's context (its window gone, blocked by a
    // modal one, the focus on a widget that takes no text) still tells the
    // method that it arrived when the method handed it back.
    FX::FXWindow* widgetWindow = app.findWindowWithId(eventWindow);
    if (widgetWindow == nullptr) {
        answerHandedBack(ev);
        return false;
    }
    FX::FXWindow* shell = widgetWindow->getShell();
    // Keys for windows a modal one blocks are the toolkit's to refuse.
    FX::FXWindow* modal = app.getModalWindow();
    if (modal && modal != shell && !modal->isOwnerOf(shell)) {
        answerHandedBack(ev);
        return false;
    }
    FX::FXWindow* widget = focusedWidget(shell);
    if (!kgiIsTextWidget(widget) || contextOf(widget) == nullptr) {
        answerHandedBack(ev);
        return false;
    }
    // A typed key goes to the method once the method has had its say: what
    // it still sends would otherwise cross the key, and the X library can
    // then read the method's messages wrongly (it hands longer ones over in
    // a window property the method appends to, and loses track when one is
    // appended while it reads another). Until then the key waits in the
    // queue, behind the keys the method handed back meanwhile. A key it
    // handed back is answered at once: nothing else goes to the method
    // before it, the caret's place neither (afterEvent tells it).
    if (!platform::isHandedBackKey(&ev)) {
        if (!platform::methodQuiet(app.getDisplay(), watch)) {
            platform::requeueBehindAnswers(app.getDisplay(), &ev);
            return true;
        }
        // What came in may have ended the method or moved the focus.
        if (!app.hasInputMethod() || !methodOpen || focusedWidget(shell) != widget || contextOf(widget) == nullptr)
            return false;
    }
    if (!platform::filterKeyEvent(&ev, widget->id()))
        return false;
    warnWithoutJapaneseFonts();
    target = widget;
    targetWindow = widget->id();
    return true;
}

void kgiImeComposition::answerHandedBack(FX::FXRawEvent& ev)
{
    // Through the context that watches for the method's end: never focused,
    // so the X library watches its keys for good.
    if (watch && window && window->id())
        platform::answerHandedBackKey(&ev, window->id());
}

bool kgiImeComposition::takeCommit(FX::FXRawEvent& ev)
{
    if (!platform::isCommitKeyPress(&ev))
        return false;
    // The library made the key press for the context's focus window: the
    // widget's own, for the contexts made here as for the toolkit's.
    FX::FXWindow* widget = app.findWindowWithId(platform::keyEventWindow(&ev));
    FX::FXComposeContext* context = widget ? contextOf(widget) : nullptr;
    if (context == nullptr)
        return false;
    FX::FXWindow* shell = widget->getShell();
    FX::FXWindow* modal = app.getModalWindow();
    if (modal && modal != shell && !modal->isOwnerOf(shell))
        return false;
    const platform::KeyPressText looked = platform::lookUpKeyPress(handle(context->id()), &ev);
    if (looked.text.empty())
        return false;
    // As the toolkit fills a key press; the key code of a made-up press is
    // no key at all (0), so the widget takes the text as typed text.
    FX::FXEvent key;
    key.type = FX::SEL_KEYPRESS;
    key.time = static_cast<FX::FXuint>(looked.time);
    key.win_x = looked.x;
    key.win_y = looked.y;
    key.root_x = looked.rootX;
    key.root_y = looked.rootY;
    key.state = looked.state;
    key.code = 0;
    key.text.assign(looked.text.c_str(), static_cast<FX::FXint>(looked.text.size()));
    FX::FXWindow* to = focusedWidget(shell) == widget ? shell : widget;
    if (to->handle(&app, FXSEL(FX::SEL_KEYPRESS, 0), &key))
        app.refresh();
    return true;
}

void kgiImeComposition::forgetEndedMethod()
{
    const bool open = app.hasInputMethod();
    const unsigned long opening = platform::methodOpenings();
    if (open && contextsMayLive && opening == contextsOpening)
        return;
    if (contextsMayLive) {
        // A method that the program let go, or one let go while another
        // was taken up in the same breath: contexts made here were told
        // (contextGone) unless none had been made on it yet, the toolkit's
        // never are.
        dropAllContexts();
        methodOpen = false;
        target = nullptr;
        targetWindow = 0;
        hideWindow();
    }
    // Contexts made from now on belong to the method open now, if any.
    contextsMayLive = open;
    contextsOpening = opening;
}

void kgiImeComposition::afterEvent()
{
    forgetEndedMethod();
    if (!app.hasInputMethod()) {
        methodOpen = false;
        target = nullptr;
        targetWindow = 0;
        hideWindow();
        return;
    }
    const bool reopened = !methodOpen;
    if (reopened) {
        methodOpen = true;
        methodRefuses = false;
    }
    resetOwed();
    for (auto& c : contexts)
        c.second.seen = false;
    if (FX::FXWindow* root = app.getRootWindow()) {
        for (FX::FXWindow* shell = root->getFirst(); shell; shell = shell->getNext()) {
            FX::FXWindow* widget = focusedWidget(shell);
            if (widget == shell || !kgiIsTextWidget(widget))
                continue;
            // A method that came back while the widget had the focus: the
            // toolkit makes contexts only when a widget takes the focus.
            if (reopened && widget->getComposeContext() == nullptr)
                widget->createComposeContext();
            place(widget);
        }
    }
    for (auto c = contexts.begin(); c != contexts.end();)
        c = c->second.seen ? std::next(c) : contexts.erase(c);

    FX::FXWindow* focused = focusedWidget(app.getActiveWindow());
    FX::FXWindow* now = kgiIsTextWidget(focused) && contextOf(focused) ? focused : nullptr;
    if (target && now != target)
        closeTarget();
    if (now) {
        target = now;
        targetWindow = now->id();
    }
    showTarget();
}

void kgiImeComposition::showTarget()
{
    Context* shown = nullptr;
    // The target may have gone since the last event (a dialog closed by a
    // timeout, say) when the method tells its text.
    if (target && app.findWindowWithId(targetWindow) != target) {
        target = nullptr;
        targetWindow = 0;
    }
    if (FX::FXComposeContext* context = target ? contextOf(target) : nullptr) {
        shown = contextFor(platform::contextSerial(handle(context->id())));
        if (shown && shown->context != context)
            shown = nullptr;
    }
    if (shown && shown->told && !shown->text.empty()) {
        if (window == nullptr)
            window = new kgiCompositionWindow(&app);
        if (!watchingPopups) {
            // The method's list may be up already; later ones are heard of.
            platform::watchTopLevelWindows(app.getDisplay(), true);
            watchingPopups = true;
            window->setObstacles(foreignPopups());
        }
        FX::FXPoint spot(0, 0);
        kgiCaretSpot(target, spot);
        window->showText(target, spot, shown->text);
    } else {
        hideWindow();
    }
}

void kgiImeComposition::closeTarget()
{
    // A widget that has gone is no longer registered under its window.
    if (target && targetWindow && app.findWindowWithId(targetWindow) == target) {
        if (FX::FXComposeContext* context = contextOf(target)) {
            if (Context* c = contextFor(platform::contextSerial(handle(context->id()))))
                c->text.clear();
            // The reset too waits until the method has had its say
            // (platform::setContextSpot); until then the context is kept
            // for a later one.
            resetsOwed.push_back(OwedReset{context->id(), platform::contextSerial(handle(context->id()))});
            resetOwed();
        }
    }
    target = nullptr;
    targetWindow = 0;
    hideWindow();
}

void kgiImeComposition::resetOwed()
{
    while (!resetsOwed.empty()) {
        const OwedReset owed = resetsOwed.front();
        // One the toolkit destroyed meanwhile (its widget gone, or its
        // focus) has nothing left to reset.
        FX::FXWindow* owner = nullptr;
        if (platform::contextSerial(handle(owed.context)) == owed.serial) {
            everyWindow(app.getRootWindow(), [&](FX::FXWindow* w) {
                if (FX::FXComposeContext* c = w->getComposeContext(); c && c->id() == owed.context)
                    owner = w;
            });
        }
        if (owner) {
            if (platform::keysWaiting(app.getDisplay()) || !methodQuiet(owner))
                return;
            if (platform::contextSerial(handle(owed.context)) == owed.serial)
                platform::resetContext(handle(owed.context));
        }
        resetsOwed.erase(resetsOwed.begin());
    }
}

void kgiImeComposition::hideWindow()
{
    if (window)
        window->conceal();
    if (watchingPopups) {
        platform::watchTopLevelWindows(app.getDisplay(), false);
        watchingPopups = false;
        if (window)
            window->setObstacles({});
    }
}

std::vector<FX::FXRectangle> kgiImeComposition::foreignPopups() const
{
    std::vector<FX::FXRectangle> rects;
    for (const platform::PopupWindow& p : platform::popupWindows(app.getDisplay()))
        // The program's own menus and tips never cover the composition.
        if (app.findWindowWithId(static_cast<FX::FXID>(p.id)) == nullptr)
            rects.emplace_back(static_cast<FX::FXshort>(p.rect.x), static_cast<FX::FXshort>(p.rect.y),
                               static_cast<FX::FXshort>(p.rect.width), static_cast<FX::FXshort>(p.rect.height));
    return rects;
}

void kgiImeComposition::dropAllContexts()
{
    // Every context of the ended method was freed by the X library: the
    // toolkit must neither use nor destroy one, so each compose context
    // forgets its own before it goes.
    everyWindow(app.getRootWindow(), [](FX::FXWindow* w) {
        if (FX::FXComposeContext* context = w->getComposeContext()) {
            context->*kgiContextId::member() = 0;
            w->destroyComposeContext();
        }
    });
    contexts.clear();
    resetsOwed.clear();
    watch = nullptr;
}

void kgiImeComposition::destroyOwnContexts()
{
    // Every widget's, a record or not: its callbacks would reach this
    // object. The compose context stays, empty, for its widget to drop.
    everyWindow(app.getRootWindow(), [](FX::FXWindow* w) {
        if (auto* own = dynamic_cast<kgiOwnComposeContext*>(w->getComposeContext()))
            own->destroy();
    });
    contexts.clear();
}

void kgiImeComposition::warnWithoutJapaneseFonts()
{
    // Said once the method takes a key, not when the context is made: a
    // method that composes nothing (the X library's own, for accents)
    // never draws with the font set.
    if (warned || !drawsWithoutJapanese)
        return;
    warned = true;
    std::fprintf(stderr, "Warning: the X server has no Japanese fonts and the input method draws the text being "
                         "composed itself: it may show as other characters.\n");
}

void kgiImeComposition::wake()
{
    // The method's calls come while the X library reads its message: the
    // window is moved and drawn when the posted message arrives.
    if (window && window->id())
        platform::postWake(app.getDisplay(), window->id());
}

// --- what the method says ----------------------------------------------------------

void kgiImeComposition::preeditStart(unsigned long serial)
{
    if (Context* c = contextFor(serial))
        c->text.clear();
}

void kgiImeComposition::preeditDraw(unsigned long serial, const platform::PreeditChange& change)
{
    if (Context* c = contextFor(serial)) {
        c->text.apply(change);
        wake();
    }
}

int kgiImeComposition::preeditCaret(unsigned long serial, platform::CaretMove move, int position)
{
    Context* c = contextFor(serial);
    if (c == nullptr)
        return position;
    const int now = c->text.moveCaret(move, position);
    wake();
    return now;
}

void kgiImeComposition::preeditDone(unsigned long serial)
{
    if (Context* c = contextFor(serial)) {
        c->text.clear();
        wake();
    }
}

void kgiImeComposition::contextGone(unsigned long)
{
    // Called once for each context made here, inside the X library while
    // it drops the method; the first call does everything.
    if (!methodOpen)
        return;
    dropAllContexts();
    methodOpen = false;
    target = nullptr;
    targetWindow = 0;
}
