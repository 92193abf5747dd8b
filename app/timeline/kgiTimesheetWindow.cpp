/*
 * Builds and runs the timeline's main window: a menu bar and a tool bar on the top dock, a GL
 * timeline canvas below them, and the first 3D window when created. Fixed tables of menu lines,
 * tool buttons, icon files and pane keys drive construction. Every built menu line is recorded in
 * entries, so later passes can relabel it on a language switch or enable and disable it by command
 * number. Labels are copied from the application's language table into labels and read back by key
 * through label(). Command locks arrive as a kgiMainCommandLocks record whose slots
 * kgiMainCommandTable maps to a button, a pane, a menu line or one of two flags.
 */
#include "kgiTimesheetWindow.h"

#include "kgiMenuTitle.h"
#include "kgiTimesheetCanvas.h"

#include "kgi3dCanvas.h"
#include "kgi3dWindow.h"
#include "kgiApp.h"
#include "kgiCharacterServices.h"
#include "kgiLanguageTable.h"
#include "kgiNarrowString.h"
#include "kgiWidgetFonts.h"

#include "kutImg.h"
#include "kutPath.h"

#include <cstring>

// Ranges registered with FXMAPFUNCS depend on the identifiers being consecutive:
// ID_LANG_JPN..ID_LANG_ENG, ID_DRAW_FRAME..ID_DRAW_MILLISEC and the others each go to one handler
// that tells them apart by FXSELID.
FXDEFMAP(kgiTimesheetWindow) kgiTimesheetWindowMap[] = {
    // The close box asks the quit question as the quit command does.
    FXMAPFUNC(FX::SEL_CLOSE, 0, kgiTimesheetWindow::onCmdQuit),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_QUIT, kgiTimesheetWindow::onCmdQuit),
    FXMAPFUNCS(FX::SEL_COMMAND, kgiTimesheetWindow::ID_LANG_JPN, kgiTimesheetWindow::ID_LANG_ENG,
               kgiTimesheetWindow::onCmdLanguage),
    FXMAPFUNCS(FX::SEL_COMMAND, kgiTimesheetWindow::ID_DRAW_FRAME, kgiTimesheetWindow::ID_DRAW_MILLISEC,
               kgiTimesheetWindow::onCmdTimeDisplay),
    // File, media and window commands (kgiTimesheetCommands.cpp).
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_LOAD_TIMESHEET, kgiTimesheetWindow::onCmdLoadTimesheet),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_ADD_TIMESHEET, kgiTimesheetWindow::onCmdAddTimesheet),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_SAVE_TIMESHEET, kgiTimesheetWindow::onCmdSaveTimesheet),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_SAVE_TIMESHEET_AS, kgiTimesheetWindow::onCmdSaveTimesheetAs),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_ADD_MOTION, kgiTimesheetWindow::onCmdAddMotion),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_NEW, kgiTimesheetWindow::onCmdNew),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_IMPORT_PSF, kgiTimesheetWindow::onCmdImportPsf),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_LOAD_MDM, kgiTimesheetWindow::onCmdLoadMdm),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_ADD_MDM, kgiTimesheetWindow::onCmdAddMdm),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_SAVE_MDM, kgiTimesheetWindow::onCmdSaveMdm),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_SAVE_MDM_AS, kgiTimesheetWindow::onCmdSaveMdmAs),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_MEDIA_ADD, kgiTimesheetWindow::onCmdMediaAdd),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_MEDIA_REMOVE, kgiTimesheetWindow::onCmdMediaRemove),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_UNLOAD, kgiTimesheetWindow::onCmdUnload),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_POSE_SAVE, kgiTimesheetWindow::onCmdPoseSave),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_POSE_LOAD, kgiTimesheetWindow::onCmdPoseLoad),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_MEDIA_WINDOW, kgiTimesheetWindow::onCmdMediaWindow),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_AUX_WINDOW, kgiTimesheetWindow::onCmdAuxWindow),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_OPTIONS, kgiTimesheetWindow::onCmdOptions),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_HELP, kgiTimesheetWindow::onCmdHelp),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_ABOUT, kgiTimesheetWindow::onCmdAbout),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_AGENT, kgiTimesheetWindow::onCmdAgent),
    // Pose, key, view and tool commands and the keyboard
    // (kgiTimesheetEditCommands.cpp).
    FXMAPFUNC(FX::SEL_KEYPRESS, 0, kgiTimesheetWindow::onKeyPress),
    FXMAPFUNC(FX::SEL_KEYRELEASE, 0, kgiTimesheetWindow::onKeyRelease),
    FXMAPFUNC(FX::SEL_FOCUSOUT, 0, kgiTimesheetWindow::onFocusOut),
    FXMAPFUNCS(FX::SEL_COMMAND, kgiTimesheetWindow::ID_SPARE_64, kgiTimesheetWindow::ID_SPARE_66,
               kgiTimesheetWindow::onCmdNothing),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_SPARE_104, kgiTimesheetWindow::onCmdNothing),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_POSE_RESET, kgiTimesheetWindow::onCmdPoseReset),
    FXMAPFUNCS(FX::SEL_COMMAND, kgiTimesheetWindow::ID_POSE_UNDO, kgiTimesheetWindow::ID_POSE_REDO,
               kgiTimesheetWindow::onCmdPoseStep),
    FXMAPFUNCS(FX::SEL_COMMAND, kgiTimesheetWindow::ID_POSE_WORLD_FLIP, kgiTimesheetWindow::ID_POSE_LOCAL_FLIP,
               kgiTimesheetWindow::onCmdPoseFlip),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_MIRROR_MODE, kgiTimesheetWindow::onCmdMirrorMode),
    FXMAPFUNCS(FX::SEL_COMMAND, kgiTimesheetWindow::ID_KEYS_UNDO, kgiTimesheetWindow::ID_KEYS_REDO,
               kgiTimesheetWindow::onCmdKeysStep),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_KEYS_CUT, kgiTimesheetWindow::onCmdKeyEdit),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_KEYS_COPY, kgiTimesheetWindow::onCmdKeysCopy),
    FXMAPFUNCS(FX::SEL_COMMAND, kgiTimesheetWindow::ID_KEYS_PASTE, kgiTimesheetWindow::ID_KEYS_DELETE,
               kgiTimesheetWindow::onCmdKeyEdit),
    FXMAPFUNCS(FX::SEL_COMMAND, kgiTimesheetWindow::ID_KEYS_COPY_RANGE, kgiTimesheetWindow::ID_KEYS_FLIP_RANGE,
               kgiTimesheetWindow::onCmdRangeEdit),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_VIEW_NEW, kgiTimesheetWindow::onCmdViewNew),
    FXMAPFUNCS(FX::SEL_COMMAND, kgiTimesheetWindow::ID_UP_AXIS_1, kgiTimesheetWindow::ID_VIEWPOINT_MODE_1,
               kgiTimesheetWindow::onCmdViewAxes),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_ROBOT_COM, kgiTimesheetWindow::onCmdRobotCom),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_ZOOM, kgiTimesheetWindow::onCmdZoom),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_REPEAT, kgiTimesheetWindow::onCmdRepeat),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_AUTO_RETURN, kgiTimesheetWindow::onCmdAutoReturn),
    FXMAPFUNC(FX::SEL_COMMAND, kgiTimesheetWindow::ID_CURVE_EDITOR, kgiTimesheetWindow::onCmdCurveEditor),
};

