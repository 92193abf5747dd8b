/*
 * Builds the robot information window, asks the application for one read of the board's record,
 * and polls that read on a timer until it ends. fill() starts the read and runs onReadCheck at
 * once. onReadCheck takes the application's read state, fills the values once the record is read,
 * and re-arms its timer while the read runs. showReadState then sets the status line. Language
 * texts come through kgiDialogText, which falls back to the key itself when there is no
 * application.
 */
#include "kgiInfoDialog.h"

#include "kgiApp.h"
#include "kgiLangKeys.h"
#include "kgiNarrowString.h"
#include "kgiRobotConnection.h"
#include "kgiTextSpring.h"
#include "kgiWrapLabel.h"

using namespace FX;

FXDEFMAP(kgiInfoDialog) kgiInfoDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, kgiInfoDialog::ID_OK, kgiInfoDialog::onCmdOk),
    FXMAPFUNC(SEL_TIMEOUT, kgiInfoDialog::ID_READ_CHECK, kgiInfoDialog::onReadCheck),
};

FXIMPLEMENT(kgiInfoDialog, FXDialogBox, kgiInfoDialogMap, ARRAYNUMBER(kgiInfoDialogMap))

static_assert(kgiInfoDialog::ID_OK == 62, "the OK button's command is 62");

FXString kgiDialogText(const char* key)
{
    const kgiApp* app = kgiApp::instance();
    return app ? app->languageText(key) : FXString(key);
}

namespace {

// Entry r is the caption of row r, beside values[r], so the order must match the texts that
// kgiOptionsData::infoTexts gives per row.
const char* const CAPTION_KEYS[kgiInfoDialog::ROWS] = {
    kgiLangKey::ROBOT_COM_InfoParam0, kgiLangKey::ROBOT_COM_InfoParam1, kgiLangKey::ROBOT_COM_InfoParam2,
    kgiLangKey::ROBOT_COM_InfoParam3, kgiLangKey::ROBOT_COM_InfoParam4, kgiLangKey::ROBOT_COM_InfoParam5,
    kgiLangKey::ROBOT_COM_InfoParam6, kgiLangKey::ROBOT_COM_InfoParam7, kgiLangKey::ROBOT_COM_InfoParam8,
    kgiLangKey::ROBOT_COM_InfoParam9,
};
const char* const GROUP_KEYS[2] = {kgiLangKey::ROBOT_COM_InfoMenu0, kgiLangKey::ROBOT_COM_InfoMenu1};

// Title bar with minimise, maximise and close, and a border (no resize).
const FXuint DECORATIONS = DECOR_TITLE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER;
const FXuint LABEL_OPTIONS = ICON_BEFORE_TEXT | JUSTIFY_LEFT | LAYOUT_FILL;

} // namespace

