#pragma once
// The toolkit's message box, wide enough for its caption. A window manager
// draws the caption in the box's title bar beside its own buttons and cuts
// it when the box is narrower, and a short text (a Japanese one above all)
// makes a box narrower than a caption such as "Warning - 150".
//
// A question's default and focused button is No: every yes/no question of
// the program stands before something goes (edits not saved, a file on
// disk, the robot's motions), so a Return or a stray Space keeps it. A
// Space with a modifier held (Shift+Space switches an input method on and
// off) presses none of its buttons, as no button of the program
// (kgiButtonKeys).
//
// Its text never makes it wider than most of the screen: a longer line is
// broken (between words, after a path's separator, or anywhere in a path
// or in Japanese, which has no blanks), so the whole text and the buttons
// show however long a path it names.
//
// It answers only keys pressed while it has the keyboard
// (kgiKeysFromBefore): a key held when it opened neither closes it on its
// release nor presses a button with its auto-repeat.
//
// A box the person asked for takes every key typed in the program's
// windows while it runs, also before a window manager has given it the
// focus (takingKey), and it stays above the program's windows: one that
// comes over it, or a click into one, brings the box forward again
// (keepInView).
#include "kgiKeysFromBefore.h"
#include "platform/focus.h"

#include <fx.h>

class kgiMessageBox : public FX::FXMessageBox {
    FXDECLARE(kgiMessageBox)

public:
    // A free-floating box with the toolkit's title and border, as its own
    // information and question boxes have: `opts` holds the MBOX_ buttons,
    // `icon` is shown beside the text (may be null; not owned).
    kgiMessageBox(FX::FXApp* app, const FX::FXString& caption, const FX::FXString& text, FX::FXIcon* icon,
                  FX::FXuint opts);
    // The same, transient for `owner`'s top-level window: a window manager
    // keeps it above that window.
    kgiMessageBox(FX::FXWindow* owner, const FX::FXString& caption, const FX::FXString& text, FX::FXIcon* icon,
                  FX::FXuint opts);

    // The toolkit's width, or the room the caption needs in a title bar,
    // but no wider than maxWidth for the caption's sake.
    FX::FXint getDefaultWidth() override;

    // The widest a box grows for its text or caption: three quarters of
    // the screen's work area, so it stands clear of the screen's edges and
    // a window manager's frame fits around it.
    static FX::FXint maxWidth(FX::FXApp* app);

    // Shows it and notes the keys already down, and the serial of the
    // request that shows it (takingKey). Both: the toolkit's placement
    // variant (execute's) shows the window itself, not through show().
    void show() override;
    void show(FX::FXuint placement) override;

    // Room for a title bar's icon and buttons besides the caption itself,
    // whose font is the window manager's, not the program's: the caption is
    // measured in the program's font and given a quarter more.
    static const FX::FXint TITLE_BAR_EXTRA = 112;

    // Shows the box centred on the screen until it is answered; gives the
    // MBOX_CLICKED_ value of the button pressed. `question` picks the
    // toolkit's question picture, else its information picture. A box
    // that answers the person's click or key (kgiFocusKeeper::
    // askingWindow) is transient for the window it was made in and opens
    // above the program's windows, under any window manager; one that
    // opens by itself (a fault) belongs to no window. A box opened while
    // the program does not hold the keyboard (the person works in another
    // program; kgiFocusKeeper::holdsKeyboard) opens without the focus,
    // under a window manager too: it waits for a click.
    static FX::FXuint run(FX::FXApp* app, const FX::FXString& caption, const FX::FXString& text, FX::FXuint opts,
                          bool question);

    // The box whose loop runs that gets the key press `event` (the X event
    // read) though the toolkit would give it to another window; null when
    // none does. The toolkit gives a key to the window it holds active,
    // which it learns from the X server's focus reports, and drops it while
    // a modal loop runs for another window; a window manager gives a new
    // box the focus in its own time (later on a busy machine), and without
    // one the focus comes once the box is mapped. A key typed meanwhile in
    // one of the program's windows is typed at a box the person asked for
    // (by a click or a key, with the keyboard the program's): it is the
    // box's. One pressed before the box showed is not, and a box that
    // opened by itself takes no key it has not been given the focus for.
    static kgiMessageBox* takingKey(FX::FXApp* app, const FX::FXRawEvent& event);