FXIMPLEMENT(kgiTimesheetWindow, FX::FXMainWindow, kgiTimesheetWindowMap, ARRAYNUMBER(kgiTimesheetWindowMap))

static_assert(static_cast<int>(FX::FXMainWindow::ID_LAST) == static_cast<int>(kgiMainCommandIds::ID_LOAD_TIMESHEET),
              "the main window's commands follow the toolkit's identifiers");
// Both assertions pin the numbering: the window's own commands start right after the toolkit's
// last identifier, and quit shares the application's quit number, so either one routes to
// onCmdQuit.
static_assert(static_cast<int>(FX::FXApp::ID_QUIT) == static_cast<int>(kgiMainCommandIds::ID_QUIT), "quit is the toolkit's quit identifier");

// Entry i is the file loaded into icons[i], so each name must sit at the index of its ICON_
// constant.
const char* const kgiTimesheetWindow::ICON_FILES[ICON_COUNT] = {
    "open.bmp", "save.bmp", "copy.bmp", "cut.bmp", "paste.bmp", "undo.bmp",
    "redo.bmp", "pose_undo.bmp", "pose_redo.bmp", "new.bmp", "zoom.bmp", "agent.bmp"};

// Pane p takes its title from PANE_KEYS[p] and its lines from MENUS[p], so the two arrays must
// stay in the same order.
const char* const kgiTimesheetWindow::PANE_KEYS[PANE_COUNT] = {
    kgiLangKey::File, kgiLangKey::View, kgiLangKey::Pose, kgiLangKey::Keys, kgiLangKey::Tools, kgiLangKey::Help};

