// Composition in the program's dialogs with a real input method (ime_rig.h):
// the robot motion list's name box, down to the list file in code page
// 932; the save dialog's file name; full-width digits committed into a
// joint's value field; and, with and without a window manager, the name
// box and the Options window's joint field after a click, the composition
// at the caret and the keys left with the window typed in.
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
#include "support/app/kgiAnsweringServices.h"
#include "support/app/kgiAppStandIns.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace FX;
using namespace kgiImeChecks;
namespace fs = std::filesystem;

namespace {

class ImeNameBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_IME_APP();
        app = kgiImeTestApp();
        kgiRobotJointTable::instance();
        kgiAppMakers makers = fakes.makers();
        makers.optionsDialog = &kgiOptionsDialog::make;
        // The real session stores the entry and its list.
        makers.robotSession = [] { return new kgiRobotSession(); };
        app->setMakers(makers);
        app->setMainWindow(&fakes.mainWindow);
        app->setLessonManager(&fakes.lesson);
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        kgiCharacter* robot = kgiWorld::instance()->getCurrentCharacter();
        for (int frame : {0, 10}) {
            kgiWorld::instance()->setCurrentTime(static_cast<float>(frame));
            ASSERT_TRUE(robot->addKey(frame));
        }
        // A factory folder of the test's own, with four entries listed.
        folder = fs::path(kgiTestBaseDir()) / "IMEbase";
        fs::remove_all(folder);
        fs::create_directories(folder / "remocon");
        std::ofstream(folder / "remocon" / "list.txt", std::ios::binary) << "1:walk\n2:\n3:\n4:kick\n";
        app->setModelFolders("IME");
        app->showOptionsDialog(true);
        dialog = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        if (app == nullptr)
            return;
        app->deleteOptionsDialog();
        app->deleteRobotSession();
        app->setLessonManager(nullptr);
        app->setMainWindow(nullptr);
        app->setMakers(kgiAppMakers());
        kgiWorld::instance()->setCurrentTime(0.0f);
        kgiTestRemoveCharacters();
    }

    // Entry i chosen and its name box opened (modal) with the script's
    // steps run inside it; the dialog's answer.
    long rename(int i, std::vector<kgiImeScript::Step> steps, std::string& failure,
                kgiTestWaitLimit perStep = KGI_TEST_WAIT)
    {
        FXList* list = dialog->widgets().remoconList;
        list->setCurrentItem(i);
        list->selectItem(i);
        // The box and its field of this rename only: the widgets go with it.
        box = nullptr;
        nameField = nullptr;
        kgiImeScript script(std::move(steps), perStep);
        script.note = [this] {
            return nameField ? "the field holds \"" + std::string(nameField->getText().text()) + "\""
                             : std::string();
        };
        script.start();
        const long answer = dialog->handle(nullptr, FXSEL(SEL_COMMAND, kgiOptionsDialog::ID_RENAME_ENTRY), nullptr);
        failure = script.failure();
        box = nullptr;
        nameField = nullptr;
        return answer;
    }

    // The steps up to composed text showing in the box: the box focused (no
    // window manager does it), the pointer off the field, the method
    // switched on, the romaji typed.
    std::vector<kgiImeScript::Step> composeSteps(const char* romaji, const std::u32string& composed)
    {
        return {
            {"the name box", [this] { return app->getModalWindow() != nullptr; },
             [this] {
                 box = app->getModalWindow();
                 kgiTestFocus(box);
             }},
            {"the box's field as the composition's target",
             [this] {
                 FXWindow* t = app->getImeTarget();
                 return t && t->getShell() == box;
             },
             [this] {
                 nameField = static_cast<FXTextField*>(app->getImeTarget());
                 presetText = nameField->getText().text();
                 hideCaret(nameField);
                 kgiTestMovePointer(box, 2, 2);
                 kgiImeSwitchOn();
             }},
            {"the method switched on", nullptr, [romaji] { kgiImeType(romaji); }},
            {"the composed text showing", [composed] { return showing(composed); },
             [this, composed] {
                 // Checked while the box is there.
                 expectAtCaret(nameField);
                 expectWhole(composed);
                 shot = kgiTestGrab(app->getRootWindow());
             }},
        };
    }

    kgiAppStandIns fakes;
    kgiApp* app = nullptr;
    kgiOptionsDialog* dialog = nullptr;
    fs::path folder;
    FXWindow* box = nullptr;
    FXTextField* nameField = nullptr;
    std::string presetText;
    kgiTestImage shot;
};

} // namespace

