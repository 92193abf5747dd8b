/*
 * Builds and runs the options window: a tab book with sample, joint, robot-communication and
 * settings pages, filled once from data files read through kgiOptionsData. The joint page exists
 * only when a current character exists, and each of its rows holds a node of that character's tree
 * until treeFreed reports the tree gone. Refresh calls copy settings, servo texts and the key
 * count into widgets. The robot session sets the list, slot and status texts, most of them only
 * while the robot-communication check is on. A command-enable record is mapped byte by byte
 * through governedWidget to enable or disable widgets.
 */
#include "kgiOptionsDialog.h"

#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiCharacterServices.h"
#include "kgiCommandWindow.h"
#include "kgiInfoDialog.h"
#include "kgiLangKeys.h"
#include "kgiNarrowString.h"
#include "kgiRobotJointTable.h"
#include "kgiTextSpring.h"
#include "kgiWorld.h"
#include "kutPath.h"
#include "ksgNode.h"

using namespace FX;

// Name fields and value fields share the same focus handlers, and ID_PLAY_ENTRY reaches the same
// handler as the play button, so a change to onCmdPlayRemocon or to the focus handlers affects
// each of these senders.
FXDEFMAP(kgiOptionsDialog) kgiOptionsDialogMap[] = {
    FXMAPFUNC(SEL_CLOSE, 0, kgiOptionsDialog::onClose),
    // Escape (the dialog's cancel) closes the window as its close box
    // does: without a window manager it has no close box.
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, kgiOptionsDialog::onClose),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_COLLISION, kgiOptionsDialog::onCmdCollision),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_SAFETY, kgiOptionsDialog::onCmdSafety),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_KEYS_MAX, kgiOptionsDialog::onCmdKeysMax),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_MOTOR_NAME, kgiOptionsDialog::onCmdMotorName),
    FXMAPFUNC(SEL_FOCUSIN, kgiOptionsDialog::ID_MOTOR_NAME, kgiOptionsDialog::onFocusInJoint),
    FXMAPFUNC(SEL_FOCUSOUT, kgiOptionsDialog::ID_MOTOR_NAME, kgiOptionsDialog::onFocusOutJoint),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_JOINT_VALUE, kgiOptionsDialog::onCmdJointValue),
    FXMAPFUNC(SEL_FOCUSIN, kgiOptionsDialog::ID_JOINT_VALUE, kgiOptionsDialog::onFocusInJoint),
    FXMAPFUNC(SEL_FOCUSOUT, kgiOptionsDialog::ID_JOINT_VALUE, kgiOptionsDialog::onFocusOutJoint),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_SAMPLE_READ, kgiOptionsDialog::onCmdSampleRead),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_SAMPLE_ADD, kgiOptionsDialog::onCmdSampleAdd),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_SAMPLE_LIST, kgiOptionsDialog::onCmdSampleList),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_ROBOT_COM, kgiOptionsDialog::onCmdRobotCom),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_COM_PORT, kgiOptionsDialog::onCmdComPort),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_REMOCON_LIST, kgiOptionsDialog::onCmdRemoconList),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_WRITE_IRC, kgiOptionsDialog::onCmdWriteIrc),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_WRITE_TMP, kgiOptionsDialog::onCmdWriteTmp),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_RENAME_ENTRY, kgiOptionsDialog::onCmdRenameEntry),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_DELETE_ENTRY, kgiOptionsDialog::onCmdDeleteEntry),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_PLAY_REMOCON, kgiOptionsDialog::onCmdPlayRemocon),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_ROBOT_INFO, kgiOptionsDialog::onCmdRobotInfo),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_ALL_FREE, kgiOptionsDialog::onCmdAllFree),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_UPPER_FREE, kgiOptionsDialog::onCmdUpperFree),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_LOWER_FREE, kgiOptionsDialog::onCmdLowerFree),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_POSE_REFLECTION, kgiOptionsDialog::onCmdPoseReflection),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_BASE_PART, kgiOptionsDialog::onCmdBasePart),
    // Commands no widget of the window sends.
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_READ_VALUES, kgiOptionsDialog::onCmdReadValues),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_OPTION_FLOAT, kgiOptionsDialog::onCmdOptionFloat),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_READ_INT, kgiOptionsDialog::onCmdReadInt),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_REMOVE_ITEM, kgiOptionsDialog::onCmdRemoveItem),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_FRAME_COUNT, kgiOptionsDialog::onCmdFrameCount),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_ROBOT_REQUEST, kgiOptionsDialog::onCmdRobotRequest),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_SESSION_OP_A, kgiOptionsDialog::onCmdSessionOpA),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_SESSION_OP_B, kgiOptionsDialog::onCmdSessionOpB),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_MOTION_NAME, kgiOptionsDialog::onCmdMotionName),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_PLAY_ENTRY, kgiOptionsDialog::onCmdPlayRemocon),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_PULSE_LINK, kgiOptionsDialog::onCmdPulseLink),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_SESSION_QUERY, kgiOptionsDialog::onCmdSessionQuery),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_WRITE_ZERO, kgiOptionsDialog::onCmdWriteZero),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_GUARD_ONLY, kgiOptionsDialog::onCmdGuardOnly),
    FXMAPFUNC(SEL_COMMAND, kgiOptionsDialog::ID_ALL_FREE_OFF, kgiOptionsDialog::onCmdAllFreeOff),
};