namespace {

using Window = kgiTimesheetWindow;

// One line of a menu: a command, a check or (key null) a separator.
struct MenuLine {
    const char* key;
    // Indexes icons; -1 gives a line with no picture.
    int icon;  // Window::Icon, or -1
    // Sent to the window as the selector of the menu widget.
    int command;
    // True builds an FXMenuCheck instead of an FXMenuCommand.
    bool check;
    // True takes the text from the application's language table rather than the window's labels.
    bool appText;
};

// A null key is the only separator test in buildMenus.
constexpr MenuLine SEPARATOR{nullptr, -1, 0, false, false};
constexpr MenuLine command(const char* key, int command, int icon = -1) { return {key, icon, command, false, false}; }
constexpr MenuLine check(const char* key, int command) { return {key, -1, command, true, false}; }
constexpr MenuLine appCommand(const char* key, int command) { return {key, -1, command, false, true}; }

namespace K = kgiLangKey;

const MenuLine FILE_MENU[] = {
    command(K::File_New, Window::ID_NEW),
    command(K::File_Open, Window::ID_LOAD_MDM, Window::ICON_OPEN),
    command(K::File_Save, Window::ID_SAVE_MDM, Window::ICON_SAVE),
    command(K::File_Save_as, Window::ID_SAVE_MDM_AS),
    SEPARATOR,
    command(K::File_Motion_Add, Window::ID_ADD_MDM),
    SEPARATOR,
    command(K::Import_PSF, Window::ID_IMPORT_PSF),
    SEPARATOR,
    appCommand(K::Media_Add, Window::ID_MEDIA_ADD),
    appCommand(K::Media_Remove, Window::ID_MEDIA_REMOVE),
    SEPARATOR,
    command(K::File_Quit, Window::ID_QUIT),
};
const MenuLine VIEW_MENU[] = {
    command(K::View_New, Window::ID_VIEW_NEW, Window::ICON_NEW),
    check(K::View_Media_Window, Window::ID_MEDIA_WINDOW),
    SEPARATOR,
};
const MenuLine POSE_MENU[] = {
    command(K::Pose_Undo, Window::ID_POSE_UNDO, Window::ICON_POSE_UNDO),
    command(K::Pose_Redo, Window::ID_POSE_REDO, Window::ICON_POSE_REDO),
    SEPARATOR,
    command(K::Pose_Reset, Window::ID_POSE_RESET),
    SEPARATOR,
    command(K::Pose_Local_flip, Window::ID_POSE_LOCAL_FLIP),
    command(K::Pose_World_flip, Window::ID_POSE_WORLD_FLIP),
    SEPARATOR,
    command(K::Pose_Save, Window::ID_POSE_SAVE),
    command(K::Pose_Load, Window::ID_POSE_LOAD),
};
const MenuLine KEYS_MENU[] = {
    command(K::Keys_Undo, Window::ID_KEYS_UNDO, Window::ICON_UNDO),
    command(K::Keys_Redo, Window::ID_KEYS_REDO, Window::ICON_REDO),
    SEPARATOR,
    command(K::Keys_Copy, Window::ID_KEYS_COPY, Window::ICON_COPY),
    command(K::Keys_Cut, Window::ID_KEYS_CUT, Window::ICON_CUT),
    command(K::Keys_Paste, Window::ID_KEYS_PASTE, Window::ICON_PASTE),
    command(K::Keys_Delete, Window::ID_KEYS_DELETE),
    SEPARATOR,
    command(K::Keys_Copy_range, Window::ID_KEYS_COPY_RANGE),
    command(K::Keys_Flip_range, Window::ID_KEYS_FLIP_RANGE),
    command(K::Keys_Delete_range, Window::ID_KEYS_DELETE_RANGE),
};
const MenuLine TOOLS_MENU[] = {
    check(K::Auto_Return, Window::ID_AUTO_RETURN),
    SEPARATOR,
    check(K::Draw_Frame, Window::ID_DRAW_FRAME),
    check(K::Draw_MilliSec, Window::ID_DRAW_MILLISEC),
    SEPARATOR,
};
const MenuLine HELP_MENU[] = {
    command(K::Help_Help, Window::ID_HELP),
    SEPARATOR,
    command(K::Help_About, Window::ID_ABOUT),
};

struct MenuDef {
    const MenuLine* lines;
    size_t count;
};
// Deduces N from the array, so adding a line to a menu needs no count to be edited.
template <size_t N>
constexpr MenuDef menu(const MenuLine (&lines)[N]) { return {lines, N}; }
const MenuDef MENUS[Window::PANE_COUNT] = {menu(FILE_MENU), menu(VIEW_MENU), menu(POSE_MENU),
                                          menu(KEYS_MENU), menu(TOOLS_MENU), menu(HELP_MENU)};

// The tool-bar buttons left to right; separators stand before the marked
// ones.
struct ButtonDef {
    int icon;  // -1: never an icon
    // Used only when the icon did not load. A null fallback leaves the text empty until
    // applyLabels writes the Tool_Option label.
    const char* fallback;  // null: the Tool_Option text
    int command;
    // Example: the bar reads grip, Open, Save, |, Undo, Redo, |, Copy, Cut, Paste, |, Zoom, | |,
    // option, |, agent.
    int separatorsBefore;
};
const ButtonDef BUTTONS[Window::BUTTON_COUNT] = {
    {Window::ICON_OPEN, "Open", Window::ID_LOAD_MDM, 0},
    {Window::ICON_SAVE, "Save", Window::ID_SAVE_MDM, 0},
    {Window::ICON_UNDO, "Undo", Window::ID_KEYS_UNDO, 1},
    {Window::ICON_REDO, "Redo", Window::ID_KEYS_REDO, 0},
    {Window::ICON_COPY, "Copy", Window::ID_KEYS_COPY, 1},
    {Window::ICON_CUT, "Cut", Window::ID_KEYS_CUT, 0},
    {Window::ICON_PASTE, "Paste", Window::ID_KEYS_PASTE, 0},
    {Window::ICON_ZOOM, "Zoom", Window::ID_ZOOM, 1},
    {-1, nullptr, Window::ID_OPTIONS, 2},
    {Window::ICON_AGENT, "Vevur", Window::ID_AGENT, 1},
};
// Indexes into BUTTONS: the option button is relabelled with the language, and the agent button is
// pushed to the right end.
constexpr int OPTION_BUTTON = 8;
constexpr int AGENT_BUTTON = 9;

// Linear search of the window keys by string content, returning the slot or -1 when the key is not
// among them.
int windowSlot(const char* key) {
    for (int i = 0; i < kgiLangKey::WINDOW_KEY_COUNT; ++i)
        if (std::strcmp(kgiLangKey::WINDOW_KEYS[i], key) == 0) return i;
    return -1;
}

// The toolkit's normal font as it was before the first switch to Japanese.
FX::FXString& defaultFontName() {
    // Empty until applyLanguageFont first runs; it is then filled once and kept, so a switch back
    // from Japanese restores this name.
    static FX::FXString name;
    return name;
}

// Marks every window below w for layout and repaint.
void relayoutTree(FX::FXWindow* w) {
    // Depth first, so children are marked before their parent.
    for (FX::FXWindow* c = w->getFirst(); c; c = c->getNext()) relayoutTree(c);
    w->recalc();
    w->update();
}

} // namespace