// A name composed in the box, converted or not, and committed is stored
// whole: the list shows it, and the list file keeps it in code page 932,
// which converts back to the very bytes typed. The composition shows whole
// and on the screen while it is typed; a short one at the caret, in the
// program's font (a phrase too long for the room right of the caret shows
// further left: the box opens at the pointer).
TEST_F(ImeNameBox, ANameComposedInTheBoxIsStoredWhole)
{
    struct Case {
        LongCommit text;       // typed, and converted with Space or not
        int entry;             // the list's row (0-based)
        std::string expected;  // the name stored; empty: whatever the conversion showed
        std::string cp932;     // its bytes in the list file; empty: not looked at
        bool short_;           // at the caret, and its pictures kept
    };
    const Case cases[] = {
        {{"nihongo", "nihongo", U"にほんご", false}, 2, NIHONGO, NIHONGO_CP932, true},
        {{"aruku, converted", "aruku", U"あるく", true}, 1, "歩く", "", true},
        {{"twelve characters", "aiueokakikukekosasi", U"あいうえおかきくけこさし", false}, 2,
         "あいうえおかきくけこさし", "", true},
        {LONG_COMMITS[0], 1, FIFTEEN_UTF8, "", false},
        {LONG_COMMITS[1], 2, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.name);
        kgiImeCase([&] {
            const std::string tag = std::string("ime_name_box_") + c.text.romaji;
            std::vector<kgiImeScript::Step> steps = composeSteps(c.text.romaji, c.text.typed);
            // The box of an entry named before opens with its name: gone, so
            // that the name is what is typed.
            const std::function<void()> focused = steps[1].act;
            steps[1].act = [this, focused] {
                focused();
                nameField->setText("");
            };
            steps[3].act = [this, &c, &tag] {
                expectWhole(c.text.typed);
                const kgiCompositionWindow* cw = compositionWindow();
                EXPECT_GE(cw->getX(), 0);
                EXPECT_LE(cw->getX() + cw->getWidth(), cw->getApp()->getRootWindow()->getWidth());
                if (c.short_) {
                    expectAtCaret(nameField);
                    expectDrawnInTheProgramsFont(nameField, tag);
                    kgiTestGrab(app->getRootWindow()).save(shotName(tag + "_screen"));
                }
            };
            if (c.text.convert) {
                steps.push_back({"", nullptr, [] { kgiTestKey("space"); }});
                steps.push_back({"the conversion showing", [&c] { return showingReady(c.text); },
                                 [this, &c, &tag] {
                                     expectWhole(compositionWindow()->getText().text());
                                     if (c.short_) {
                                         expectAtCaret(nameField);
                                         expectDrawnInTheProgramsFont(nameField, tag + "_converted");
                                     }
                                 }});
            }
            std::string commit;
            steps.push_back({"", nullptr, [&] {
                                 commit = shownText();
                                 kgiTestKey("Return");
                             }});
            steps.push_back({"the name committed",
                             [&] { return !commit.empty() && std::string(nameField->getText().text()) == commit; },
                             [] { kgiTestKey("Return"); }});
            std::string failure;
            EXPECT_EQ(rename(c.entry, steps, failure), 1);
            ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
            if (!c.expected.empty()) {
                EXPECT_EQ(commit, c.expected);
            } else {
                EXPECT_GE(commit.size(), 45u);
            }
            const std::string row = std::to_string(c.entry + 1) + ":";
            EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(c.entry).text()), row + commit);
            const std::vector<std::string> listed = fileLines(folder / "remocon" / "list.txt");
            ASSERT_GT(listed.size(), static_cast<size_t>(c.entry));
            const std::string& line = listed[static_cast<size_t>(c.entry)];
            EXPECT_EQ(line.substr(0, row.size()), row);
            if (!c.cp932.empty()) {
                EXPECT_EQ(line.substr(row.size()), c.cp932);
            }
            EXPECT_EQ(platform::cp932ToUtf8(line.substr(row.size())), commit);
            EXPECT_EQ(listed[0], "1:walk");
            EXPECT_TRUE(fs::exists(folder / "remocon" / (commit + ".obc")));
        });
    }
}