// FXDialogBox is named as the base, so any message this map does not list falls through to the
// dialog's own map, which includes its accept and cancel handling.
FXIMPLEMENT(kgiOptionsDialog, FXDialogBox, kgiOptionsDialogMap, ARRAYNUMBER(kgiOptionsDialogMap))

static_assert(int(kgiOptionsDialog::ID_READ_VALUES) >= int(FXDialogBox::ID_LAST), "command ids follow the dialog's own");

// The window's checks. A menu check takes a click only while it is the
// active entry, which it becomes when the pointer enters it; after a box
// closed with a key the pointer may never have left it, and without a
// window manager nothing made it active again, so the click that should
// switch it did nothing. Here the press itself makes it active.
class kgiOptionsCheck : public FXMenuCheck {
    // With the FXIMPLEMENT below, this gives the check its own metaclass and message map; without
    // it the left press would never reach onButtonPress.
    FXDECLARE(kgiOptionsCheck)
protected:
    // The toolkit's metaclass makes objects through this default constructor, which is why
    // FXIMPLEMENT needs it.
    kgiOptionsCheck() {}

public:
    kgiOptionsCheck(FXComposite* p, const FXString& text, FXObject* target, FXSelector sel)
        : FXMenuCheck(p, text, target, sel)
    {
    }
    // Focus is taken only by an enabled check that is not already active, so the base handler then
    // sees an active entry. The base handler runs on every press, and its result is returned
    // unchanged.
    long onButtonPress(FXObject* sender, FXSelector sel, void* ptr)
    {
        if (isEnabled() && !isActive()) setFocus();
        return FXMenuCheck::onButtonPress(sender, sel, ptr);
    }
};

// Only the left press is remapped; every other event goes through FXMenuCheck's own map.
FXDEFMAP(kgiOptionsCheck) kgiOptionsCheckMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, kgiOptionsCheck::onButtonPress),
};

FXIMPLEMENT(kgiOptionsCheck, FXMenuCheck, kgiOptionsCheckMap, ARRAYNUMBER(kgiOptionsCheckMap))

namespace {

// Title bar with minimise, maximise and close, and a border (no resize).
const FXuint DECORATIONS = DECOR_TITLE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER;
// Each tab page has a thick raised frame and fills the room the tab book gives it.
const FXuint PAGE = FRAME_THICK | FRAME_RAISED | LAYOUT_FILL;
// Layout of every spring: it fills its share of the row both across and down.
const FXuint SPRING = LAYOUT_FILL_X | LAYOUT_FILL_Y;
const FXColor WHITE = FXRGB(255, 255, 255);

// Every caption is fetched through a language key, and applyLanguage fetches the same keys again
// when the language changes.
FXString text(const char* key) { return kgiDialogText(key); }

// The spring wraps one widget and has relative height 0. Its width is shared with the other
// springs in the row by ratio: the robot tab's top row uses 3, 2 and 3, so the check and the info
// button each get 3/8 of the width and the port combo gets 2/8.
FXSpring* spring(FXComposite* p, FXint relativeWidth)
{
    return new kgiTextSpring(p, SPRING, relativeWidth, 0);
}

// A text button with no icon, raised, filling the width of its spring, with 2 pixels of padding on
// each side.
FXButton* button(FXComposite* p, const char* key, FXObject* target, FXSelector id)
{
    return new FXButton(p, text(key), nullptr, target, id, FRAME_RAISED | LAYOUT_FILL_X, 0, 0, 0, 0, 2, 2, 2, 2);
}

// The ridge frame is always present; the caller adds the fill flags, for example LAYOUT_FILL for
// the list groups and LAYOUT_FILL_X for the rows.
FXGroupBox* group(FXComposite* p, const char* key, FXuint layout)
{
    return new FXGroupBox(p, text(key), FRAME_RIDGE | layout, 0, 0, 0, 0, 4, 4, 4, 4);
}

// Lines of a list file as list items (UTF-8).
void fillList(FXList* list, const std::vector<std::string>& items)
{
    // Items are added in file order with no sorting, so item n is line n of the file;
    // setListItemText and setMotionSlotName depend on this.
    for (const std::string& item : items)
        list->appendItem(FXString(item.c_str()));
}

// Sets a text only when it differs: an unchanged field is not repainted.
bool setChanged(FXTextField* field, const FXString& t)
{
    // The result is true only when the text was actually written; refreshRows adds these results
    // up in lastChangedFields.
    if (field->getText() == t)
        return false;
    field->setText(t);
    return true;
}

} // namespace

// The window opens at X, Y with 10 pixels of padding and 4 of spacing. Both constructors differ
// only in their parent and both end in build().
kgiOptionsDialog::kgiOptionsDialog(FXWindow* owner, FXIcon* icon)
    : FXDialogBox(owner, "Options", DECORATIONS, X, Y, 0, 0, 10, 10, 10, 10, 4, 4)
{
    build(icon);
}

