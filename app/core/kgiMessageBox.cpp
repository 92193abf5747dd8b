#include "kgiMessageBox.h"

#include "kgiApp.h"
#include "kgiLangKeys.h"
#include "kgiWrapLabel.h"
#include "platform/focus.h"
#include "platform/screen.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace FX {
// The toolkit's own pictures of its information and question boxes (GIF
// data), which its library exports though no header names them.
extern const FXuchar infoicon[];
extern const FXuchar questionicon[];
} // namespace FX

FXDEFMAP(kgiMessageBox) kgiMessageBoxMap[] = {
    FXMAPFUNC(FX::SEL_KEYPRESS, 0, kgiMessageBox::onKey),
    FXMAPFUNC(FX::SEL_KEYRELEASE, 0, kgiMessageBox::onKey),
    FXMAPFUNC(FX::SEL_FOCUSIN, 0, kgiMessageBox::onFocusIn),
    FXMAPFUNC(FX::SEL_ENTER, 0, kgiMessageBox::onEnter),
};

FXIMPLEMENT(kgiMessageBox, FX::FXMessageBox, kgiMessageBoxMap, ARRAYNUMBER(kgiMessageBoxMap))

namespace {

FX::FXButton* buttonSending(FX::FXWindow* parent, FX::FXSelector id) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXButton)) && w->getSelector() == id) return static_cast<FX::FXButton*>(w);
        if (FX::FXButton* b = buttonSending(w, id)) return b;
    }
    return nullptr;
}

// The toolkit's label that shows the box's text: the one with text that
// is not a button (a button is a label too); the picture's label has none.
FX::FXLabel* textLabel(FX::FXWindow* parent) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXLabel)) && !w->isMemberOf(FXMETACLASS(FX::FXButton)) &&
            !static_cast<FX::FXLabel*>(w)->getText().empty())
            return static_cast<FX::FXLabel*>(w);
        if (FX::FXLabel* l = textLabel(w)) return l;
    }
    return nullptr;
}

// The text as a label shows it literally: a label takes '&' for the mark of
// a hot key and drops it, so a file named "a&b" would show as "ab".
FX::FXString literal(const FX::FXString& text) {
    FX::FXString out;
    for (FX::FXint i = 0; i < text.length(); ++i) {
        if (text[i] == '&') out += '&';
        out += text[i];
    }
    return out;
}

// The narrowest room a text is broken into, whatever the screen: a few
// words a line.
constexpr FX::FXint MIN_TEXT_WIDTH = 160;

} // namespace

kgiMessageBox::kgiMessageBox(FX::FXApp* app, const FX::FXString& caption, const FX::FXString& text,
                             FX::FXIcon* icon, FX::FXuint opts)
    : FX::FXMessageBox(app, caption, text, icon, opts | FX::DECOR_TITLE | FX::DECOR_BORDER)
{
    init(text);
}

kgiMessageBox::kgiMessageBox(FX::FXWindow* owner, const FX::FXString& caption, const FX::FXString& text,
                             FX::FXIcon* icon, FX::FXuint opts)
    : FX::FXMessageBox(owner, caption, text, icon, opts | FX::DECOR_TITLE | FX::DECOR_BORDER)
{
    init(text);
}

void kgiMessageBox::init(const FX::FXString& text)
{
    useLanguageWords(this);
    fitText(text);
    // The toolkit makes Yes the initial and focused button; the box is not
    // created yet, so moving them asks nothing of the X server.
    FX::FXButton* yes = findButton(ID_CLICKED_YES);
    FX::FXButton* no = findButton(ID_CLICKED_NO);
    if (yes && no) {
        yes->setButtonStyle(yes->getButtonStyle() & ~FX::BUTTON_INITIAL);
        yes->setInitial(false);
        no->setButtonStyle(no->getButtonStyle() | FX::BUTTON_INITIAL);
        no->setInitial(true);
        no->setFocus();
    }
}