TEST_F(ImeNameBox, EscapeLeavesTheBoxAsItWas)
{
    kgiImeCase([&] {
        const std::string list = readFile(folder / "remocon" / "list.txt");
        std::vector<kgiImeScript::Step> steps = composeSteps("nihongo", U"にほんご");
        steps.push_back({"", nullptr, [] { kgiTestKey("Escape"); }});
        std::string afterEscape;
        steps.push_back({"the composed text gone", compositionHidden,
                         [&] {
                             afterEscape = nameField->getText().text();
                             // Nothing composed any more: Escape is the box's.
                             kgiTestKey("Escape");
                         }});
        std::string failure;
        rename(3, steps, failure);
        ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
        EXPECT_EQ(presetText, "kick");
        EXPECT_EQ(afterEscape, "kick");
        EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(3).text()), "4:kick");
        EXPECT_EQ(readFile(folder / "remocon" / "list.txt"), list);
    });
}

namespace {

// The text a box says: its label that is no button.
std::string messageOf(FXWindow* box)
{
    for (FXWindow* w = box->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FXLabel)) && !w->isMemberOf(FXMETACLASS(FXButton)) &&
            !static_cast<FXLabel*>(w)->getText().empty())
            return static_cast<FXLabel*>(w)->getText().text();
        const std::string inner = messageOf(w);
        if (!inner.empty())
            return inner;
    }
    return std::string();
}

} // namespace

TEST_F(ImeNameBox, ALongCommitBesideACharacterOutsideCodePage932IsRefusedAndKept)
{
    kgiImeCase([&] {
        const std::string list = readFile(folder / "remocon" / "list.txt");
        // A character the code page lacks (typed before, the method off), then
        // 15 kana committed after it.
        const std::string outside = "\xc4\x89";  // U+0109
        std::vector<kgiImeScript::Step> steps = composeSteps(FIFTEEN_ROMAJI, FIFTEEN_KANA);
        const std::function<void()> focused = steps[1].act;
        steps[1].act = [this, focused, outside] {
            focused();
            nameField->setText(outside.c_str());
            nameField->setCursorPos(nameField->getText().length());
        };
        steps.push_back({"", nullptr, [] { kgiTestKey("Return"); }});
        steps.push_back({"the name committed",
                         [&] { return std::string(nameField->getText().text()) == outside + FIFTEEN_UTF8; },
                         [] { kgiTestKey("Return"); }});
        // OK: the refusal, then the name box again with the text as it was.
        std::string caption, said, again;
        steps.push_back({"the refusal",
                         [this] {
                             FXWindow* modal = app->getModalWindow();
                             return modal && modal->isMemberOf(FXMETACLASS(FXMessageBox)) && modal->shown();
                         },
                         [&] {
                             auto* refusal = static_cast<FXMessageBox*>(app->getModalWindow());
                             caption = refusal->getTitle().text();
                             said = messageOf(refusal);
                             kgiTestFocus(refusal);
                             kgiTestKey("Return");
                         }});
        steps.push_back({"the name box again",
                         [this] {
                             FXWindow* modal = app->getModalWindow();
                             return modal && modal->isMemberOf(FXMETACLASS(FXInputDialog)) && modal->shown();
                         },
                         [&] {
                             auto* box = static_cast<FXInputDialog*>(app->getModalWindow());
                             again = box->getText().text();
                             box->handle(nullptr, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
                         }});
        std::string failure;
        rename(2, steps, failure);
        ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
        EXPECT_EQ(caption, std::string(app->languageText(kgiLangKey::ROBOT_COM_Wr_ViolationCharacter).text()));
        EXPECT_EQ(said, std::string(app->languageText(kgiLangKey::Wr_Name_Code_Page).text()));
        EXPECT_EQ(again, outside + FIFTEEN_UTF8);
        EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(2).text()), "3:");
        EXPECT_EQ(readFile(folder / "remocon" / "list.txt"), list);
    });
}