    // While one lives, the box's focus reports come from the program, which
    // makes it the toolkit's active window for the key being dispatched
    // (takingKey): the keys down were noted as it showed and with every key
    // event since (KeyWatch), and the key itself is the box's own.
    class KeyFocus {
    public:
        explicit KeyFocus(kgiMessageBox& box) : box(box) { box.focusForKey = true; }
        ~KeyFocus() { box.focusForKey = false; }
        KeyFocus(const KeyFocus&) = delete;
        KeyFocus& operator=(const KeyFocus&) = delete;

    private:
        kgiMessageBox& box;
    };

    // After the toolkit's dispatch of `event` (the X event read), while the
    // program holds the keyboard: a box that a window of the program came
    // over (a click on the 3D view, the options window shown), or whose
    // loop a click into another window of the program met (which the
    // toolkit answers with a beep) or a window manager's focus on one, is
    // brought above the program's windows again, with the keys. A window of
    // another program over it stays where the person put it.
    static void keepInView(FX::FXApp* app, const FX::FXRawEvent& event);

    // The buttons of one of the program's own boxes in the language in use:
    // each button that answers the box with yes,
    // no, OK or cancel (the box its target, the toolkit's message for that
    // answer its own) takes the language file's word, whose '&' marks its
    // hot key. While no language file has been read the toolkit's words
    // stay. The constructor does it for its own buttons; the name box
    // (kgiMessage.h inputText) is another.
    static void useLanguageWords(FX::FXDialogBox* box);

    // The button that sends `id` (an FXMessageBox::ID_CLICKED_ value); null
    // when the box has none.
    FX::FXButton* findButton(FX::FXSelector id) const;
    // The label that shows the text, broken into lines; null for a box
    // without text.
    FX::FXLabel* findTextLabel() const;

    // Watches the toolkit's dispatch of one event (the X event it read,
    // kgiApp::dispatchEvent): a key event that the box in whose modal loop
    // it comes does not get itself still tells the box about the key
    // (kgiKeysFromBefore::elsewhere). The toolkit sends a release to the
    // window that had the key's press, so a box opened in that press's
    // handler would never see the key go up, and would take the key's next
    // press for a repeat and let it pass.
    class KeyWatch {
    public:
        KeyWatch(FX::FXApp* app, const FX::FXRawEvent& event);
        ~KeyWatch();
        KeyWatch(const KeyWatch&) = delete;
        KeyWatch& operator=(const KeyWatch&) = delete;

    private:
        FX::FXApp* app;
        kgiMessageBox* box = nullptr;
        FX::FXID boxId = 0;
        unsigned long taken = 0;
        platform::KeyEvent key;
        const platform::KeyEvent* outer;
    };

    // A key down from before the box had the keyboard is swallowed, press
    // and release alike; every other key goes on as the toolkit handles it.
    long onKey(FX::FXObject*, FX::FXSelector, void*);
    // The box takes the keyboard: the keys down now are from before.
    long onFocusIn(FX::FXObject*, FX::FXSelector, void*);
    long onEnter(FX::FXObject*, FX::FXSelector, void*);

protected:
    // For the toolkit's class factory only.
    kgiMessageBox() {}

private:
    // What both constructors do after the toolkit's: the language's
    // button words, the text fitted, No the default of a question.
    void init(const FX::FXString& text);
    // Breaks the lines of the toolkit's label of `text` so that the box
    // stays within maxWidth.
    void fitText(const FX::FXString& text);
    void noteKeysDown();
    // Whether a window of the program that can take the focus stands above
    // the box on the screen.
    bool coveredByProgram() const;

    kgiKeysFromBefore keys;
    // It answers the person's act: run() made it for a click or a key in
    // one of the program's windows while the program held the keyboard.
    bool answersAct = false;
    // KeyFocus lives.
    bool focusForKey = false;
    // The serial of the request that showed it (platform::nextRequest).
    unsigned long shownAt = 0;
    // Key events its handler got from the toolkit's dispatch.
    unsigned long keysTaken = 0;
    // The key event being dispatched (KeyWatch), whose X key code the
    // handler uses; null outside a dispatch.
    static const platform::KeyEvent* dispatching;
};
