#pragma once
// The robot information window: the ten values of the controller board's
// information record in two framed groups (rows 0-5, rows 6-9), a line that
// says how the read stands, and an OK button (also Return) that hides it.
// The options window makes it, asks for one read of the board and relabels
// it on a language switch. The read runs in the application's idle passes:
// the window shows at once that it is reading, and the values when the read
// ends (or that they could not be read); they are not refreshed after that.
// The texts come from kgiOptionsData, so the rules are tested without a
// display.
#include <fx.h>

#include <array>
#include <cstdint>

#include "kgiOptionsData.h"

class kgiApp;
class kgiWrapLabel;

// The application's language text of a key (UTF-8 for widgets); the key
// itself without an application.
FX::FXString kgiDialogText(const char* key);

class kgiInfoDialog : public FX::FXDialogBox {
    FXDECLARE(kgiInfoDialog)

public:
    enum {
        // The OK button (62).
        ID_OK = FX::FXDialogBox::ID_LAST,
        // The look at the running read.
        ID_READ_CHECK,
        ID_LAST
    };
    static constexpr int ROWS = kgiOptionsData::INFO_ROWS;
    // Rows 0 to FIRST_GROUP_ROWS - 1 lie in the first group.
    static constexpr int FIRST_GROUP_ROWS = 6;

    // Milliseconds between two looks at the running read.
    static constexpr int READ_CHECK_MS = 50;

    // Builds the window at (x, y) with natural size; value labels empty.
    kgiInfoDialog(FX::FXWindow* owner, FX::FXIcon* icon, int x, int y, const FX::FXString& title);
    ~kgiInfoDialog() override;

    // Asks the application for the board's record and returns at once: the
    // window says that it is reading, and shows the record when the read
    // ends, or says that it could not be read. Without a session the labels
    // stay as they are.
    void fill();
    // Shows the record's ten texts; null changes nothing.
    void fill(const std::uint32_t* words);
    // Title, both group titles and the ten captions again from the language
    // texts; the values stay.
    void applyLanguage();

    // What a test reads.
    FX::FXString getValueText(int row) const;
    FX::FXString getCaptionText(int row) const;
    FX::FXString getGroupText(int group) const;
    // The line that tells how the read stands (empty once it has read).
    FX::FXString getReadText() const;

    // Hides the window; 1.
    long onCmdOk(FX::FXObject* sender, FX::FXSelector sel, void* data);
    // Shows the record or the failure once the read has ended; else looks
    // again after READ_CHECK_MS.
    long onReadCheck(FX::FXObject* sender, FX::FXSelector sel, void* data);

protected:
    // For the toolkit's class factory only.
    kgiInfoDialog() {}

private:
    // The read's line by its state (kgiRobotConnection::InfoState).
    void showReadState();

    FX::FXButton* okButton = nullptr;
    // Broken into lines at the window's width: a long reason (the robot's
    // give-up, say) makes the window taller, never wider.
    kgiWrapLabel* readLabel = nullptr;
    // The state of the read this window asked for; INFO_NONE when it asked
    // for none.
    int readState = 0;
    std::array<FX::FXGroupBox*, 2> groups{};
    std::array<FX::FXLabel*, ROWS> captions{};
    std::array<FX::FXLabel*, ROWS> values{};
};