kgiInfoDialog::kgiInfoDialog(FXWindow* owner, FXIcon* icon, int x, int y, const FXString& title)
    : FXDialogBox(owner, title, DECORATIONS, x, y, 0, 0, 10, 10, 10, 10, 4, 4)
{
    setIcon(icon);
    FXHorizontalFrame* outer = new FXHorizontalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    FXVerticalFrame* column = new FXVerticalFrame(outer, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    for (int g = 0; g < 2; ++g) {
        groups[g] = new FXGroupBox(column, kgiDialogText(GROUP_KEYS[g]), FRAME_RIDGE | LAYOUT_FILL_X, 0, 0, 0, 0,
                                   4, 4, 4, 4, 4, 4);
        // Group 0 takes rows 0 to FIRST_GROUP_ROWS - 1, and group 1 the rest up to ROWS.
        const int first = g == 0 ? 0 : FIRST_GROUP_ROWS;
        const int last = g == 0 ? FIRST_GROUP_ROWS : ROWS;
        for (int r = first; r < last; ++r) {
            FXHorizontalFrame* row = new FXHorizontalFrame(groups[g], LAYOUT_FILL_X, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
            // Caption and value share the row equally.
            const FXint weight = r == 0 ? 100 : 1;
            FXSpring* left = new kgiTextSpring(row, LAYOUT_FILL_X | LAYOUT_FILL_Y, weight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
            FXSpring* right = new kgiTextSpring(row, LAYOUT_FILL_X | LAYOUT_FILL_Y, weight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
            captions[r] = new FXLabel(left, kgiDialogText(CAPTION_KEYS[r]), nullptr, LABEL_OPTIONS, 0, 0, 0, 0, 2, 2, 2, 2);
            values[r] = new FXLabel(right, FXString::null, nullptr, LABEL_OPTIONS, 0, 0, 0, 0, 2, 2, 2, 2);
            // Values get a white background, while captions keep the window's.
            values[r]->setBackColor(FXRGB(255, 255, 255));
        }
    }
    // Added after both groups and before OK, so the status line sits between them; it stays empty
    // until a read state is shown.
    readLabel = new kgiWrapLabel(column, FXString::null, JUSTIFY_LEFT | LAYOUT_FILL_X, 2, 2, 2, 2);
    // Return takes the OK button, as in every other box.
    okButton = new FXButton(column, "OK", nullptr, this, ID_OK,
                            FRAME_RAISED | LAYOUT_FILL_X | BUTTON_DEFAULT | BUTTON_INITIAL, 0, 0, 0, 0, 2, 2, 2, 2);
}

kgiInfoDialog::~kgiInfoDialog()
{
    // Removes a pending read-check timer, which would otherwise fire on a destroyed window.
    getApp()->removeTimeout(this, ID_READ_CHECK);
}

void kgiInfoDialog::fill()
{
    kgiApp* app = kgiApp::instance();
    // Without an application or a robot session, no read is asked for and no timer starts, so
    // every label keeps its text.
    if (!app || !app->getRobotSession())
        return;
    app->requestRobotInfo();
    readState = kgiRobotConnection::INFO_READING;
    // Checks at once rather than after READ_CHECK_MS, so the window shows "reading", or a read
    // that has already ended, straight away; onReadCheck replaces readState with the application's
    // state.
    onReadCheck(nullptr, 0, nullptr);
}

long kgiInfoDialog::onReadCheck(FXObject*, FXSelector, void*)
{
    kgiApp* app = kgiApp::instance();
    // A session that went (communication switched off) read nothing.
    readState = app ? app->robotInfoState() : kgiRobotConnection::INFO_NONE;
    // INFO_NONE becomes INFO_NOT_READ, so the line says that the read failed instead of going
    // blank.
    if (readState == kgiRobotConnection::INFO_NONE)
        readState = kgiRobotConnection::INFO_NOT_READ;
    // app is non-null here, because a null app gives INFO_NONE, which the step above turned into
    // INFO_NOT_READ.
    if (readState == kgiRobotConnection::INFO_READ)
        fill(app->getRobotInfo());
    // The timeout fires once, so it is armed again on each check while the read runs; any other
    // state ends the polling.
    if (readState == kgiRobotConnection::INFO_READING)
        getApp()->addTimeout(this, ID_READ_CHECK, READ_CHECK_MS);
    showReadState();
    return 1;
}

void kgiInfoDialog::showReadState()
{
    switch (readState) {
    case kgiRobotConnection::INFO_READING:
        readLabel->setText(kgiDialogText(kgiLangKey::ROBOT_COM_Info_Reading));
        break;
    case kgiRobotConnection::INFO_NOT_READ: {
        // And why, on a line of its own, when the session knows.
        const kgiApp* app = kgiApp::instance();
        const std::string reason = app ? app->robotInfoReason() : std::string();
        FXString text = kgiDialogText(kgiLangKey::ROBOT_COM_Info_NotRead);
        if (!reason.empty())
            text += "\n" + kgiNarrowString::toWideText(reason);
        readLabel->setText(text);
        break;
    }
    // INFO_READ, or any other state, clears the line.
    default:
        readLabel->setText(FXString::null);
        break;
    }
    // The window was sized before the line had its text: it grows to hold
    // it (never shrinks under the person's hands).
    if (id()) {
        const FXint w = FXMAX(getWidth(), getDefaultWidth());
        const FXint h = FXMAX(getHeight(), getDefaultHeight());
        if (w != getWidth() || h != getHeight())
            resize(w, h);
    }
}

void kgiInfoDialog::fill(const std::uint32_t* words)
{
    if (words == nullptr)
        return;
    // One text per row, decoded from the record's words by kgiOptionsData.
    const std::array<std::string, ROWS> texts = kgiOptionsData::infoTexts(words);
    for (int r = 0; r < ROWS; ++r) {
        // The file kind is the board's bytes, code page 932.
        values[r]->setText(r == kgiOptionsData::INFO_KIND_ROW ? kgiNarrowString::toWideText(texts[r])
                                                               : FXString(texts[r].c_str()));
    }
}

void kgiInfoDialog::applyLanguage()
{
    // Uses a fixed language key, not the title given to the constructor.
    setTitle(kgiDialogText(kgiLangKey::ROBOT_COM_Infomation));
    for (int g = 0; g < 2; ++g)
        groups[g]->setText(kgiDialogText(GROUP_KEYS[g]));
    for (int r = 0; r < ROWS; ++r)
        captions[r]->setText(kgiDialogText(CAPTION_KEYS[r]));
    // Shows the read line again so its status follows the new language; readState is unchanged.
    showReadState();
}

FXString kgiInfoDialog::getValueText(int row) const
{
    // A row out of range gives an empty string instead of indexing past the array.
    return row >= 0 && row < ROWS ? values[row]->getText() : FXString::null;
}

FXString kgiInfoDialog::getCaptionText(int row) const
{
    return row >= 0 && row < ROWS ? captions[row]->getText() : FXString::null;
}

FXString kgiInfoDialog::getReadText() const
{
    return readLabel->getText();
}

FXString kgiInfoDialog::getGroupText(int group) const
{
    return group >= 0 && group < 2 ? groups[group]->getText() : FXString::null;
}

long kgiInfoDialog::onCmdOk(FXObject*, FXSelector, void*)
{
    // Hidden, not destroyed: the window and its values stay for a later show.
    hide();
    return 1;
}