// Used by make() when the command window has no toolkit window to own the dialog.
kgiOptionsDialog::kgiOptionsDialog(FXApp* a, FXIcon* icon)
    : FXDialogBox(a, "Options", DECORATIONS, X, Y, 0, 0, 10, 10, 10, 10, 4, 4)
{
    build(icon);
}

// Order matters: each FXTabItem must be created directly before its page, because the tab book
// pairs every tab item with the child that follows it.
void kgiOptionsDialog::build(FXIcon* icon)
{
    // 1. The window.
    app = kgiApp::instance();
    setIcon(icon);
    // 2. The frame and the tab book; the current character.
    FXHorizontalFrame* frame = new FXHorizontalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Tabs are drawn on top. Every later build step adds its tab item and page to this book.
    w.tabBook = new FXTabBook(frame, nullptr, 0, TABBOOK_TOPTABS | LAYOUT_FILL, 0, 0, 0, 0, 4, 4, 4, 4);
    // The character may be null. Then no joint tab is built, w.jointTab stays as it is, and
    // jointCount stays 0, so every loop over the rows does nothing.
    kgiCharacter* character = currentCharacter();
    // 3. to 6. The tabs.
    buildSampleTab();
    jointCount = 0;
    if (character)
        buildJointTab(character);
    buildRobotTab();
    buildSettingsTab();
    // Subscription comes after the rows hold their nodes, so treeFreed can only clear rows that
    // exist. The destructor undoes it.
    kgiFreedTreeNotice::subscribe(this);
}

kgiOptionsDialog::~kgiOptionsDialog()
{
    // Unsubscribing first means no treeFreed can reach a window that is partly torn down.
    kgiFreedTreeNotice::unsubscribe(this);
    // The info window belongs to this dialog. It is deleted here and also whenever showRobotInfo
    // replaces it.
    delete infoDialog;
    infoDialog = nullptr;
}

// Prefers the command window as owner. Without one it falls back to the application, and it
// returns null when there is no application at all.
kgiRobotOptions* kgiOptionsDialog::make(kgiCommandWindow& owner, FXIcon* icon)
{
    if (FXWindow* window = owner.window())
        return new kgiOptionsDialog(window, icon);
    return FXApp::instance() ? new kgiOptionsDialog(FXApp::instance(), icon) : nullptr;
}

// May be null; every caller checks before touching the character.
kgiCharacter* kgiOptionsDialog::currentCharacter()
{
    return kgiWorld::instance()->getCurrentCharacter();
}

// --- construction ---

void kgiOptionsDialog::buildSampleTab()
{
    w.sampleTab = new FXTabItem(w.tabBook, text(kgiLangKey::Sample), nullptr, TAB_TOP_NORMAL, 0, 0, 0, 0, 2, 2, 2, 2);
    FXVerticalFrame* page = new FXVerticalFrame(w.tabBook, PAGE, 0, 0, 0, 0, 10, 10, 10, 10, 0, 4);
    w.sampleGroup = group(page, kgiLangKey::Spl_Motion, LAYOUT_FILL);
    FXHorizontalFrame* buttons = new FXHorizontalFrame(w.sampleGroup, LAYOUT_FILL_X, 0, 0, 0, 0,
                                                       DEFAULT_SPACING, DEFAULT_SPACING, DEFAULT_SPACING,
                                                       DEFAULT_SPACING, 5);
    // The read and add buttons sit in springs of 1, and an empty third spring follows, so each
    // button takes a third of the row and the last third stays blank.
    w.sampleRead = button(spring(buttons, 1), kgiLangKey::Spl_Read, this, ID_SAMPLE_READ);
    w.sampleAdd = button(spring(buttons, 1), kgiLangKey::Spl_Add, this, ID_SAMPLE_ADD);
    spring(buttons, 1);
    FXHorizontalFrame* box = new FXHorizontalFrame(w.sampleGroup, FRAME_SUNKEN | LAYOUT_FILL, 0, 0, 0, 0,
                                                   DEFAULT_SPACING, DEFAULT_SPACING, DEFAULT_SPACING,
                                                   DEFAULT_SPACING, 5);
    w.sampleList = new FXList(box, this, ID_SAMPLE_LIST, LIST_SINGLESELECT | LAYOUT_FILL);
    // Without an application the factory directory is empty. The sample list is filled only here,
    // so reading the file again needs a new window.
    const std::string base = app ? app->getFactoryDir() : std::string();
    fillList(w.sampleList, kgiOptionsData::readSampleNames(kutAppendPath(base, "sample.txt")));
}