// Widgets are built in a fixed order. Icons load before the bars that use them, and the bars and
// menus exist before setLanguage and setTimeDisplay write text and checks into them.
kgiTimesheetWindow::kgiTimesheetWindow(kgiApp* app)
    : FX::FXMainWindow(app, "Time Line", nullptr, nullptr, FX::DECOR_ALL, 5, 30, 1024, 188, 0, 0, 0, 0, 0, 0),
      application(app) {
    setIcon(app->getAppIcon());
    loadToolbarIcons();

    // Only docks[0] receives a bar here.
    docks[0] = new FX::FXDockSite(this, FX::LAYOUT_SIDE_TOP | FX::LAYOUT_FILL_X);
    docks[1] = new FX::FXDockSite(this, FX::LAYOUT_SIDE_BOTTOM | FX::LAYOUT_FILL_X);
    docks[2] = new FX::FXDockSite(this, FX::LAYOUT_SIDE_LEFT | FX::LAYOUT_FILL_Y);
    docks[3] = new FX::FXDockSite(this, FX::LAYOUT_SIDE_RIGHT | FX::LAYOUT_FILL_Y);

    // Each bar gets its own shell to float in when it is torn off the dock.
    menuShell = new FX::FXToolBarShell(this, FX::FRAME_RAISED, 0, 0, 0, 0, 4, 4);
    menuBar = new FX::FXMenuBar(docks[0], menuShell, FX::LAYOUT_FILL_X | FX::FRAME_RAISED, 0, 0, 0, 0, 3, 3, 2, 2,
                                4, 4);
    toolShell = new FX::FXToolBarShell(this, FX::FRAME_RAISED, 0, 0, 0, 0, 4, 4);
    // LAYOUT_DOCK_NEXT puts the tool bar on a new row under the menu bar.
    toolBar = new FX::FXToolBar(docks[0], toolShell, FX::LAYOUT_DOCK_NEXT | FX::LAYOUT_FILL_X | FX::FRAME_RAISED,
                                0, 0, 0, 0, 3, 3, 2, 2, 4, 4);
    buildToolBar();
    buildMenus();
    toolTip = new FX::FXToolTip(app, 0);

    setLanguage(app->getSettings().language);
    setTimeDisplay(app->getSettings().drawNo);

    visual = new FX::FXGLVisual(app, FX::VISUAL_DOUBLEBUFFER);
    // Created after the dock sites, so it fills the space they leave.
    canvas = new kgiTimesheetCanvas(this, visual, this, ID_TIMELINE_CANVAS, FX::LAYOUT_FILL_X | FX::LAYOUT_FILL_Y, 0,
                                    0, 800, 200);

    // Folders are paths: they stay as the file system gives them.
    lastTimesheetFolder = app->getBaseDir().c_str();
    lastPoseFolder = app->getBaseDir().c_str();
    // The window starts with no key held and with refresh and shortcuts enabled, until
    // updateCommandStates changes them.
    keyLatch = kgi3dKeyLatch();
    refreshEnabled = 1;
    shortcutsEnabled = 1;
}

