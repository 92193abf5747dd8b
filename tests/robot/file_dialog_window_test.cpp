// The toolkit's file dialog as the program shows it, worked with keys
// while it waits for the user: the name it starts with, and a name typed
// into a folder that does not exist.
#include "support/kgiTestTemp.h"

#include "kgiApp.h"
#include "kgiFileDialog.h"

#include "support/app/kgiAnsweringServices.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string str(const FX::FXString& s) { return std::string(s.text(), static_cast<size_t>(s.length())); }

FX::FXTextField* nameField(FX::FXWindow* parent)
{
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXTextField)) && w->getSelector() == FX::FXFileSelector::ID_ACCEPT)
            return static_cast<FX::FXTextField*>(w);
        if (FX::FXTextField* f = nameField(w))
            return f;
    }
    return nullptr;
}

FX::FXFileDialog* shownDialog()
{
    for (FX::FXWindow* w = kgiTestApp()->getRootWindow()->getFirst(); w; w = w->getNext())
        if (auto* d = dynamic_cast<FX::FXFileDialog*>(w); d && d->shown())
            return d;
    return nullptr;
}

class FileDialogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_TEST_APP();
        app = kgiTestApp();
        kgiFileDialogs::install(nullptr);
        services = std::make_unique<kgiAnsweringServices>(*app);
        kgiCharacterServices::install(services.get());
        dir = fs::temp_directory_path() / ("kgi_file_dialog_window_" + std::to_string(kgiTestOwnerPid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        if (!app)
            return;
        kgiCharacterServices::install(nullptr);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Runs the dialog of `request`; once it waits on the screen, `inside`
    // runs in its modal loop with the dialog (a dialog still open 30 s on
    // is cancelled). The dialog's answer.
    [[nodiscard]] bool runWith(const kgiFileDialogRequest& request, const std::function<void(FX::FXFileDialog*)>& inside,
                 std::string& chosen)
    {
        kgiTimeoutAction act;
        int waited = 0;
        act.action = [&] {
            FX::FXFileDialog* d = shownDialog();
            if (!d || app->getModalWindow() != d) {
                if (++waited < 1500)
                    app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            inside(d);
            if (shownDialog() == d)
                d->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
        };
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
        const bool ok = kgiFileDialogs::current().choose(request, chosen);
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        return ok;
    }
    static kgiFileDialogRequest request(bool save, const std::string& folder)
    {
        kgiFileDialogRequest r;
        r.save = save;
        r.title = save ? "Save Zodarovu motion..." : "Import AV file...";
        r.filter = save ? "Zodarovu Motion (*.mdm)" : "All files (*.*)";
        r.extension = save ? "mdm" : "mpg";
        r.folder = folder;
        return r;
    }

    kgiApp* app = nullptr;
    std::unique_ptr<kgiAnsweringServices> services;
    fs::path dir;
};

} // namespace

// A dialog shown again starts with the file it was last given (the media
// import remembers its last file): that name is selected, so the name the
// user types replaces it instead of being added to its end.
TEST_F(FileDialogWindow, ANameTheDialogStartsWithIsSelectedAndTypingReplacesIt)
{
    std::ofstream(dir / "clip.wav") << "x";
    std::string before, after;
    std::string chosen;
    const bool ok = runWith(request(false, (dir / "clip.wav").string()), [&](FX::FXFileDialog* d) {
        FX::FXTextField* field = nameField(d);
        ASSERT_NE(field, nullptr);
        before = str(field->getText());
        kgiTestFocus(d);
        ASSERT_TRUE(kgiTestRunUntil([&] { return field->hasFocus(); }));
        for (const char* key : {"s", "o", "n", "g"})
            kgiTestKey(key);
        EXPECT_TRUE(kgiTestRunUntil([&] { return field->getText().length() >= 4; }));
        after = str(field->getText());
    }, chosen);
    EXPECT_FALSE(ok);
    EXPECT_EQ(before, "clip.wav");
    EXPECT_EQ(after, "song") << "the typed name went after the one shown";
}

// Return on a name in a folder that does not exist: the toolkit moves to
// the nearest folder that does and keeps the rest of the name for editing;
// the user is told which folder is missing, and the dialog stays for a
// name that can be saved.
TEST_F(FileDialogWindow, ANameInAFolderThatDoesNotExistIsToldAndTheDialogStays)
{
    const kgiFileDialogRequest save = request(true, dir.string());
    std::string field, shownFolder;
    std::string chosen;
    const bool ok = runWith(save, [&](FX::FXFileDialog* d) {
        FX::FXTextField* name = nameField(d);
        ASSERT_NE(name, nullptr);
        name->setText((dir / "missing" / "sub" / "walk").string().c_str());
        kgiTestFocus(d);
        ASSERT_TRUE(kgiTestRunUntil([&] { return name->hasFocus(); }));
        kgiTestKey("Return");
        ASSERT_TRUE(kgiTestRunUntil([&] { return !services->boxes.empty(); })) << "nothing was said";
        field = str(name->getText());
        shownFolder = str(d->getDirectory());
        ASSERT_EQ(shownDialog(), d) << "the dialog closed";
        // The rest of the name is selected: a new name replaces it.
        for (const char* key : {"r", "u", "n", "Return"})
            kgiTestKey(key);
        EXPECT_TRUE(kgiTestRunUntil([&] { return shownDialog() != d; })) << "Return did not close the dialog";
    }, chosen);
    EXPECT_EQ(services->boxes, std::vector<std::string>{save.title + "|The folder " + (dir / "missing" / "sub").string() +
                                                        " does not exist.\nThe dialog shows the nearest folder that "
                                                        "does: " + dir.string()});
    EXPECT_EQ(field, "missing/sub/walk");
    EXPECT_EQ(shownFolder, dir.string());
    EXPECT_TRUE(ok);
    EXPECT_EQ(chosen, (dir / "run").string());
    EXPECT_FALSE(fs::exists(dir / "missing"));
}