void kgiOptionsDialog::buildJointTab(kgiCharacter* character)
{
    const std::string base = app ? app->getFactoryDir() : std::string();
    // One row per usable joint line; row i shows entry i (the factory
    // robot numbers its lines from 0).
    jointCount = kgiOptionsData::readNameHeads(kgiRobotJointTable::instance()->getModelIniPath(), jointNames, false);
    // The count is ignored: motor names only fill the entries their lines name, and every other
    // row's name field stays empty.
    kgiOptionsData::readNameHeads(kutAppendPath(kutAppendPath(base, "character"), "motNames.txt"), motorNames, true);

    w.jointTab = new FXTabItem(w.tabBook, text(kgiLangKey::Op_Rot), nullptr, TAB_TOP_NORMAL, 0, 0, 0, 0, 2, 2, 2, 2);
    // There are four columns and each row adds two fields, so two joint rows share a matrix row.
    // Row 3, for example, lands in matrix row 1, columns 2 and 3.
    FXMatrix* page = new FXMatrix(w.tabBook, 4, MATRIX_BY_COLUMNS | FRAME_RAISED | FRAME_THICK | LAYOUT_FILL_X, 0, 0,
                                  0, 0, 10, 10, 40, 80, 10, 10);
    // Name fields take the tab book's background, so they read as captions next to the
    // white-backed value fields.
    const FXColor caption = w.tabBook->getBackColor();
    // The root is remembered so that treeFreed can tell this tree from any other tree being freed.
    rowTree = character->getRoot();
    for (int i = 0; i < jointCount; ++i) {
        const size_t r = static_cast<size_t>(i);
        const std::string& name = jointNames[r];
        // An empty joint name, or one the character does not have, leaves a null node, and
        // refreshRows skips that row.
        rowNodes[r] = name.empty() ? nullptr : character->findNode(name);
        w.nameFields[r] = new FXTextField(page, 1, this, ID_MOTOR_NAME, FRAME_SUNKEN | LAYOUT_FIX_WIDTH | LAYOUT_RIGHT,
                                          0, 0, 96, 0, 2, 2, 2, 2);
        w.nameFields[r]->setText(FXString(motorNames[r].c_str()));
        w.nameFields[r]->setBackColor(caption);
        // Any text: what is typed lands in the field as typed (a letter, a
        // lone sign, digits an input method commits in full width) and is
        // judged when Return takes it (onCmdJointValue), never dropped on
        // the way.
        w.valueFields[r] = new FXTextField(page, 1, this, ID_JOINT_VALUE,
                                           FRAME_SUNKEN | LAYOUT_FIX_WIDTH | LAYOUT_RIGHT, 0, 0, 40, 0, 2, 2, 2, 2);
        // The same node pointer goes into both fields' user data; treeFreed clears it in all three
        // places together.
        w.nameFields[r]->setUserData(rowNodes[r]);
        w.valueFields[r]->setUserData(rowNodes[r]);
    }
}

void kgiOptionsDialog::buildRobotTab()
{
    // Read once at build time; setRobotComCheck keeps the check and the combo in step after that.
    const bool communication = app && app->isRobotCom();
    w.robotTab = new FXTabItem(w.tabBook, text(kgiLangKey::ROBOT_COM), nullptr, TAB_TOP_NORMAL, 0, 0, 0, 0, 2, 2, 2, 2);
    FXVerticalFrame* page = new FXVerticalFrame(w.tabBook, PAGE, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);

    FXHorizontalFrame* top = new FXHorizontalFrame(page, LAYOUT_FILL_X, 0, 0, 0, 0, DEFAULT_SPACING, DEFAULT_SPACING,
                                                   DEFAULT_SPACING, DEFAULT_SPACING, 5);
    // The check starts as the application's state, and the port combo is disabled while
    // communication is on. setRobotComCheck follows the same rule.
    w.robotCom = new kgiOptionsCheck(spring(top, 3), text(kgiLangKey::ROBOT_COM), this, ID_ROBOT_COM);
    w.robotCom->setCheck(communication);
    w.comPort = new FXComboBox(spring(top, 2), 16, this, ID_COM_PORT,
                               COMBOBOX_STATIC | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X, 0, 0, 0, 0, 2, 2, 2, 2);
    // Item index is port minus one (COM1 is item 0); refreshAll relies on this when it selects the
    // current port.
    for (int port = 1; port <= 16; ++port)
        w.comPort->appendItem(FXStringFormat("COM%d", port));
    w.comPort->setNumVisible(16);
    if (communication)
        w.comPort->disable();
    w.robotInfo = button(spring(top, 3), kgiLangKey::ROBOT_COM_Infomation, this, ID_ROBOT_INFO);

    FXHorizontalFrame* statusRow = new FXHorizontalFrame(page, LAYOUT_FILL_X, 0, 0, 0, 0, DEFAULT_SPACING,
                                                         DEFAULT_SPACING, DEFAULT_SPACING, DEFAULT_SPACING, 5);
    w.status = new kgiWrapLabel(statusRow, "State:",
                                JUSTIFY_LEFT | JUSTIFY_TOP | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X, 0, 0, 0, 0);
    w.status->setBackColor(STATUS_COLOUR);
    // Room for its lines from the start: a longer status moves no button
    // below it (a click aimed from memory lands where it was aimed), and
    // its first line stays where it was; one longer still is cut, whole in
    // its tip.
    w.status->setFixedLines(STATUS_LINES);

    w.writeTmp = button(page, kgiLangKey::ROBOT_COM_WriteTMP, this, ID_WRITE_TMP);

    w.motionGroup = group(page, kgiLangKey::ROBOT_COM_Motion, LAYOUT_FILL);
    FXHorizontalFrame* row1 = new FXHorizontalFrame(w.motionGroup, LAYOUT_FILL_X);
    w.playRemocon = button(spring(row1, 1), kgiLangKey::ROBOT_COM_PlayRimocon, this, ID_PLAY_REMOCON);
    w.writeIrc = button(spring(row1, 1), kgiLangKey::ROBOT_COM_WriteIRC, this, ID_WRITE_IRC);
    FXHorizontalFrame* row2 = new FXHorizontalFrame(w.motionGroup, LAYOUT_FILL_X);
    // The add button sends ID_RENAME_ENTRY, so adding and renaming share one handler.
    w.addList = button(spring(row2, 1), kgiLangKey::ROBOT_COM_AddList, this, ID_RENAME_ENTRY);
    w.delList = button(spring(row2, 1), kgiLangKey::ROBOT_COM_DelList, this, ID_DELETE_ENTRY);
    FXHorizontalFrame* box = new FXHorizontalFrame(w.motionGroup, FRAME_SUNKEN | LAYOUT_FILL);
    w.remoconList = new FXList(box, this, ID_REMOCON_LIST, LIST_SINGLESELECT | LAYOUT_FILL, 0, 0, 0, 500);
    // Without an application the path is empty. When the file does not open, the list holds the
    // placeholders "1:" to "32:".
    fillList(w.remoconList,
             kgiOptionsData::readRemoconItems(app ? app->getRemoconListPath() : std::string()));

    FXHorizontalFrame* poseRow = new FXHorizontalFrame(page, LAYOUT_FILL_X);
    w.poseGroup = group(poseRow, kgiLangKey::ROBOT_COM_GrPose, LAYOUT_FILL_X);
    w.poseReflection = new kgiOptionsCheck(w.poseGroup, text(kgiLangKey::ROBOT_COM_Pose_Reflection), this,
                                       ID_POSE_REFLECTION);

    FXHorizontalFrame* teachRow = new FXHorizontalFrame(page, LAYOUT_FILL_X);
    w.teachGroup = group(teachRow, kgiLangKey::ROBOT_COM_Teach, LAYOUT_FILL_X);
    FXHorizontalFrame* checks = new FXHorizontalFrame(w.teachGroup, LAYOUT_FILL_X);
    w.allFree = new kgiOptionsCheck(checks, text(kgiLangKey::ROBOT_COM_All_Free), this, ID_ALL_FREE);
    w.upperFree = new kgiOptionsCheck(checks, text(kgiLangKey::ROBOT_COM_Upper_Free), this, ID_UPPER_FREE);
    w.lowerFree = new kgiOptionsCheck(checks, text(kgiLangKey::ROBOT_COM_Lower_Free), this, ID_LOWER_FREE);
}