FX::FXButton* kgiMessageBox::findButton(FX::FXSelector id) const
{
    return buttonSending(const_cast<kgiMessageBox*>(this), id);
}

FX::FXLabel* kgiMessageBox::findTextLabel() const
{
    return textLabel(const_cast<kgiMessageBox*>(this));
}

const platform::KeyEvent* kgiMessageBox::dispatching = nullptr;

kgiMessageBox::KeyWatch::KeyWatch(FX::FXApp* app, const FX::FXRawEvent& event) : app(app), outer(dispatching)
{
    if (!platform::keyEventOf(&event, key)) return;
    dispatching = &key;
    // Only a box whose modal loop runs: it is the one the keys are for.
    box = dynamic_cast<kgiMessageBox*>(app->getModalWindow());
    if (box == nullptr || !box->id()) {
        box = nullptr;
        return;
    }
    boxId = box->id();
    taken = box->keysTaken;
}

kgiMessageBox::KeyWatch::~KeyWatch()
{
    if (dispatching == &key) dispatching = outer;
    // The same box, still modal (not one made since at its address), and
    // its handler did not get the event.
    if (box && app->getModalWindow() == box && box->id() == boxId && box->keysTaken == taken)
        box->keys.elsewhere(key.press, key.code, key.time);
}

long kgiMessageBox::onKey(FX::FXObject* sender, FX::FXSelector sel, void* ptr)
{
    const auto* event = static_cast<const FX::FXEvent*>(ptr);
    const bool press = FXSELTYPE(sel) == FX::SEL_KEYPRESS;
    if (event) {
        ++keysTaken;
        // The X key code of the event dispatched; a key event made up by
        // the program itself has only its symbol.
        const bool raw = dispatching && dispatching->press == press && dispatching->time == event->time;
        const unsigned key = raw ? dispatching->code : platform::keyCodeOf(getApp()->getDisplay(), event->code);
        if (key != 0 && !(press ? keys.press(key, event->time) : keys.release(key, event->time))) return 1;
    }
    return press ? FX::FXMessageBox::onKeyPress(sender, sel, ptr) : FX::FXMessageBox::onKeyRelease(sender, sel, ptr);
}

void kgiMessageBox::noteKeysDown()
{
    if (id()) keys.took(platform::keysDown(getApp()->getDisplay()));
}

void kgiMessageBox::show()
{
    if (id()) shownAt = platform::nextRequest(getApp()->getDisplay());
    FX::FXMessageBox::show();
    noteKeysDown();
}

void kgiMessageBox::show(FX::FXuint placement)
{
    if (id()) shownAt = platform::nextRequest(getApp()->getDisplay());
    FX::FXMessageBox::show(placement);
    noteKeysDown();
}

long kgiMessageBox::onFocusIn(FX::FXObject* sender, FX::FXSelector sel, void* ptr)
{
    if (!focusForKey) noteKeysDown();
    return FX::FXMessageBox::onFocusIn(sender, sel, ptr);
}

long kgiMessageBox::onEnter(FX::FXObject* sender, FX::FXSelector sel, void* ptr)
{
    // Without a focused window the keys follow the pointer.
    noteKeysDown();
    return FX::FXMessageBox::onEnter(sender, sel, ptr);
}

FX::FXint kgiMessageBox::maxWidth(FX::FXApp* app)
{
    if (!app || !app->getDisplay()) return FX::FXint(1) << 15;
    return platform::workArea(app->getDisplay()).width * 3 / 4;
}

void kgiMessageBox::fitText(const FX::FXString& text)
{
    FX::FXLabel* label = findTextLabel();
    if (!label) return;
    // Measuring needs the font on the X server; without it the text stays
    // as the toolkit set it.
    FX::FXFont* font = label->getFont();
    if (!font || !font->id()) {
        label->setText(literal(text));
        return;
    }
    // What the box needs besides the text itself.
    label->setText(FX::FXString());
    const FX::FXint around = FX::FXMessageBox::getDefaultWidth();
    const FX::FXint room = FXMAX(maxWidth(getApp()) - around, MIN_TEXT_WIDTH);
    label->setText(literal(kgiWrapLabel::wrapped(font, text, room)));
}

