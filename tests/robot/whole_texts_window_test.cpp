// Every button, label, check, tab and group title of the program's windows
// shows its whole text, in English and in Japanese: the main window with
// its menus, its 3D window, the Options window on each of its pages, the
// Robot Information window with its values, the version box, the name box,
// a question and the boxes of the key and joint limits and of a joint
// value that is no number as the program shows them, their buttons in the
// language's words; and every page of every lesson in the message plug-in's
// window, at the size the program asks for it. A widget is cut when it is
// narrower or lower than its text needs, or reaches beyond the widget that
// holds it. The Options window's joint fields keep their fixed widths
// meanwhile, and the window stays on the screen.
#include "lesson_walk_rig.h"

#include "kgiInfoDialog.h"
#include "kgiLangKeys.h"
#include "kgiLanguageTable.h"
#include "kgiLessonManager.h"
#include "kgiMessage.h"
#include "kgiMessageBox.h"
#include "kgiMsgWindowHost.h"
#include "kgiOptionsDialog.h"
#include "kgiTimesheetWindow.h"
#include "kgiVersionDialog.h"
#include "kgiViewCanvas.h"

#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Walk = kgiLessonWalk;

bool showsText(const FX::FXWindow* w)
{
    return w->isMemberOf(FXMETACLASS(FX::FXLabel)) || w->isMemberOf(FXMETACLASS(FX::FXGroupBox)) ||
           w->isMemberOf(FXMETACLASS(FX::FXMenuCaption));
}

std::string textOf(FX::FXWindow* w)
{
    if (w->isMemberOf(FXMETACLASS(FX::FXLabel)))
        return static_cast<FX::FXLabel*>(w)->getText().text();
    if (w->isMemberOf(FXMETACLASS(FX::FXGroupBox)))
        return static_cast<FX::FXGroupBox*>(w)->getText().text();
    return static_cast<FX::FXMenuCaption*>(w)->getText().text();
}

// The widgets below `window` whose text is cut, described. What a scrolled
// area holds may reach beyond it by design, and is left out.
void collectCut(FX::FXWindow* window, std::vector<std::string>& cut)
{
    for (FX::FXWindow* w = window->getFirst(); w; w = w->getNext()) {
        if (!w->shown() || w->isMemberOf(FXMETACLASS(FX::FXScrollArea)))
            continue;
        if (showsText(w) && !textOf(w).empty()) {
            const bool small = w->getWidth() < w->getDefaultWidth() || w->getHeight() < w->getDefaultHeight();
            const bool outside = w->getX() < 0 || w->getY() < 0 || w->getX() + w->getWidth() > window->getWidth() ||
                                 w->getY() + w->getHeight() > window->getHeight();
            if (small || outside)
                cut.push_back(std::string(w->getClassName()) + " \"" + textOf(w) + "\" " +
                              std::to_string(w->getWidth()) + "x" + std::to_string(w->getHeight()) + " needs " +
                              std::to_string(w->getDefaultWidth()) + "x" + std::to_string(w->getDefaultHeight()) +
                              (outside ? " (beyond its holder)" : ""));
        }
        collectCut(w, cut);
    }
}

void expectWhole(FX::FXWindow* shell, const std::string& name)
{
    SCOPED_TRACE(name);
    // A relabelled window is laid out again by a toolkit chore, which the
    // test's passes do not run: done here as the program's idle loop would.
    shell->layout();
    kgiTestSettle();
    std::vector<std::string> cut;
    collectCut(shell, cut);
    for (const std::string& c : cut)
        ADD_FAILURE() << "cut: " << c;
}

// Every menu pane of the menu bar, a cascade's pane too, laid out as it
// pops up.
void collectPanes(FX::FXWindow* window, std::vector<FX::FXPopup*>& panes)
{
    for (FX::FXWindow* w = window->getFirst(); w; w = w->getNext()) {
        FX::FXPopup* pane = nullptr;
        if (w->isMemberOf(FXMETACLASS(FX::FXMenuTitle)))
            pane = static_cast<FX::FXMenuTitle*>(w)->getMenu();
        else if (w->isMemberOf(FXMETACLASS(FX::FXMenuCascade)))
            pane = static_cast<FX::FXMenuCascade*>(w)->getMenu();
        if (pane) {
            panes.push_back(pane);
            collectPanes(pane, panes);
        }
        collectPanes(w, panes);
    }
}