void kgiOptionsDialog::buildSettingsTab()
{
    w.settingsTab =
        new FXTabItem(w.tabBook, text(kgiLangKey::Op_Settings), nullptr, TAB_TOP_NORMAL, 0, 0, 0, 0, 2, 2, 2, 2);
    FXVerticalFrame* page = new FXVerticalFrame(w.tabBook, PAGE, 0, 0, 0, 0, 10, 10, 10, 10, 0, 4);

    w.keysGroup = group(page, kgiLangKey::Op_Keys, LAYOUT_FILL_X);
    FXHorizontalFrame* maxRow = new FXHorizontalFrame(w.keysGroup, LAYOUT_FILL_X);
    w.keysMaxCaption = new FXLabel(spring(maxRow, 1), text(kgiLangKey::Op_Keys_Max));
    w.keysMax = new FXTextField(spring(maxRow, 4), 20, this, ID_KEYS_MAX,
                                TEXTFIELD_INTEGER | FRAME_SUNKEN | LAYOUT_FILL_X);
    // The field only shows the setting: it is disabled from the start, and refreshAll fills it.
    w.keysMax->disable();
    FXHorizontalFrame* countRow = new FXHorizontalFrame(w.keysGroup, LAYOUT_FILL_X);
    w.keyCountCaption = new FXLabel(spring(countRow, 1), text(kgiLangKey::Op_Keys_Count));
    w.keyCount = new FXLabel(spring(countRow, 4), "0", nullptr, JUSTIFY_LEFT | FRAME_THICK | LAYOUT_FILL_X, 0, 0, 0,
                             0, 0, 0, 0, 0);
    w.keyCount->setBackColor(WHITE);
    // Shows the current character's key count from the start; it is 0 when there is no character.
    refreshKeyCount(currentCharacter());

    w.collisionGroup = group(page, kgiLangKey::Op_Colli, LAYOUT_FILL_X);
    w.collision = new kgiOptionsCheck(w.collisionGroup, text(kgiLangKey::Op_Colli), this, ID_COLLISION);
    // Collision starts from the saved setting. Safety always starts unchecked and is read only
    // through isCollisionSafetyOn.
    w.collision->setCheck(app && app->getSettings().collisionDetail);
    w.safety = new kgiOptionsCheck(w.collisionGroup, text(kgiLangKey::Op_Safety), this, ID_SAFETY);

    w.basePartGroup = group(page, kgiLangKey::Op_Add_base_part, LAYOUT_FILL_X);
    FXHorizontalFrame* radios = new FXHorizontalFrame(w.basePartGroup, LAYOUT_FILL_X);
    // The three radios share one ID and no radio-group target, so selectBasePartRadio sets all
    // three checks itself.
    w.body = new FXRadioButton(spring(radios, 1), text(kgiLangKey::Op_ABP_Body), this, ID_BASE_PART);
    w.rightFoot = new FXRadioButton(spring(radios, 1), text(kgiLangKey::Op_ABP_R_Foot), this, ID_BASE_PART);
    w.leftFoot = new FXRadioButton(spring(radios, 1), text(kgiLangKey::Op_ABP_L_Foot), this, ID_BASE_PART);
    selectBasePartRadio();
}