FX::FXint kgiMessageBox::getDefaultWidth()
{
    const FX::FXint own = FX::FXMessageBox::getDefaultWidth();
    FX::FXFont* font = getApp()->getNormalFont();
    if (!font || !font->id()) return own;
    const FX::FXint caption = font->getTextWidth(getTitle());
    return FXMAX(own, FXMIN(caption + caption / 4 + TITLE_BAR_EXTRA, maxWidth(getApp())));
}

FX::FXuint kgiMessageBox::run(FX::FXApp* app, const FX::FXString& caption, const FX::FXString& text,
                              FX::FXuint opts, bool question)
{
    FX::FXGIFIcon icon(app, question ? FX::questionicon : FX::infoicon);
    // A box that answers the person's click or key belongs to the window
    // it was made in: transient for it, so that every window manager keeps
    // it above that window and the program's others, and does not hide it
    // behind them. One that opens by itself (a fault the idle pass finds)
    // belongs to none.
    const kgiApp* program = kgiApp::instance();
    FX::FXTopWindow* asker = program ? program->getFocusKeeper().askingWindow() : nullptr;
    const std::unique_ptr<kgiMessageBox> box(asker ? new kgiMessageBox(asker, caption, text, &icon, opts)
                                                   : new kgiMessageBox(app, caption, text, &icon, opts));
    box->create();
    platform::watchCovering(app->getDisplay(), box->id());
    // Read before it maps: a box that opens by itself while the person
    // types in another program must not take those keys. One that answers
    // the person's act carries its time, which a window manager that
    // guards the focus takes as the person's wish to see it on top.
    const bool holds = !program || program->getFocusKeeper().holdsKeyboard();
    if (!holds)
        platform::openWithoutFocus(app->getDisplay(), box->id());
    else if (asker)
        platform::openAsAsked(app->getDisplay(), box->id(), program->getFocusKeeper().askingTime());
    box->answersAct = asker != nullptr && holds;
    const FX::FXuint answer = box->execute(FX::PLACEMENT_SCREEN);
    // A box answered before the server's focus came to it leaves the
    // toolkit's focus on itself.
    if (kgiApp* own = kgiApp::instance()) own->followServerFocus();
    return answer;
}

kgiMessageBox* kgiMessageBox::takingKey(FX::FXApp* app, const FX::FXRawEvent& event)
{
    platform::KeyEvent key;
    if (!platform::keyEventOf(&event, key) || !key.press) return nullptr;
    auto* box = dynamic_cast<kgiMessageBox*>(app->getModalWindow());
    if (!box || !box->answersAct || !box->id() || !box->shown()) return nullptr;
    // A key pressed before the box showed (typed ahead while the program
    // was busy) was typed at the window it went to, not at the box.
    if (key.serial < box->shownAt) return nullptr;
    // The toolkit's own rule: the keys of its active window go through
    // while that lies within the modal window.
    const FX::FXWindow* active = app->getActiveWindow();
    if (active && box->isOwnerOf(active)) return nullptr;
    // Typed in one of the program's windows (not one of another program
    // that happens to send its keys here).
    const platform::Act act = platform::actOf(app->getDisplay(), const_cast<FX::FXRawEvent*>(&event));
    if (!act.window || !app->findWindowWithId(static_cast<FX::FXID>(act.window))) return nullptr;
    return box;
}