namespace {

// Keys typed from a connection of their own at a fast typist's pace, 14 a
// second, whether or not the program keeps up with them (as a person's
// keys come). Every few keys the input method gets no processor for a
// while, as on a machine loaded to twice its cores: the keys then pile up
// before the method works them off in a rush.
class Typist {
public:
    explicit Typist(std::vector<std::string> keys) : keys(std::move(keys)) {}
    ~Typist()
    {
        if (thread.joinable())
            thread.join();
    }
    void start() { thread = std::thread([this] { type(); }); }
    bool done() const { return finished; }
    // No more keys: the box they were for is gone.
    void stop() { stopped = true; }

private:
    void type()
    {
        Display* dpy = XOpenDisplay(nullptr);
        if (dpy == nullptr) {
            finished = true;
            return;
        }
        const auto gap = std::chrono::milliseconds(1000 / 14);
        auto next = std::chrono::steady_clock::now();
        for (size_t i = 0; i < keys.size() && !stopped; ++i) {
            const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keys[i].c_str()));
            XTestFakeKeyEvent(dpy, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy, code, False, CurrentTime);
            XFlush(dpy);
            // Held two gaps in every six.
            kgiImeHoldServer(i % 6 < 2);
            next += gap;
            std::this_thread::sleep_until(next);
        }
        kgiImeHoldServer(false);
        XCloseDisplay(dpy);
        finished = true;
    }

    std::vector<std::string> keys;
    std::thread thread;
    std::atomic<bool> finished{false};
    std::atomic<bool> stopped{false};
};

} // namespace