void kgiOptionsDialog::selectBasePartRadio()
{
    // Without an application the part is empty. "RAnkle2" checks only the right foot, "LAnkle2"
    // only the left foot, and any other name, empty included, checks Body.
    const std::string part = app ? app->getSettings().addBasePart : std::string();
    w.rightFoot->setCheck(part == "RAnkle2");
    w.leftFoot->setCheck(part == "LAnkle2");
    w.body->setCheck(part != "RAnkle2" && part != "LAnkle2");
}

// --- refreshes ---

void kgiOptionsDialog::refreshAll()
{
    const kgiSettings* settings = app ? &app->getSettings() : nullptr;
    // Shows 0 when there is no application to read from.
    w.keysMax->setText(FXStringFormat("%d", settings ? settings->keysMax : 0));
    // The toolkit aborts on an item out of range: a port outside 1..16
    // leaves the combo without a current item.
    const int port = settings ? settings->robotComId : 0;
    // Worked example: a robotComId of 3 selects item 2 ("COM3"); a value of 0 or 17 gives -1.
    const int item = port >= 1 && port <= w.comPort->getNumItems() ? port - 1 : -1;
    w.comPort->setCurrentItem(item);
    kgiCharacter* character = currentCharacter();
    // Reset before refreshRows, so the count covers this refresh only. Without a character it
    // stays 0.
    lastChangedFields = 0;
    if (character)
        refreshRows();
    refreshKeyCount(character);
    // From here on, refreshJointValues also rewrites the rows; before the first refreshAll it only
    // updates the key count.
    refreshed = true;
    // Unlike refreshJointValues, this asks for a repaint straight away.
    update();
}

void kgiOptionsDialog::refreshJointValues()
{
    kgiCharacter* character = currentCharacter();
    lastChangedFields = 0;
    // Rows are skipped before the first refreshAll and while there is no character.
    if (refreshed && character)
        refreshRows();
    refreshKeyCount(character);
    // The application's redraw flush updates the window (one request for
    // many refreshes).
}

void kgiOptionsDialog::refreshRows()
{
    // Each row's text comes from its node: the node's name gives the joint record, the table gives
    // the angle, and servoText turns both into the number shown.
    kgiRobotJointTable* table = kgiRobotJointTable::instance();
    std::string value;
    for (int i = 0; i < jointCount; ++i) {
        ksgNode* node = rowNodes[static_cast<size_t>(i)];
        // Rows whose node is null (no name, name not found, or tree freed) keep whatever text they
        // had.
        if (node == nullptr)
            continue;
        const kgiJointRecord record = table->findJoint(node->getName());
        // A value that is not finite or does not fit an int keeps the text.
        if (!kgiOptionsData::servoText(table->getJointAngle(node), record, value))
            continue;
        // Only fields whose text really changed are written and counted, so a refresh that changes
        // nothing repaints no field.
        if (setChanged(w.valueFields[static_cast<size_t>(i)], FXString(value.c_str())))
            ++lastChangedFields;
    }
}

void kgiOptionsDialog::refreshKeyCount(const kgiCharacter* character)
{
    // Counts the character's key times; it is "0" without a character.
    const FXString count = FXStringFormat("%d", character ? static_cast<int>(character->getKeyTimes().size()) : 0);
    if (w.keyCount->getText() != count)
        w.keyCount->setText(count);
}

// --- language ---

