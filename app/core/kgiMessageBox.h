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
// off) presses no button.
#include <fx.h>

class kgiMessageBox : public FX::FXMessageBox {
    FXDECLARE(kgiMessageBox)

public:
    // A free-floating box with the toolkit's title and border, as its own
    // information and question boxes have: `opts` holds the MBOX_ buttons,
    // `icon` is shown beside the text (may be null; not owned).
    kgiMessageBox(FX::FXApp* app, const FX::FXString& caption, const FX::FXString& text, FX::FXIcon* icon,
                  FX::FXuint opts);

    // The toolkit's width, or the room the caption needs in a title bar.
    FX::FXint getDefaultWidth() override;

    // Room for a title bar's icon and buttons besides the caption itself,
    // whose font is the window manager's, not the program's: the caption is
    // measured in the program's font and given a quarter more.
    static const FX::FXint TITLE_BAR_EXTRA = 112;

    // Shows the box centred on the screen until it is answered; gives the
    // MBOX_CLICKED_ value of the button pressed. `question` picks the
    // toolkit's question picture, else its information picture.
    static FX::FXuint run(FX::FXApp* app, const FX::FXString& caption, const FX::FXString& text, FX::FXuint opts,
                          bool question);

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

    // A Space with Shift, Control, Alt or Meta held is swallowed, press and
    // release alike; every other key goes on as the toolkit handles it.
    long onKey(FX::FXObject*, FX::FXSelector, void*);

protected:
    // For the toolkit's class factory only.
    kgiMessageBox() {}
};