// A long session of stored names and refusals, then a burst of fast typing
// into the name box, faster than the method works it off: 200 times a kana
// composed, committed with Return and erased with BackSpace, then "a Return
// i Return u Return". Every key reaches the method and the field in order
// and once, however far behind the method falls: the field holds the phrase
// whole, Escape closes the box, and the next box starts empty and takes
// keys.
TEST_F(ImeNameBox, ABurstOfFastTypingAfterALongSessionLandsWhole)
{
    // The session: names typed and stored, and names refused.
    int round = 0;
    auto typeName = [this](const std::string& name) {
        return std::vector<kgiImeScript::Step>{
            {"the name box", [this] { return app->getModalWindow() != nullptr; },
             [this] {
                 box = app->getModalWindow();
                 kgiTestFocus(box);
             }},
            {"the box's field as the composition's target",
             [this] {
                 FXWindow* t = app->getImeTarget();
                 return t && t->getShell() == box;
             },
             [this, name] {
                 nameField = static_cast<FXTextField*>(app->getImeTarget());
                 kgiTestMovePointer(box, 2, 2);
                 // Letters typed; a name with a character no key types
                 // ("x/y") put in as it is.
                 if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos) {
                     nameField->setText("");
                     kgiImeType(name.c_str());
                 } else {
                     nameField->setText(name.c_str());
                     nameField->setCursorPos(nameField->getText().length());
                 }
                 kgiTestKey("Return");
             }},
        };
    };
    for (int stored = 0; stored < 8; ++stored) {
        SCOPED_TRACE("session round " + std::to_string(++round));
        kgiImeCase([&] {
            const int entry = stored % 2 ? 3 : 0;
            const std::string name = "name" + std::to_string(stored);
            std::string failure;
            EXPECT_EQ(rename(entry, typeName(name), failure), 1);
            ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
            ASSERT_EQ(std::string(dialog->widgets().remoconList->getItemText(entry).text()),
                      std::to_string(entry + 1) + ":" + name);
            if (stored % 3 == 2) {
                std::vector<kgiImeScript::Step> refused = typeName("x/y");
                refused.push_back({"the refusal",
                                   [this] {
                                       FXWindow* modal = app->getModalWindow();
                                       return modal && modal->isMemberOf(FXMETACLASS(FXMessageBox)) &&
                                              modal->shown();
                                   },
                                   [this] {
                                       kgiTestFocus(app->getModalWindow());
                                       kgiTestKey("Return");
                                   }});
                EXPECT_EQ(rename(0, refused, failure), 0);
                ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
            }
        });
        if (HasFatalFailure())
            return;
    }
    const std::string list = readFile(folder / "remocon" / "list.txt");

    kgiImeCase([&] {
        // The burst, into an entry without a name: as the session left it
        // also when the case runs again (a method let go midway lets the
        // keys after it land plain, Return among them, which stores them).
        std::ofstream(folder / "remocon" / "list.txt", std::ios::binary | std::ios::trunc) << list;
        dialog->widgets().remoconList->setItemText(1, "2:");
        std::vector<std::string> keys;
        for (int i = 0; i < 200; ++i)
            keys.insert(keys.end(), {"a", "Return", "BackSpace"});
        keys.insert(keys.end(), {"a", "Return", "i", "Return", "u", "Return"});
        Typist typist(keys);
        std::string landed;
        const std::vector<kgiImeScript::Step> burst = {
            {"the name box", [this] { return app->getModalWindow() != nullptr; },
             [this] {
                 box = app->getModalWindow();
                 kgiTestFocus(box);
             }},
            {"the box's field as the composition's target",
             [this] {
                 FXWindow* t = app->getImeTarget();
                 return t && t->getShell() == box;
             },
             [this] {
                 nameField = static_cast<FXTextField*>(app->getImeTarget());
                 presetText = nameField->getText().text();
                 kgiTestMovePointer(box, 2, 2);
                 kgiImeSwitchOn();
             }},
            {"", nullptr, [&typist] { typist.start(); }},
            {"the phrase in the field",
             [&] {
                 // The program busy too while the keys come: it keeps up with
                 // them only in part of its time.
                 if (!typist.done())
                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 return typist.done() && app->getModalWindow() == box &&
                        std::string(nameField->getText().text()) == "あいう";
             },
             [&] {
                 landed = nameField->getText().text();
                 kgiTestKey("Escape");
             }},
        };
        std::string failure;
        // The burst takes some 45 s to type; the method may take as long again
        // to work it off.
        rename(1, burst, failure, std::chrono::seconds(240));
        typist.stop();
        EXPECT_TRUE(failure.empty()) << "did not come: " << failure;
        EXPECT_EQ(presetText, "");
        EXPECT_EQ(landed, "あいう");
        // Escape closed the box (the rename ended) without storing the name.
        EXPECT_EQ(app->getModalWindow(), nullptr);
        EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(1).text()), "2:");
        EXPECT_EQ(readFile(folder / "remocon" / "list.txt"), list);
    });

    kgiImeCase([&] {
        // The next box starts empty, nothing composed, and takes keys.
        std::string atStart, typed, failure;
        const std::vector<kgiImeScript::Step> next = {
            {"the name box", [this] { return app->getModalWindow() != nullptr; },
             [this] {
                 box = app->getModalWindow();
                 kgiTestFocus(box);
             }},
            {"the box's field as the composition's target",
             [this] {
                 FXWindow* t = app->getImeTarget();
                 return t && t->getShell() == box;
             },
             [&] {
                 nameField = static_cast<FXTextField*>(app->getImeTarget());
                 kgiTestSettle();
                 atStart = nameField->getText().text();
                 EXPECT_TRUE(compositionHidden());
                 kgiTestMovePointer(box, 2, 2);
                 kgiImeType("ok");
             }},
            {"the keys typed", [&] { return std::string(nameField->getText().text()) == "ok"; },
             [&] {
                 typed = nameField->getText().text();
                 kgiTestKey("Escape");
             }},
        };
        rename(2, next, failure);
        EXPECT_TRUE(failure.empty()) << "did not come: " << failure;
        EXPECT_EQ(atStart, "");
        EXPECT_EQ(typed, "ok");
        EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(2).text()), "3:");
        EXPECT_EQ(readFile(folder / "remocon" / "list.txt"), list);
    });
}