void kgiOptionsDialog::applyLanguage()
{
    // Re-fetches every key used at construction; any caption added to a build step also needs a
    // line here.
    w.sampleGroup->setText(text(kgiLangKey::Spl_Motion));
    w.sampleRead->setText(text(kgiLangKey::Spl_Read));
    w.sampleAdd->setText(text(kgiLangKey::Spl_Add));
    w.sampleTab->setText(text(kgiLangKey::Sample));
    w.settingsTab->setText(text(kgiLangKey::Op_Settings));
    // The joint tab exists only if a character was current at build time.
    if (w.jointTab)
        w.jointTab->setText(text(kgiLangKey::Op_Rot));
    w.robotTab->setText(text(kgiLangKey::ROBOT_COM));
    w.collision->setText(text(kgiLangKey::Op_Colli));
    w.safety->setText(text(kgiLangKey::Op_Safety));
    w.keysMaxCaption->setText(text(kgiLangKey::Op_Keys_Max));
    w.keyCountCaption->setText(text(kgiLangKey::Op_Keys_Count));
    w.robotCom->setText(text(kgiLangKey::ROBOT_COM));
    w.motionGroup->setText(text(kgiLangKey::ROBOT_COM_Motion));
    w.allFree->setText(text(kgiLangKey::ROBOT_COM_All_Free));
    w.upperFree->setText(text(kgiLangKey::ROBOT_COM_Upper_Free));
    w.lowerFree->setText(text(kgiLangKey::ROBOT_COM_Lower_Free));
    w.teachGroup->setText(text(kgiLangKey::ROBOT_COM_Teach));
    w.poseGroup->setText(text(kgiLangKey::ROBOT_COM_GrPose));
    w.poseReflection->setText(text(kgiLangKey::ROBOT_COM_Pose_Reflection));
    w.robotInfo->setText(text(kgiLangKey::ROBOT_COM_Infomation));
    w.writeTmp->setText(text(kgiLangKey::ROBOT_COM_WriteTMP));
    w.playRemocon->setText(text(kgiLangKey::ROBOT_COM_PlayRimocon));
    w.writeIrc->setText(text(kgiLangKey::ROBOT_COM_WriteIRC));
    w.addList->setText(text(kgiLangKey::ROBOT_COM_AddList));
    w.delList->setText(text(kgiLangKey::ROBOT_COM_DelList));
    w.keysGroup->setText(text(kgiLangKey::Op_Keys));
    w.collisionGroup->setText(text(kgiLangKey::Op_Colli));
    w.basePartGroup->setText(text(kgiLangKey::Op_Add_base_part));
    w.body->setText(text(kgiLangKey::Op_ABP_Body));
    w.rightFoot->setText(text(kgiLangKey::Op_ABP_R_Foot));
    w.leftFoot->setText(text(kgiLangKey::Op_ABP_L_Foot));
    // The info window, if one is open, is relabelled along with this one.
    if (infoDialog)
        infoDialog->applyLanguage();
}

// --- joints ---

std::string kgiOptionsDialog::getJointFieldText(const std::string& jointName)
{
    // Returns the name field's text of the first row whose joint name matches, narrowed from the
    // field's text. With no match, or with no rows, it returns an empty string.
    for (int i = 0; i < jointCount; ++i)
        if (jointNames[static_cast<size_t>(i)] == jointName)
            return kgiNarrowString::toNarrowText(w.nameFields[static_cast<size_t>(i)]->getText());
    return std::string();
}

void kgiOptionsDialog::enableJointFields(bool on)
{
    // Only the value fields change state; the name fields keep theirs.
    for (int i = 0; i < jointCount; ++i) {
        FXTextField* field = w.valueFields[static_cast<size_t>(i)];
        if (on)
            field->enable();
        else
            field->disable();
    }
}

void kgiOptionsDialog::treeFreed(kgiCharacter*, ksgNode* root)
{
    // While the rows hold nodes their tree is alive, so its root address
    // names it; once dropped, later trees at the same address are not ours.
    if (rowTree == nullptr || root != rowTree)
        return;
    // After this point the rows hold no nodes, so refreshRows skips every row until the window is
    // built again.
    for (int i = 0; i < jointCount; ++i) {
        const size_t r = static_cast<size_t>(i);
        rowNodes[r] = nullptr;
        w.nameFields[r]->setUserData(nullptr);
        w.valueFields[r]->setUserData(nullptr);
    }
    // With rowTree null, any later tree freed at the same address is ignored by the check above.
    rowTree = nullptr;
}

// --- robot communication ---

void kgiOptionsDialog::openRobotTab()
{
    // The tab item opens its page on a press, as under the user's pointer,
    // and only while it is enabled.
    if (!w.robotTab)
        return;
    FXEvent press;
    press.type = SEL_LEFTBUTTONPRESS;
    press.code = LEFTBUTTON;
    // The tab item handles the press as if it came from the pointer; it opens its page only while
    // it is enabled.
    w.robotTab->handle(this, FXSEL(SEL_LEFTBUTTONPRESS, 0), &press);
}

void kgiOptionsDialog::setRobotComCheck(bool on)
{
    w.robotCom->setCheck(on);
    // Turning communication on only fixes the port. Turning it off also clears every check that
    // depends on the link.
    if (on) {
        w.comPort->disable();
    } else {
        // The pose read restarts only when at least one of the three free checks was on; it is
        // called once however many were set.
        if (w.allFree->getCheck() || w.upperFree->getCheck() || w.lowerFree->getCheck()) {
            if (app)
                app->restartPoseRead(false, 0);
            w.allFree->setCheck(false);
            w.upperFree->setCheck(false);
            w.lowerFree->setCheck(false);
        }
        w.poseReflection->setCheck(false);
        w.comPort->enable();
    }
    update();
}

void kgiOptionsDialog::warnRobotComOff()
{
    kgiCharacterServices& services = kgiCharacterServices::current();
    // The same warning is used by every session call that needs the robot-communication check.
    services.showMessage("Warning - 140", services.text(kgiLangKey::ROBOT_COM_No_Check));
}

void kgiOptionsDialog::setListItemText(const FXString& name, int n)
{
    // Without communication the user is warned and the list is left as it is.
    if (!w.robotCom->getCheck()) {
        warnRobotComOff();
        return;
    }
    // A short list file leaves fewer items than the session's entries.
    if (n < 0 || n >= w.remoconList->getNumItems())
        return;
    // n counts from 0 and the item shows it from 1: n = 4 with name "Walk" becomes "5:Walk".
    w.remoconList->setItemText(n, FXStringFormat("%d:", n + 1) + name);
}