// The buttons of a box, in the order the box holds them, say the
// language's words for these keys (without the '&' of their hot keys).
void expectButtonWords(kgiApp& app, FX::FXWindow* box, const std::vector<const char*>& keys)
{
    std::vector<std::string> shown, wanted;
    std::vector<FX::FXWindow*> open{box};
    while (!open.empty()) {
        FX::FXWindow* w = open.back();
        open.pop_back();
        // Children pushed last to first, so that they come out in order.
        for (FX::FXWindow* c = w->getLast(); c; c = c->getPrev())
            open.push_back(c);
        if (w->isMemberOf(FXMETACLASS(FX::FXButton)))
            shown.push_back(static_cast<FX::FXButton*>(w)->getText().text());
    }
    for (const char* key : keys)
        wanted.push_back(FX::stripHotKey(app.languageText(key)).text());
    EXPECT_EQ(shown, wanted);
}

// A box as showMessage shows it: its texts whole, its button in the
// language's word, and room for its caption in a window manager's title
// bar (a short Japanese text makes a box narrower than "Warning - 150").
void expectWholeBox(kgiApp& app, const std::string& caption, const std::string& text)
{
    kgiMessageBox box(&app, caption.c_str(), text.c_str(), nullptr, FX::MBOX_OK);
    box.create();
    box.show();
    expectWhole(&box, "box " + caption);
    expectButtonWords(app, &box, {kgiLangKey::Me_Button_OK});
    EXPECT_GE(box.getWidth(), app.getNormalFont()->getTextWidth(caption.c_str()) + kgiMessageBox::TITLE_BAR_EXTRA)
        << caption;
}

// The message plug-in's window (its class, made in the plug-in).
FX::FXWindow* messageWindow(kgiApp& app)
{
    for (FX::FXWindow* w = app.getRootWindow()->getFirst(); w; w = w->getNext())
        if (std::string(w->getClassName()) == "kgiMsgDlg")
            return w;
    return nullptr;
}

class WholeTexts : public ::testing::TestWithParam<int> {};