// --- a file dialog's file name ----------------------------------------------------

namespace {

// The motion save dialog as the program shows it, its file name typed with
// the method: the romaji, Space for a conversion, Return to commit, the
// method switched off, Return to save.
class ImeFileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_IME_APP();
        app = kgiImeTestApp();
        folder = fs::path(kgiTestBaseDir()) / "IMEsave";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    kgiApp* app = nullptr;
    fs::path folder;
};

} // namespace

TEST_F(ImeFileDialog, ALongNameTypedInTheSaveDialogIsTakenWhole)
{
    for (const LongCommit& c : LONG_COMMITS) {
        SCOPED_TRACE(c.name);
        kgiImeCase([&] {
            FXWindow* box = nullptr;
            FXTextField* name = nullptr;
            std::string commit, inField;
            std::vector<kgiImeScript::Step> steps = {
                {"the save dialog", [this] { return app->getModalWindow() != nullptr; },
                 [&] {
                     box = app->getModalWindow();
                     kgiTestFocus(box);
                 }},
                {"its file name as the composition's target",
                 [&] {
                     FXWindow* t = app->getImeTarget();
                     return t && t->getShell() == box && t->isMemberOf(FXMETACLASS(FXTextField));
                 },
                 [&] {
                     name = static_cast<FXTextField*>(app->getImeTarget());
                     kgiTestMovePointer(box, 2, 2);
                     kgiImeSwitchOn();
                 }},
                {"", nullptr, [&c] { kgiImeType(c.romaji); }},
                {"the typed text showing", [&c] { return showing(c.typed); },
                 [&c] {
                     if (c.convert)
                         kgiTestKey("space");
                 }},
                {"the text to commit showing", [&c] { return showingReady(c); },
                 [&] {
                     commit = shownText();
                     kgiTestKey("Return");
                 }},
                {"the name committed", [&] { return !commit.empty() && std::string(name->getText().text()) == commit; },
                 [&] {
                     inField = name->getText().text();
                     kgiImeSwitchOn();
                     kgiTestKey("Return");
                 }},
            };
            kgiImeScript script(std::move(steps));
            // Asked while the dialog is there: its widgets go with it.
            script.note = [&name] {
                return name ? "the field holds \"" + std::string(name->getText().text()) + "\"" : std::string();
            };
            script.start();
            kgiFileDialogRequest request;
            request.save = true;
            request.title = "Save Zodarovu motion...";
            request.filter = "Zodarovu Motion (*.mdm)";
            request.extension = "mdm";
            request.folder = folder.string();
            std::string path;
            const bool chosen = kgiFileDialogs::run(request, path);
            ASSERT_TRUE(script.failure().empty()) << "did not come: " << script.failure();
            EXPECT_TRUE(chosen);
            EXPECT_GE(commit.size(), 45u);
            EXPECT_EQ(inField, commit);
            EXPECT_EQ(path, (folder / (commit + ".mdm")).string());
        });
    }
}

// --- the focus, with and without a window manager ---------------------------------

namespace {

FXWindow* childOfKind(FXWindow* parent, const FXMetaClass* kind)
{
    for (FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(kind))
            return w;
        if (FXWindow* c = childOfKind(w, kind))
            return c;
    }
    return nullptr;
}

// A click of button 1 into the middle of a widget, as a user makes it.
void clickInto(const FXWindow* widget)
{
    kgiTestMovePointer(widget, widget->getWidth() / 2, widget->getHeight() / 2);
    kgiTestPressButton(1);
    kgiTestReleaseButton(1);
}