void kgiOptionsDialog::setMotionSlotName(const char* name)
{
    if (!w.robotCom->getCheck()) {
        warnRobotComOff();
        return;
    }
    const int i = w.remoconList->getCurrentItem();
    // Only an item that is both current and selected is renamed; otherwise the call does nothing.
    if (i < 0 || i >= w.remoconList->getNumItems() || !w.remoconList->isItemSelected(i))
        return;
    // A null name is treated as an empty one.
    const FXString wide = kgiNarrowString::toWideText(name ? name : "");
    FXString item;
    // Worked example: i = 0 gives "M1   ", i = 9 gives "M10  ", i = 79 gives "M80  ", and i = 80
    // gives "S1   ". Items 80 and up are numbered afresh from S1.
    if (i < 9)
        item = FXStringFormat("M%d   ", i + 1);
    else if (i < 80)
        item = FXStringFormat("M%d  ", i + 1);
    else
        item = FXStringFormat("S%d   ", i - 79);
    w.remoconList->setItemText(i, item + wide);
}

void kgiOptionsDialog::uncheckRobotSync()
{
    // Nothing happens unless pose reflection is on, so the world's play state and the sync flag
    // are touched only when it was set.
    if (!w.poseReflection->getCheck())
        return;
    w.poseReflection->setCheck(false);
    kgiWorld::instance()->setPlaying(false);
    if (app)
        app->setRobotSyncFlag(false);
}

void kgiOptionsDialog::setStatusText(const FXString& t)
{
    // The session says its status at every step of the link: the same
    // words draw nothing anew.
    const FXString text = "Status: " + t;
    if (w.status->getText() == text)
        return;
    // The line keeps its height (setFixedLines): nothing below it moves.
    w.status->setText(text);
    // Repaints only when the text really changed.
    update();
}

void kgiOptionsDialog::showRobotInfo()
{
    // Each call replaces the info window: the old one is deleted and a new one opens at this
    // window's position.
    delete infoDialog;
    infoDialog = new kgiInfoDialog(this, app ? app->getAppIcon() : nullptr, getX(), getY(),
                                   text(kgiLangKey::ROBOT_COM_Infomation));
    // The window is made after the application's own create pass, so it must be created here
    // before it is filled and shown.
    infoDialog->create();
    infoDialog->fill();
    infoDialog->show();
}

// Returns false when the safety check has not been built.
bool kgiOptionsDialog::isCollisionSafetyOn() const { return w.safety && w.safety->getCheck(); }

// --- command-enable record ---

void kgiOptionsDialog::fillLockBytes(kgiOptionsCommandFlags& record, unsigned char value) const
{
    // Bytes 36 and 37 belong to no command of this window and keep what
    // the caller put there.
    for (int i = 0; i < kgiOptionsCommandFlags::SIZE; ++i)
        if (i != 36 && i != 37)
            record[i] = value;
}

// A 0 byte disables its widget in updateCommandStates: record[7] == 0, for example, greys the
// sample Read button.
void kgiOptionsDialog::lockAllCommands(kgiOptionsCommandFlags& record) { fillLockBytes(record, 0); }

// Sets every governed byte to 1, so every widget governedWidget names is enabled.
void kgiOptionsDialog::unlockAllCommands(kgiOptionsCommandFlags& record) { fillLockBytes(record, 1); }

FXWindow* kgiOptionsDialog::governedWidget(int byte) const
{
    // Bytes not listed here govern no widget of this window and give null.
    switch (byte) {
    case 0: return w.sampleTab;
    case 3: return w.jointTab;
    case 4: return w.robotTab;
    case 5: return w.settingsTab;
    case 7: return w.sampleRead;
    case 8: return w.sampleAdd;
    case 10: return w.sampleList;
    case 15: return w.robotCom;
    case 16: return w.comPort;
    case 17: return w.writeTmp;
    case 18: return w.remoconList;
    case 19: return w.addList;
    case 20: return w.delList;
    case 22: return w.writeIrc;
    case 23: return w.playRemocon;
    case 31: return w.poseReflection;
    case 32: return w.allFree;
    case 33: return w.upperFree;
    case 34: return w.lowerFree;
    case 35: return w.robotInfo;
    case 38: return w.body;
    case 39: return w.rightFoot;
    case 40: return w.leftFoot;
    default: return nullptr;
    }
}

void kgiOptionsDialog::updateCommandStates(const kgiOptionsCommandFlags& record)
{
    // Only bytes in GOVERNED_BYTES are checked. Any nonzero byte enables its widget.
    for (int byte : GOVERNED_BYTES) {
        FXWindow* widget = governedWidget(byte);
        // Byte 3 has no widget when the joint tab was not built.
        if (widget == nullptr)
            continue;
        if (record[byte])
            widget->enable();
        else
            widget->disable();
    }
}

// --- window ---

long kgiOptionsDialog::onClose(FXObject*, FXSelector, void*)
{
    // In lesson mode the close is swallowed and the window stays open.
    if (app && app->isLessonMode())
        return 1;
    // The window is hidden, not destroyed, so its rows, lists and checks keep their state for the
    // next show.
    hide();
    return 1;
}