kgiTimesheetWindow::~kgiTimesheetWindow() {
    // Clears the application's pointers to this window and its canvas only when they still point
    // here.
    if (application && application->getMainWindow() == this) {
        application->setMainWindow(nullptr);
        if (application->getTimelineCanvas() == canvas) application->setTimelineCanvas(nullptr);
    }
    // The toolkit leaves owned windows to their own end; the 3D windows
    // would keep a dangling owner, so they go first.
    for (FX::FXWindow* w = getApp()->getRootWindow()->getFirst(); w;) {
        // The next sibling is read before w may be deleted.
        FX::FXWindow* next = w->getNext();
        if (w->getOwner() == this && w->isMemberOf(FXMETACLASS(kgi3dWindow))) delete w;
        w = next;
    }
    // Nulled after deletion so no later pass reads a freed icon.
    for (FX::FXIcon*& icon : icons) {
        delete icon;
        icon = nullptr;
    }
    // The titles go with the menu bar; their panes are the window's.
    for (FX::FXMenuTitle* title : titles)
        if (title) title->setMenu(nullptr);
    for (FX::FXMenuPane*& pane : panes) {
        delete pane;
        pane = nullptr;
    }
    // The widgets were children of the panes deleted above, so the recorded pointers are dropped.
    entries.clear();
    delete toolTip;
    toolTip = nullptr;
    // The floating windows of the menu bar and the tool bar are owned, not
    // children: they would stay, with a bar floating in them whose buttons
    // and titles still send to this window.
    delete toolShell;
    toolShell = nullptr;
    delete menuShell;
    menuShell = nullptr;
    // The canvas before the visual it draws with.
    delete canvas;
    canvas = nullptr;
    delete visual;
    visual = nullptr;
}

void kgiTimesheetWindow::loadToolbarIcons() {
    // Icons are read from <base dir>/icons/toolbar.
    const std::string folder = kutAppendPath(kutAppendPath(application->getBaseDir(), "icons"), "toolbar");
    for (int i = 0; i < ICON_COUNT; ++i) {
        // A file that fails to load leaves a null slot. Buttons then show their fallback text, and
        // menu lines show no picture.
        icons[static_cast<size_t>(i)] = nullptr;
        // The pixels go to the icon, which frees them.
        kutFoxImg bitmap(false);
        if (!bitmap.loadBitmap(kutPrependPath(folder, ICON_FILES[i]))) continue;
        // With IMAGE_ALPHACOLOR the light-gray pixels become transparent.
        auto* icon = new FX::FXIcon(getApp(), reinterpret_cast<FX::FXColor*>(bitmap.getPixels()),
                                    FXRGB(192, 192, 192), FX::IMAGE_ALPHACOLOR | FX::IMAGE_OWNED,
                                    bitmap.getWidth(), bitmap.getHeight());
        // Every icon is shown at 16 by 16, whatever the file's size.
        icon->scale(16, 16);
        icons[static_cast<size_t>(i)] = icon;
    }
}