TEST_P(WholeTexts, EveryCaptionOfTheWindowsShowsWhole)
{
    KGI_REQUIRE_TEST_APP();
    const int language = GetParam();
    Walk& walk = Walk::get();
    kgiApp& app = walk.app();
    kgiTimesheetWindow& main = walk.mainWindow();
    main.changeLanguage(language);
    const char* suffix = language == kgiLanguageTable::JAPANESE ? "japanese" : "english";

    expectWhole(&main, "main window");
    std::vector<FX::FXPopup*> panes;
    collectPanes(main.getMenuBar(), panes);
    ASSERT_GE(panes.size(), 6u) << "File, View, Pose, Keys, Tools, Help";
    for (FX::FXPopup* pane : panes) {
        pane->resize(pane->getDefaultWidth(), pane->getDefaultHeight());
        expectWhole(pane, "menu");
    }
    for (kgiViewCanvas* view : app.getCanvases())
        if (auto* canvas = dynamic_cast<FX::FXWindow*>(view))
            expectWhole(canvas->getShell(), "3D window");

    app.showOptionsDialog(true);
    auto* options = dynamic_cast<kgiOptionsDialog*>(app.getOptionsDialog());
    ASSERT_NE(options, nullptr);
    app.relabelOptionsDialog();
    FX::FXTabBook* tabs = options->widgets().tabBook;
    for (int page = 0; page < tabs->numChildren() / 2; ++page) {
        tabs->setCurrent(page);
        kgiTestSettle();
        kgiTestGrab(options).save(std::string("options_page") + std::to_string(page) + "_" + suffix);
        expectWhole(options, "Options page " + std::to_string(page));
    }
    // Sized from their texts, the captions leave the joint fields as wide
    // as they are made (a name, a servo value) in either language.
    int jointFields = 0;
    for (size_t row = 0; row < options->widgets().valueFields.size(); ++row) {
        const FX::FXTextField* name = options->widgets().nameFields[row];
        const FX::FXTextField* value = options->widgets().valueFields[row];
        if (name == nullptr || value == nullptr)
            continue;
        EXPECT_EQ(name->getWidth(), 96) << "row " << row;
        EXPECT_EQ(value->getWidth(), 40) << "row " << row;
        ++jointFields;
    }
    EXPECT_GT(jointFields, 0) << "the robot's joints";
    // A status longer than its line goes on in the next, up to the lines
    // the status line always has room for: the line keeps its height and
    // the window its size, so nothing below moves. A status longer still
    // is cut, and whole in the line's tip. Every robot text the session may
    // put there.
    kgiWrapLabel* status = options->widgets().status;
    tabs->setCurrent(2);  // robot communication
    kgiTestSettle();
    const FX::FXint statusHeight = status->getHeight();
    const FX::FXint optionsHeight = options->getHeight();
    EXPECT_EQ(status->getFixedLines(), kgiOptionsDialog::STATUS_LINES);
    // Each text alone, and the longest failures as the session tells them:
    // what was not done, then why (Japanese sentences run on).
    std::vector<FX::FXString> texts;
    for (const char* key : kgiLangKey::APP_KEYS)
        if (std::string(key).rfind("ROBOT_COM_", 0) == 0) texts.push_back(app.languageText(key));
    const FX::FXString blank = language == kgiLanguageTable::JAPANESE ? "" : " ";
    texts.push_back(app.languageText(kgiLangKey::ROBOT_COM_Wr_TransferBroken) + blank +
                    app.languageText(kgiLangKey::ROBOT_COM_No_Reply) + blank +
                    app.languageText(kgiLangKey::ROBOT_COM_Port_NotReopened));
    texts.push_back(app.languageText(kgiLangKey::ROBOT_COM_Info_NotRead) + blank +
                    app.languageText(kgiLangKey::ROBOT_COM_Line_Disturbed));
    // A pose read cut by a late answer: what the link did, then why.
    texts.push_back(app.languageText(kgiLangKey::ROBOT_COM_Pose_ReadFailed) + blank +
                    app.languageText(kgiLangKey::ROBOT_COM_Done_Held) + blank +
                    app.languageText(kgiLangKey::ROBOT_COM_No_Reply));
    for (const FX::FXString& each : texts) {
        SCOPED_TRACE(each.text());
        const FX::FXString text = FX::FXString("[Fail ] : ") + each;
        options->setStatusText(text);
        expectWhole(options, "Options status");
        if (&each == &texts.back())
            kgiTestGrab(options).save(std::string("options_long_status_") + suffix);
        EXPECT_EQ(status->getText(), "Status: " + text);
        const FX::FXString shown = status->FX::FXLabel::getText();
        const FX::FXint room = status->getWidth() - status->getPadLeft() - status->getPadRight() -
                               2 * status->getBorderWidth();
        for (FX::FXint line = 0; line < shown.contains('\n') + 1; ++line) {
            const FX::FXString part = shown.section('\n', line);
            EXPECT_LE(status->getFont()->getTextWidth(part), room) << part.text();
        }
        const FX::FXString lines = kgiWrapLabel::wrapped(status->getFont(), status->getText(), room);
        if (lines.contains('\n') < kgiOptionsDialog::STATUS_LINES) {
            EXPECT_EQ(shown, lines);
            EXPECT_TRUE(status->getTipText().empty());
        } else {
            EXPECT_EQ(shown.contains('\n') + 1, kgiOptionsDialog::STATUS_LINES);
            EXPECT_EQ(shown.right(3), "...");
            EXPECT_EQ(status->getTipText(), "Status: " + text);
        }
        EXPECT_EQ(status->getHeight(), statusHeight);
        EXPECT_EQ(options->getHeight(), optionsHeight);
    }
    options->setStatusText("");
    // And the window stays on the screen where it is put.
    FX::FXWindow* root = app.getRootWindow();
    EXPECT_LE(options->getX() + options->getWidth(), root->getWidth());
    EXPECT_LE(options->getY() + options->getHeight(), root->getHeight());

    {
        kgiInfoDialog info(&main, app.getAppIcon(), 0, 0, app.languageText(kgiLangKey::ROBOT_COM_Infomation));
        info.create();
        info.show();
        std::array<std::uint32_t, kgiRobotConnection::INFO_WORDS> record{};
        record.fill(1);
        info.fill(record.data());
        kgiTestSettle();
        kgiTestGrab(&info).save(std::string("robot_information_") + suffix);
        expectWhole(&info, "Robot Information");
    }

    {
        // A question as askYesNo asks it.
        kgiMessageBox box(&app, app.languageText("Warning"), app.languageText(kgiLangKey::ROBOT_COM_Infomation),
                          nullptr, FX::MBOX_YES_NO);
        box.create();
        box.show();
        kgiTestSettle();
        kgiTestGrab(&box).save(std::string("question_box_") + suffix);
        expectWhole(&box, "box");
        expectButtonWords(app, &box, {kgiLangKey::Me_Button_Yes, kgiLangKey::Me_Button_No});
    }
    expectWholeBox(app, "Warning - 150", app.languageText(kgiLangKey::Wr_No_Data).text());
    expectWholeBox(app, "Warning - 153", app.languageText(kgiLangKey::Wr_Keys_Max).text());
    {
        // A sample over the key limit in a lesson: the longest of its boxes.
        std::string over = app.languageText(kgiLangKey::Wr_Sample_Keys_Max).text();
        std::string raise = app.languageText(kgiLangKey::Wr_Sample_Keys_Raise).text();
        over.replace(over.find("%1"), 2, "13_Cheer");
        over.replace(over.find("%2"), 2, "18");
        over.replace(over.find("%3"), 2, "4");
        raise.replace(raise.find("%1"), 2, "18");
        expectWholeBox(app, "Warning - 153",
                       over + "\n" + raise + "\n" + kgiTestBaseDir() + "/settings/settings.txt\n" +
                           app.languageText(kgiLangKey::Wr_Sample_Keys_Lesson).text());
    }
    expectWholeBox(app, "Warning - 160",
                   std::string(app.languageText(kgiLangKey::Wr_OutOfRange).text()) + "   RShoulder:  max=180  min=20");
    expectWholeBox(app, "Warning - 161",
                   std::string(app.languageText(kgiLangKey::Wr_Not_Number).text()) + "   RShoulder:  max=180  min=20");
    {
        // The name box as inputText shows it, looked at while it runs and
        // then cancelled.
        kgiTimeoutAction look;
        bool seen = false;
        look.action = [&] {
            FX::FXWindow* box = app.getModalWindow();
            ASSERT_NE(box, nullptr);
            expectWhole(box, "name box");
            expectButtonWords(app, box, {kgiLangKey::Me_Button_OK, kgiLangKey::Me_Button_Cancel});
            seen = true;
            box->handle(&app, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
        };
        app.addTimeout(&look, kgiTimeoutAction::ID_FIRE, 20);
        std::string name;
        EXPECT_FALSE(inputText(&main, "Input Name", "", "", 0, 0, FX::PLACEMENT_CURSOR, name));
        app.removeTimeout(&look, kgiTimeoutAction::ID_FIRE);
        EXPECT_TRUE(seen) << "the name box did not show";
    }
    {
        std::unique_ptr<FX::FXTopWindow> version(kgiVersionDialog::make(&main, app.getAppIcon()));
        version->create();
        version->show();
        kgiTestSettle();
        kgiTestGrab(version.get()).save(std::string("version_box_") + suffix);
        expectWhole(version.get(), "version box");
    }
    app.deleteOptionsDialog();
    main.changeLanguage(kgiLanguageTable::ENGLISH);
}

TEST_P(WholeTexts, EveryPageOfTheLessonsShowsWhole)
{
    KGI_REQUIRE_TEST_APP();
    const int language = GetParam();
    kgiApp& app = Walk::get().app();
    // The program's own host of the real plug-in, as a lesson shows its
    // pages, and the lesson files as they ship.
    kgiMsgWindowHost host;
    ASSERT_TRUE(host.isBound()) << "the plug-in beside the test program";
    int pages = 0;
    for (int mode : {1, 2, 3, 4, 5, 6, 7, 9}) {
        const std::string path = kgiLessonManager::stepFilePath(app.getBaseDir(), app.getModelId(), language, mode);
        kgiLessonTexts texts;
        ASSERT_TRUE(texts.readFile(path, language == kgiLanguageTable::ENGLISH)) << path;
        for (int bank = 0; bank < kgiLessonTexts::BANKS; ++bank)
            for (int step = 0; step < kgiLessonTexts::STEPS; ++step)
                for (int page = 0; page < kgiLessonTexts::PAGES; ++page) {
                    if (!texts.isPresent(bank, 0, page, step))
                        continue;
                    host.showText(texts.get(bank, 0, page, step), "", kgiLessonManager::MESSAGE_X,
                                  kgiLessonManager::MESSAGE_Y_UPPER, bank);
                    FX::FXWindow* window = messageWindow(app);
                    ASSERT_NE(window, nullptr);
                    expectWhole(window, "lesson " + std::to_string(mode) + " bank " + std::to_string(bank) +
                                            " step " + std::to_string(step) + " page " + std::to_string(page));
                    ++pages;
                }
    }
    EXPECT_GT(pages, 80) << "the pages of eight lessons";
    host.hideWindow();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, WholeTexts,
                         ::testing::Values(kgiLanguageTable::ENGLISH, kgiLanguageTable::JAPANESE),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kgiLanguageTable::JAPANESE ? std::string("Japanese")
                                                                             : std::string("English");
                         });

} // namespace
