// A box with a long text stays on the screen: the failed write's "Error"
// box naming a file deep in long folders, in English and in Japanese (whose
// text has no blanks), shows its whole text within the screen, broken into
// lines no wider than the box, and its button inside it. And the rule the
// lines are broken by: between words, after a path's separator, anywhere
// in a name without one and in Japanese. A '&' in the text shows.
#include "kgiApp.h"
#include "kgiLangKeys.h"
#include "kgiLanguageTable.h"
#include "kgiMessage.h"
#include "kgiMessageBox.h"
#include "kgiNarrowString.h"
#include "kgiTimesheetWindow.h"
#include "kgiWrapLabel.h"

#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string str(const FX::FXString& s) { return s.text(); }

// The text without its line breaks and blanks: what must all be shown.
std::string letters(const FX::FXString& text) {
    std::string out;
    for (FX::FXint i = 0; i < text.length(); ++i)
        if (text[i] != '\n' && text[i] != ' ') out += text[i];
    return out;
}

std::vector<std::string> lines(const FX::FXString& text) {
    std::vector<std::string> out;
    for (FX::FXint i = 0; i <= text.contains('\n'); ++i) out.push_back(str(text.section('\n', i)));
    return out;
}

FX::FXWindow* button(FX::FXWindow* parent) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXButton))) return w;
        if (FX::FXWindow* b = button(w)) return b;
    }
    return nullptr;
}

TEST(MessageBoxWrap, ALongLineBreaksBetweenWordsAfterAPathSeparatorOrAnywhere) {
    KGI_REQUIRE_TEST_APP();
    FX::FXFont* font = kgiTestApp()->getNormalFont();
    ASSERT_TRUE(font && font->id());
    // Widths measured in the font, so the rows hold whatever its glyphs.
    const auto w = [&](const char* s) { return font->getTextWidth(s); };
    const struct Row {
        const char* what;
        const char* text;
        FX::FXint width;
        std::vector<std::string> expected;
    } rows[] = {
        {"words", "the file could not be written", w("the file could no"), {"the file could", "not be written"}},
        {"a path after a separator", "/home/user/motion/a.mdm", w("/home/user/moti"), {"/home/user/", "motion/a.mdm"}},
        {"the later of a blank and a separator", "in /home/user/x", w("in /home/use"), {"in /home/", "user/x"}},
        {"a name without separators", "aaaaaaaaaa", w("aaaa"), {"aaaa", "aaaa", "aa"}},
        {"Japanese anywhere", "ああああああああああ", w("あああ"), {"あああ", "あああ", "あああ", "あ"}},
        {"a Japanese path after a separator", "/ああ/あああ", w("/ああ/あ"), {"/ああ/", "あああ"}},
        {"line feeds and a leading blank stay", "short\n  indented", w("short indented xx"), {"short", "  indented"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const FX::FXString out = kgiWrapLabel::wrapped(font, r.text, r.width);
        EXPECT_EQ(lines(out), r.expected);
        for (const std::string& line : lines(out)) EXPECT_LE(font->getTextWidth(line.c_str()), r.width) << line;
    }
}

class MessageBoxOnScreen : public ::testing::TestWithParam<int> {};

TEST_P(MessageBoxOnScreen, AWriteErrorWithALongPathShowsWholeWithinTheScreen) {
    KGI_REQUIRE_TEST_APP();
    const int language = GetParam();
    kgiApp* app = kgiTestApp();
    std::unique_ptr<kgiTimesheetWindow> main(new kgiTimesheetWindow(app));
    main->create();
    main->changeLanguage(language);
    const bool japanese = language == kgiLanguageTable::JAPANESE;
    const char* suffix = japanese ? "japanese" : "english";

    // The box a failed Save shows, as it words it: what failed, the path,
    // the system's reason. The path runs through long folders; in Japanese
    // its names have no separator for a long stretch.
    FX::FXString path = "/home/user/base/DORUZAVO_1/motion";
    for (int i = 0; i < 12; ++i) path += japanese ? "/ロボットのモーションを保存するフォルダ" : "/a_folder_for_the_robots_motions";
    // A '&' in a name shows as it stands (a label takes it for a hot key).
    path += japanese ? "/歩行と回転と起き上がり&挨拶を続けて行う長い名前のモーション.mdm" : "/walk_turn_get_up_&_greet.mdm";
    const FX::FXString text =
        app->languageText(kgiLangKey::Er_File_Write) + "\n" + path + "\n(No such file or directory)";

    bool seen = false;
    kgiTimeoutAction look;
    look.action = [&] {
        auto* box = dynamic_cast<kgiMessageBox*>(app->getModalWindow());
        if (!box || !box->shown()) {
            app->addTimeout(&look, kgiTimeoutAction::ID_FIRE, 20);
            return;
        }
        seen = true;
        EXPECT_TRUE(kgiTestRunUntil([&] { return !kgiTestGrab(box).empty(); }));
        kgiTestGrab(box).save(std::string("long_path_box_") + suffix);
        const FX::FXWindow* root = app->getRootWindow();
        EXPECT_GE(box->getX(), 0);
        EXPECT_GE(box->getY(), 0);
        EXPECT_LE(box->getX() + box->getWidth(), root->getWidth()) << "width " << box->getWidth();
        EXPECT_LE(box->getY() + box->getHeight(), root->getHeight());
        FX::FXLabel* label = box->findTextLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(letters(label->getText()), letters(text)) << "the whole text";
        EXPECT_GE(label->getWidth(), label->getDefaultWidth()) << "the text is cut";
        const FX::FXint room = label->getWidth() - label->getPadLeft() - label->getPadRight();
        for (const std::string& line : lines(label->getText()))
            EXPECT_LE(label->getFont()->getTextWidth(line.c_str()), room) << line;
        FX::FXWindow* ok = button(box);
        ASSERT_NE(ok, nullptr);
        EXPECT_LE(ok->getX() + ok->getWidth(), box->getWidth()) << "the button is outside the box";
        box->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXMessageBox::ID_CLICKED_OK), nullptr);
    };
    app->addTimeout(&look, kgiTimeoutAction::ID_FIRE, 20);
    showMessage("Error", kgiNarrowString::toNarrowText(text));
    app->removeTimeout(&look, kgiTimeoutAction::ID_FIRE);
    EXPECT_TRUE(seen) << "the box did not show";
    main->changeLanguage(kgiLanguageTable::ENGLISH);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MessageBoxOnScreen,
                         ::testing::Values(kgiLanguageTable::ENGLISH, kgiLanguageTable::JAPANESE),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kgiLanguageTable::JAPANESE ? std::string("Japanese")
                                                                             : std::string("English");
                         });

} // namespace