void kgiTimesheetWindow::buildToolBar() {
    // The grip comes first so it sits at the left of the bar.
    new FX::FXToolBarGrip(toolBar, toolBar, FX::FXToolBar::ID_TOOLBARGRIP, FX::TOOLBARGRIP_DOUBLE);
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        const ButtonDef& def = BUTTONS[i];
        for (int s = 0; s < def.separatorsBefore; ++s)
            new FX::FXVerticalSeparator(toolBar, FX::SEPARATOR_GROOVE | FX::LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 1, 1);
        FX::FXIcon* icon = def.icon >= 0 ? icons[static_cast<size_t>(def.icon)] : nullptr;
        FX::FXString text;
        // The text is set only when there is no icon, so a loaded icon gives a picture-only
        // button.
        if (!icon) text = def.fallback ? def.fallback : "";
        FX::FXuint opts = FX::BUTTON_TOOLBAR | FX::FRAME_RAISED;
        if (i == AGENT_BUTTON) opts |= FX::LAYOUT_RIGHT;
        auto* b = new FX::FXButton(toolBar, text, icon, this, static_cast<FX::FXSelector>(def.command), opts, 0, 0, 0,
                                   0, 2, 2, 2, 2);
        if (def.command == ID_ZOOM) b->setTipText("Zoom");
        buttons[static_cast<size_t>(i)] = b;
        // Records the button and its command under the same index, which lockWidget searches to
        // find a button by command.
        buttonCommands[static_cast<size_t>(i)] = def.command;
    }
}

void kgiTimesheetWindow::buildMenus() {
    for (int p = 0; p < PANE_COUNT; ++p) {
        // Panes are owned by the window, not by the titles, which is why the destructor deletes
        // them itself.
        auto* pane = new FX::FXMenuPane(this);
        panes[static_cast<size_t>(p)] = pane;
        const MenuDef& def = MENUS[p];
        for (size_t i = 0; i < def.count; ++i) {
            const MenuLine& line = def.lines[i];
            if (!line.key) {
                new FX::FXMenuSeparator(pane);
                continue;
            }
            const FX::FXSelector sel = static_cast<FX::FXSelector>(line.command);
            FX::FXMenuCaption* widget = nullptr;
            if (line.check) {
                // Text is left empty here. applyLabels fills it once the language is known.
                widget = new FX::FXMenuCheck(pane, FX::FXString(), this, sel, 0);
            } else {
                FX::FXIcon* icon = line.icon >= 0 ? icons[static_cast<size_t>(line.icon)] : nullptr;
                widget = new FX::FXMenuCommand(pane, FX::FXString(), icon, this, sel, 0);
            }
            // entries and entryPanes grow together, so index k in both describes the same menu
            // line.
            entries.push_back({widget, line.command, line.key, line.appText, line.check});
            entryPanes.push_back(p);
        }
    }
    // Titles are made only after every pane exists, in pane order.
    for (int p = 0; p < PANE_COUNT; ++p)
        titles[static_cast<size_t>(p)] = new kgiMenuTitle(menuBar, FX::FXString(), nullptr, panes[static_cast<size_t>(p)]);
}

void kgiTimesheetWindow::create() {
    // The window must exist before the 3D window that it owns is created.
    FX::FXMainWindow::create();
    // The first 3D window; it registers its canvas with the application and
    // deletes itself when closed.
    auto* view = new kgi3dWindow(this, "3DView", 20, 250, 640, 450);
    view->create();
    // The shells and tool tip are owned, not children, so each needs its own create call.
    menuShell->create();
    toolShell->create();
    toolTip->create();
    for (FX::FXIcon* icon : icons)
        if (icon) icon->create();
    // Shown last, after every resource above has been created.
    show();
}

FX::FXButton* kgiTimesheetWindow::getButton(int i) const {
    // Out-of-range indices give null rather than reading past the arrays. getMenuPane and
    // getMenuTitle below do the same.
    return i >= 0 && i < BUTTON_COUNT ? buttons[static_cast<size_t>(i)] : nullptr;
}

FX::FXMenuPane* kgiTimesheetWindow::getMenuPane(int i) const {
    return i >= 0 && i < PANE_COUNT ? panes[static_cast<size_t>(i)] : nullptr;
}

FX::FXMenuTitle* kgiTimesheetWindow::getMenuTitle(int i) const {
    return i >= 0 && i < PANE_COUNT ? titles[static_cast<size_t>(i)] : nullptr;
}