// Clicks and keys only: the window manager, or without one the program's
// focus keeper, gives the focus. The composition window shows at the
// caret and never takes the focus, which stays with the window typed in.
class ImeFocus : public ImeNameBox, public ::testing::WithParamInterface<kgiTestWm> {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_IME_APP();
        KGI_REQUIRE_WINDOW_MANAGER(GetParam());
        ImeNameBox::SetUp();
        // A window manager maps the window when it has framed and placed
        // it: a click before that lands wherever the window is not yet.
        ASSERT_TRUE(kgiTestRunUntil([this] { return !kgiTestGrab(dialog).empty(); }));
    }

    // While the composition shows: at the caret of `field`, the X focus on
    // `shell`'s window (not the composition window's).
    void expectComposingIn(FXTextField* field, const FXWindow* shell)
    {
        expectAtCaret(field);
        const unsigned long focus = kgiTestFocusWindow();
        EXPECT_NE(focus, static_cast<unsigned long>(compositionWindow()->id())) << "the composition has the focus";
        EXPECT_EQ(focus, static_cast<unsigned long>(shell->id()));
    }
};

} // namespace

TEST_P(ImeFocus, NameTypedInTheBoxAfterAClickIsStored)
{
    kgiImeCase([&] {
        FXTextField* field = nullptr;
        const std::vector<kgiImeScript::Step> steps = {
            {"the name box",
             [this] {
                 const FXWindow* modal = app->getModalWindow();
                 return modal != nullptr && modal->shown() && !kgiTestGrab(modal).empty();
             },
             [&] {
                 box = app->getModalWindow();
                 field = static_cast<FXTextField*>(childOfKind(box, FXMETACLASS(FXTextField)));
                 field->setText("");
                 clickInto(field);
             }},
            {"the field as the composition's target", [&] { return field && app->getImeTarget() == field; },
             [] { kgiImeSwitchOn(); }},
            {"", nullptr, [] { kgiImeType("aruku"); }},
            {"the typed text at the caret", [] { return showing(U"あるく"); },
             [&] {
                 expectComposingIn(field, box);
                 kgiTestKey("space");
             }},
            {"the conversion at the caret", [] { return showing(U"歩く"); },
             [&] {
                 expectComposingIn(field, box);
                 kgiTestKey("Return");
             }},
            {"the name committed", [&] { return std::string(field->getText().text()) == "歩く"; },
             [&] {
                 EXPECT_TRUE(compositionHidden());
                 EXPECT_EQ(kgiTestFocusWindow(), static_cast<unsigned long>(box->id()));
                 kgiTestKey("Return");
             }},
        };
        std::string failure;
        EXPECT_EQ(rename(1, steps, failure), 1);
        ASSERT_TRUE(failure.empty()) << "did not come: " << failure;
        EXPECT_EQ(std::string(dialog->widgets().remoconList->getItemText(1).text()), "2:歩く");
    });
}

TEST_P(ImeFocus, TheJointValueFieldComposesAtItsCaretAfterAClick)
{
    kgiImeCase([&] {
        // The joint page, as a user opens it.
        clickInto(dialog->widgets().jointTab);
        FXTextField* field = dialog->widgets().valueFields[0];
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(kgiTestRunUntil([&] { return !kgiTestGrab(field).empty() && !field->getText().empty(); }));
        const std::string value = field->getText().text();
        clickInto(field);
        ASSERT_TRUE(kgiTestRunUntil([&] { return app->getImeTarget() == field; }));
        field->setCursorPos(field->getText().length());
        kgiImeSwitchOn();
        kgiTestSettle();
        kgiImeType("aruku");
        ASSERT_TRUE(kgiTestRunUntil([] { return showing(U"あるく"); }));
        expectComposingIn(field, dialog);
        expectWhole(U"あるく");
        kgiTestKey("space");
        ASSERT_TRUE(kgiTestRunUntil([] { return showing(U"歩く"); }));
        expectComposingIn(field, dialog);
        // The committed text lands in the field as typed: the value is
        // judged when Return takes it.
        kgiTestKey("Return");
        ASSERT_TRUE(kgiTestRunUntil(compositionHidden));
        EXPECT_TRUE(kgiTestRunUntil([&] { return std::string(field->getText().text()) == value + "歩く"; }))
            << field->getText().text();
        EXPECT_EQ(kgiTestFocusWindow(), static_cast<unsigned long>(dialog->id()));
        kgiImeSwitchOn();
    });
}