bool kgiMessageBox::coveredByProgram() const
{
    void* display = getApp()->getDisplay();
    const std::vector<unsigned long> stack = platform::stackingOrder(display);
    const auto place = [&stack](unsigned long w) {
        const auto at = std::find(stack.begin(), stack.end(), w);
        return at == stack.end() ? -1 : static_cast<long>(at - stack.begin());
    };
    const long own = place(platform::screenWindowOf(display, id()));
    if (own < 0) return false;
    // The program's top-level windows a person works in: its menus, tips
    // and the lesson's note, which floats above without the keys, are not.
    for (FX::FXWindow* w = getApp()->getRootWindow()->getFirst(); w; w = w->getNext()) {
        if (w == this || !w->id() || !w->shown() || !w->isMemberOf(FXMETACLASS(FX::FXTopWindow))) continue;
        if (!platform::takesFocus(display, w->id())) continue;
        if (place(platform::screenWindowOf(display, w->id())) > own) return true;
    }
    return false;
}

void kgiMessageBox::keepInView(FX::FXApp* app, const FX::FXRawEvent& event)
{
    void* display = app->getDisplay();
    kgiMessageBox* box = nullptr;
    unsigned long time = 0;
    if (const unsigned long covered = platform::coveredWindowOf(&event)) {
        // Only the box whose loop runs: one that opened over it (a fault
        // the idle pass tells) stands above it, and the two would take
        // turns on top without end.
        box = dynamic_cast<kgiMessageBox*>(app->findWindowWithId(static_cast<FX::FXID>(covered)));
        if (!box || box != app->getModalWindow() || !box->shown() || !box->coveredByProgram()) return;
    } else {
        // A click into another window of the program (the toolkit beeps) or
        // a window manager's focus there (a click on its title bar) while
        // the box's loop runs: the person looks for the box. Raw reports
        // were read before the dispatch: no opcode for them here.
        const platform::FocusEvent e = platform::focusEventOf(display, const_cast<FX::FXRawEvent*>(&event), -1);
        if (e.kind != platform::FocusEvent::BUTTON_PRESS && e.kind != platform::FocusEvent::FOCUSED) return;
        box = dynamic_cast<kgiMessageBox*>(app->getModalWindow());
        FX::FXWindow* there = app->findWindowWithId(static_cast<FX::FXID>(e.window));
        if (!box || !box->id() || !box->shown() || !there || box->isOwnerOf(there)) return;
        time = e.time;
    }
    // Only while the person works in the program: a box raised meanwhile
    // would come over the other program's windows as well.
    const kgiApp* program = kgiApp::instance();
    if (!program || !program->getFocusKeeper().holdsKeyboard()) return;
    platform::bringForward(display, box->id(), time ? time : program->getFocusKeeper().lastPressTime(), true);
}

namespace {

// The answer a button gives its box, and the language key of its word.
struct ButtonWord {
    FX::FXSelector answer;
    const char* key;
};

void relabel(FX::FXWindow* parent, FX::FXDialogBox* box, const kgiLanguageTable& table)
{
    static const ButtonWord WORDS[] = {
        {FX::FXMessageBox::ID_CLICKED_YES, kgiLangKey::Me_Button_Yes},
        {FX::FXMessageBox::ID_CLICKED_NO, kgiLangKey::Me_Button_No},
        {FX::FXMessageBox::ID_CLICKED_OK, kgiLangKey::Me_Button_OK},
        {FX::FXMessageBox::ID_CLICKED_CANCEL, kgiLangKey::Me_Button_Cancel},
        {FX::FXDialogBox::ID_ACCEPT, kgiLangKey::Me_Button_OK},
        {FX::FXDialogBox::ID_CANCEL, kgiLangKey::Me_Button_Cancel},
    };
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXButton)) && w->getTarget() == box) {
            for (const ButtonWord& word : WORDS) {
                const FX::FXString* text = word.answer == w->getSelector() ? table.find(word.key) : nullptr;
                if (text && !text->empty()) static_cast<FX::FXButton*>(w)->setText(*text);
            }
        }
        relabel(w, box, table);
    }
}

} // namespace

void kgiMessageBox::useLanguageWords(FX::FXDialogBox* box)
{
    const kgiApp* program = kgiApp::instance();
    if (box == nullptr || program == nullptr || !program->getLanguageTable().isLoaded()) return;
    relabel(box, box, program->getLanguageTable());
}