FX::FXMenuCaption* kgiTimesheetWindow::findMenuEntry(int command, bool check) const {
    for (const MenuEntry& e : entries)
        if (e.command == command && e.check == check) return e.widget;
    return nullptr;
}

FX::FXMenuCheck* kgiTimesheetWindow::findMenuCheck(int command) const {
    return static_cast<FX::FXMenuCheck*>(findMenuEntry(command, true));
}

int kgiTimesheetWindow::paneIndexOf(const char* key) const {
    for (int p = 0; p < PANE_COUNT; ++p)
        if (key && std::strcmp(PANE_KEYS[p], key) == 0) return p;
    return -1;
}

FX::FXWindow* kgiTimesheetWindow::lockWidget(int i) const {
    // Maps lock slot i to the widget it greys out. A slot that matches no built widget gives null,
    // which updateCommandStates skips.
    const kgiLockTarget t = kgiMainCommandTable::target(i);
    switch (t.kind) {
    case kgiLockTarget::BUTTON:
        for (int b = 0; b < BUTTON_COUNT; ++b)
            if (buttonCommands[static_cast<size_t>(b)] == t.command) return buttons[static_cast<size_t>(b)];
        return nullptr;
    case kgiLockTarget::PANE:
        return getMenuPane(paneIndexOf(t.paneKey));
    case kgiLockTarget::MENU_COMMAND:
        return findMenuEntry(t.command, false);
    case kgiLockTarget::MENU_CHECK:
        return findMenuEntry(t.command, true);
    default:
        return nullptr;
    }
}

const FX::FXString& kgiTimesheetWindow::label(const char* key) const {
    // A null or unknown key returns this shared empty string, so callers always get a valid
    // reference.
    static const FX::FXString none;
    const int slot = key ? windowSlot(key) : -1;
    return slot >= 0 ? labels[static_cast<size_t>(slot)] : none;
}

FX::FXWindow* kgiTimesheetWindow::timelineCanvas() { return canvas; }

void kgiTimesheetWindow::showMotionStart() {
    // Does nothing when there is no canvas.
    if (canvas) canvas->showStart();
}

void kgiTimesheetWindow::setStartFolders(const std::string& timesheetFolder, const std::string& poseFolder) {
    // Copied into the window's own strings, so the arguments need not outlive the call.
    lastTimesheetFolder = timesheetFolder.c_str();
    lastPoseFolder = poseFolder.c_str();
}

// --- commands ---

long kgiTimesheetWindow::onCmdQuit(FX::FXObject*, FX::FXSelector, void*) {
    kgiCharacterServices& services = kgiCharacterServices::current();
    const std::string caption = kgiNarrowString::toNarrowText(label(kgiLangKey::File_Quit));
    // On No, returning 1 consumes the message, so neither the close box nor the menu closes the
    // window.
    if (!services.askYesNo(caption, services.text(kgiLangKey::Me_QuitCheck))) return 1;
    // A write to the robot that is running ends first (the application
    // ends the loop then).
    if (application)
        application->quitAfterRobotWrite();
    else
        getApp()->exit(0);
    return 1;
}

long kgiTimesheetWindow::onCmdLanguage(FX::FXObject*, FX::FXSelector sel, void*) {
    // Any identifier in the range other than ID_LANG_JPN selects English.
    changeLanguage(FXSELID(sel) == ID_LANG_JPN ? kgiLanguageTable::JAPANESE : kgiLanguageTable::ENGLISH);
    return 1;
}

long kgiTimesheetWindow::onCmdTimeDisplay(FX::FXObject*, FX::FXSelector sel, void*) {
    // ID_DRAW_MILLISEC gives mode 1, and ID_DRAW_FRAME gives mode 0.
    setTimeDisplay(FXSELID(sel) == ID_DRAW_MILLISEC ? 1 : 0);
    return 1;
}

void kgiTimesheetWindow::setTimeDisplay(int mode) {
    FX::FXMenuCheck* frames = findMenuCheck(ID_DRAW_FRAME);
    FX::FXMenuCheck* seconds = findMenuCheck(ID_DRAW_MILLISEC);
    // The two checks work as a pair: mode 1 ticks milliseconds and clears frames, and mode 0 does
    // the opposite. Any other mode changes neither the checks nor the setting, but the views are
    // still redrawn.
    if (mode == 1 || mode == 0) {
        if (seconds) seconds->setCheck(mode == 1);
        if (frames) frames->setCheck(mode == 0);
        application->getSettings().drawNo = mode;
    }
    application->redrawViews();
}

