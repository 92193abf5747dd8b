// The program and its input method starting and ending in either order: in
// Japanese without any input method, the fields take plain keys and nothing
// is said; a method started after the program is taken without a restart;
// the program ends while text is composed. Each in a process of its own.
#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiCompositionWindow.h"
#include "kgiFileDialog.h"
#include "kgiLangKeys.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotSession.h"
#include "kgiTextCaret.h"
#include "kgiWidgetFonts.h"
#include "kgiWorld.h"
#include "platform/codepage.h"
#include "platform/inputmethod.h"

#include "core/child_process_test.h"
#include "ime/composition_checks.h"
#include "ime/ime_rig.h"
#include "support/app/kgiAppStandIns.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace FX;
using namespace kgiImeChecks;
namespace fs = std::filesystem;

namespace {

// The program in Japanese without an input method running: it starts, says
// nothing about one, and a field takes plain keys.
void typeWithoutInputMethod(const char* modifiers)
{
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        unsetenv(v);
    setenv("LOCPATH", KGI_IME_LOCALE_DIR, 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    if (modifiers)
        setenv("XMODIFIERS", modifiers, 1);
    else
        unsetenv("XMODIFIERS");
    const std::string errors = (fs::current_path() / ("stderr_" + std::to_string(getpid()))).string();
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    CHILD_CHECK(fd >= 0);
    const int saved = dup(2);
    dup2(fd, 2);
    close(fd);

    kgiApp* app = kgiTestApp();
    platform::keepOnlyCharacterLocale();
    {
        kgiTestWindow win(300, 80);
        auto* field = new FXTextField(win.shell(), 20, nullptr, 0, FRAME_SUNKEN | LAYOUT_FILL_X);
        win.show();
        field->setFocus();
        win.settle();
        kgiImeType("abc");
        kgiTestKey("space");
        kgiImeType("de");
        const bool typed = win.runUntil([&] { return field->getText().length() >= 6; });
        dup2(saved, 2);
        CHILD_CHECK(typed);
        CHILD_CHECK(app != nullptr);
        CHILD_CHECK(std::string(field->getText().text()) == "abc de");
        CHILD_CHECK(app->getImeTarget() == nullptr || app->getImeTarget() == field);
    }
    std::string said = readFile(errors);
    fs::remove(errors);
    std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return std::tolower(c); });
    if (said.find("input method") != std::string::npos || said.find("locale") != std::string::npos)
        std::fprintf(stderr, "said: %s\n", said.c_str());
    CHILD_CHECK(said.find("input method") == std::string::npos);
    CHILD_CHECK(said.find("locale") == std::string::npos);
}

} // namespace

namespace {

// The program in Japanese started before the input method (as at a login
// that starts the method after it): once the method announces itself, a
// focused field composes at its caret, without a restart.
void composeOnceTheMethodStarts()
{
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        unsetenv(v);
    setenv("LOCPATH", KGI_IME_LOCALE_DIR, 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    setenv("XMODIFIERS", "@im=uim", 1);
    // The server goes whatever the outcome: this process ends by _Exit.
    auto check = [](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "check failed: %s\n", what);
            kgiImeRemoveServer();
            std::_Exit(1);
        }
    };
    kgiApp* app = kgiTestApp();
    platform::keepOnlyCharacterLocale();
    check(app != nullptr, "the application");
    check(!app->hasInputMethod(), "no input method before it starts");
    {
        kgiTestWindow win(300, 80);
        auto* field = new FXTextField(win.shell(), 20, nullptr, 0, FRAME_SUNKEN | LAYOUT_FILL_X);
        win.show();
        field->setFocus();
        win.settle();

        check(kgiImeStartServer(), "the method started");
        check(win.runUntil([&] { return app->hasInputMethod(); }), "the method taken");
        // Again from an empty field when the program let a slow method go
        // meanwhile (a busy machine).
        check(kgiImeRetriedAfterLetGo([&] {
                  field->setText("");
                  if (!win.runUntil([&] { return app->getImeTarget() == field; }))
                      return false;
                  kgiImeSwitchOn();
                  win.settle();
                  kgiImeType("aruku");
                  if (!win.runUntil([&] {
                          const kgiCompositionWindow* cw = app->getImeWindow();
                          return cw && cw->shown() && cw->getText().text() == U"あるく";
                      }))
                      return false;
                  kgiTestKey("Return");
                  return win.runUntil([&] { return std::string(field->getText().text()) == "あるく"; });
              }),
              "the field as target, the composition showing, the text committed");
    }
    // Only after the field has gone with its input context: a context
    // destroyed after its server waits for the server's answer.
    kgiImeRemoveServer();
}

} // namespace

namespace {

// The program ends while text is being composed in a field: the method's
// calls for the field's context (its last draw, its done) reach nothing
// that has gone, and the end waits for nothing.
void endWhileComposing()
{
    kgiApp* app = kgiImeTestApp();
    CHILD_CHECK(app != nullptr);
    // Left to the application, which deletes its windows as it ends.
    auto* panel = new Panel;
    panel->focus(panel->field, false);
    // Again when the program let a slow method go meanwhile (a busy machine).
    const bool composing = kgiImeRetriedAfterLetGo([&] {
        panel->field->setText("ab");
        return panel->win.runUntil([&] { return app->getImeTarget() == panel->field; }) &&
               panel->compose("nihongo", U"にほんご");
    });
    if (composing)
        delete app;
    kgiImeRemoveServer();
    CHILD_CHECK(composing);
}

} // namespace

TEST(ImeEnd, TheProgramEndsWhileTextIsComposed)
{
    KGI_REQUIRE_IME_APP();
    EXPECT_IN_CHILD(endWhileComposing);
}

TEST(ImeLateStart, AMethodStartedAfterTheProgramComposesWithoutARestart)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    EXPECT_IN_CHILD(composeOnceTheMethodStarts);
}

TEST(ImeAbsent, FieldsTakePlainKeysAndNothingIsSaid)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    // No XMODIFIERS at all, and one naming a method that does not run.
    EXPECT_IN_CHILD([] { typeWithoutInputMethod(nullptr); });
    EXPECT_IN_CHILD([] { typeWithoutInputMethod("@im=uim"); });
}