KGI_BOTH_WAYS(ImeFocus);

// Digits typed with the input method on and turned full width (F9, as
// the method offers: "１１０") are committed into a joint's value field
// by Return: they stay there as committed, and the next Return takes them
// as the digits they are (the joint moves, the field shows its value
// again). With a letter after them they are no number, and the box says
// so.
TEST_F(ImeNameBox, FullWidthDigitsCommittedIntoAJointValueAreTakenAsDigits)
{
    kgiAnsweringServices services(*app);
    kgiCharacterServices::install(&services);
    struct Uninstall {
        ~Uninstall() { kgiCharacterServices::install(nullptr); }
    } uninstall;
    clickInto(dialog->widgets().jointTab);
    FXTextField* field = dialog->widgets().valueFields[0];
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(kgiTestRunUntil([&] { return !kgiTestGrab(field).empty() && !field->getText().empty(); }));
    ksgNode* joint = dialog->getRowNode(0);
    ASSERT_NE(joint, nullptr);
    kgiRobotJointTable* table = kgiRobotJointTable::instance();

    const struct {
        const char* what;
        const char* after;  // typed after the digits
        bool taken;
    } cases[] = {
        {"digits alone", "", true},
        {"digits and a letter", "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kgiImeCase([&] {
            services.clear();
            // Ten above the value the field shows.
            const std::string shown = field->getText().text();
            const std::string target = std::to_string(std::strtol(shown.c_str(), nullptr, 10) + 10);
            // The typed text in full width: U+FF01.. for '!'.., as UTF-8 too.
            std::u32string composed;
            std::string committed;
            for (char ch : target + c.after) {
                const char32_t wide = static_cast<char32_t>(0xFEE0 + ch);
                composed += wide;
                committed += static_cast<char>(0xE0 | (wide >> 12));
                committed += static_cast<char>(0x80 | ((wide >> 6) & 0x3F));
                committed += static_cast<char>(0x80 | (wide & 0x3F));
            }
            const float angle = table->getJointAngle(joint);

            clickInto(field);
            ASSERT_TRUE(kgiTestRunUntil([&] { return app->getImeTarget() == field; }));
            field->setText("");
            field->setCursorPos(0);
            kgiImeSwitchOn();
            kgiTestSettle();
            kgiImeType(target.c_str());
            kgiImeType(c.after);
            kgiTestKey("F9");
            ASSERT_TRUE(kgiTestRunUntil([&] { return showing(composed); })) << shownText();
            kgiTestKey("Return");
            ASSERT_TRUE(kgiTestRunUntil(compositionHidden));
            ASSERT_TRUE(kgiTestRunUntil([&] { return std::string(field->getText().text()) == committed; }))
                << "the committed text did not stay: " << field->getText().text();
            // Nothing composed: the method hands Return to the field.
            kgiTestKey("Return");
            if (c.taken) {
                EXPECT_TRUE(kgiTestRunUntil([&] { return std::string(field->getText().text()) == target; }))
                    << field->getText().text();
                EXPECT_NE(table->getJointAngle(joint), angle) << "the joint did not move";
                EXPECT_TRUE(services.boxes.empty()) << services.boxes.front();
            } else {
                ASSERT_TRUE(kgiTestRunUntil([&] { return !services.boxes.empty(); })) << "nothing was told";
                EXPECT_EQ(services.boxes[0].rfind("Warning - 161|", 0), 0u) << services.boxes[0];
                EXPECT_EQ(std::string(field->getText().text()), shown);
                EXPECT_EQ(table->getJointAngle(joint), angle);
            }
            kgiImeSwitchOn();
        });
    }
}