// --- language ---

void kgiTimesheetWindow::setLanguage(int language) {
    // Loads the table before copying from it, so labels take the new language's text.
    application->loadLanguage(language);
    const kgiLanguageTable& table = application->getLanguageTable();
    for (int i = 0; i < kgiLangKey::WINDOW_KEY_COUNT; ++i) labels[static_cast<size_t>(i)] = table.windowText(i);
    // The font follows the language stored in the settings, not the argument.
    applyLanguageFont(application->getSettings().language);
    application->relabelOptionsDialog();
    // Runs last, after labels holds the new text.
    applyLabels();
}

void kgiTimesheetWindow::changeLanguage(int language) {
    setLanguage(language);
    // The popup menu, the camera images and a full redraw are refreshed only on a change, not by
    // the constructor's setLanguage.
    if (canvas) canvas->rebuildPopupMenu();
    // The camera buttons carry words, so every 3D canvas takes the pictures
    // of the new language.
    for (kgiViewCanvas* view : application->getCanvases())
        if (auto* view3d = dynamic_cast<kgi3dCanvas*>(view))
            view3d->loadCameraButtonImages();
    application->redrawAll();
}

FX::FXString kgiTimesheetWindow::entryText(const MenuEntry& e) const {
    // appText lines, the media lines of the File menu, read the application's table. The rest read
    // the window's labels.
    return e.appText ? application->languageText(e.key) : label(e.key);
}

void kgiTimesheetWindow::applyLabels() {
    for (int p = 0; p < PANE_COUNT; ++p)
        if (titles[static_cast<size_t>(p)]) titles[static_cast<size_t>(p)]->setText(label(PANE_KEYS[p]));
    for (const MenuEntry& e : entries) e.widget->setText(entryText(e));
    // Only the option button carries translated text; the other buttons keep icons or fixed
    // English fallbacks.
    if (buttons[OPTION_BUTTON]) buttons[OPTION_BUTTON]->setText(label(kgiLangKey::Tool_Option));
}

void kgiTimesheetWindow::applyLanguageFont(int language) {
    FX::FXFont* font = getApp()->getNormalFont();
    if (!font) return;
    FX::FXString& original = defaultFontName();
    // Captures the toolkit's font name on the first call, before any Japanese font has replaced
    // it.
    if (original.empty()) original = font->getFont();
    FX::FXString wanted = original;
    if (language == kgiLanguageTable::JAPANESE) {
        FX::FXFont probe(getApp(), kgiJapaneseFontDesc(*font));
        // The probe asks the toolkit for a Japanese font based on the current one, and the name it
        // reports is used.
        wanted = probe.getFont();
    }
    // Returns when the font is already the wanted one, such as English at start-up, so the font is
    // not rebuilt.
    if (wanted == font->getFont()) return;
    // A font with no id has not been created yet, so setting its name is enough and takes effect
    // when it is created.
    const bool created = font->id() != 0;
    if (created) font->destroy();
    font->setFont(wanted);
    if (created) {
        font->create();
        // A created font is rebuilt with the new name, and every window is laid out again because
        // text sizes change.
        relayoutTree(getApp()->getRootWindow());
    }
}

// --- command locks ---

void kgiTimesheetWindow::updateCommandStates(const kgiMainCommandLocks& record) {
    // A nonzero record[i] enables the slot. The SHORTCUTS and REFRESH slots set flags instead of
    // widgets.
    for (int i = 0; i < kgiMainCommandLocks::SIZE; ++i) {
        const kgiLockTarget t = kgiMainCommandTable::target(i);
        if (t.kind == kgiLockTarget::SHORTCUTS) {
            shortcutsEnabled = record[i];
        } else if (t.kind == kgiLockTarget::REFRESH) {
            refreshEnabled = record[i];
        } else if (FX::FXWindow* w = lockWidget(i)) {
            if (record[i])
                w->enable();
            else
                w->disable();
        }
    }
}

// Only fills the record. Nothing on screen changes until it is passed to updateCommandStates.
void kgiTimesheetWindow::lockAllCommands(kgiMainCommandLocks& record) { kgiMainCommandTable::fill(record, 0); }

// Same as lockAllCommands, with every slot set to 1.
void kgiTimesheetWindow::unlockAllCommands(kgiMainCommandLocks& record) { kgiMainCommandTable::fill(record, 1); }
