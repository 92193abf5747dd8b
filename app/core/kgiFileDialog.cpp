#include "kgiFileDialog.h"

#include "kgiApp.h"
#include "kgiCharacterServices.h"
#include "kgiNarrowString.h"
#include "platform/codepage.h"

#include <fx.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

kgiFileDialogs* installed = nullptr;

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A folder, or a link that leads to one.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The last path component.
std::string nameOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The selector's file name field: the text field whose entry accepts the
// choice. Null when the toolkit builds none.
FX::FXTextField* nameField(FX::FXWindow* parent) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXTextField)) && w->getSelector() == FX::FXFileSelector::ID_ACCEPT &&
            w->getTarget() && w->getTarget()->isMemberOf(FXMETACLASS(FX::FXFileSelector)))
            return static_cast<FX::FXTextField*>(w);
        if (FX::FXTextField* field = nameField(w)) return field;
    }
    return nullptr;
}

// Stands between the selector and its name field. The toolkit, given a
// name in a folder that does not exist (Return in the field), only moves to
// the nearest folder that does and beeps; the user is told which folder was
// missing and where the dialog went. Everything else reaches the selector
// as it was sent. (The OK button accepts the name as it stands: the
// writer, or the open dialog's own check, then says what is missing.)
class MissingFolderTeller : public FX::FXObject {
public:
    MissingFolderTeller(FX::FXFileSelector* selector, const std::string& title) : selector(selector), title(title) {}

    long handle(FX::FXObject* sender, FX::FXSelector sel, void* ptr) override {
        if (FXSELTYPE(sel) != FX::SEL_COMMAND || FXSELID(sel) != FX::FXFileSelector::ID_ACCEPT)
            return selector->handle(sender, sel, ptr);
        const FX::FXString path = selector->getFilename();
        const FX::FXString folder = FX::FXPath::directory(path);
        const bool missing = !path.empty() && !FX::FXStat::isDirectory(path) && !FX::FXStat::isDirectory(folder);
        const long handled = selector->handle(sender, sel, ptr);
        if (missing) {
            const FX::FXString shown = selector->getDirectory();
            kgiCharacterServices::current().showMessage(
                title, kgiNarrowString::toNarrowText(FX::FXString("The folder ") + folder +
                                                     " does not exist.\nThe dialog shows the nearest folder that "
                                                     "does: " +
                                                     shown));
        }
        return handled;
    }

private:
    FX::FXFileSelector* selector;
    std::string title;
};

} // namespace

bool kgiFileDialogs::choose(const kgiFileDialogRequest& request, std::string& path) {
    FX::FXApp* app = FX::FXApp::instance();
    if (!app || !app->isInitialized()) {
        platform::printDiagnostic("%s: no display for the file dialog\n", request.title.c_str());
        return false;
    }
    kgiApp* program = kgiApp::instance();
    kgiCommandWindow* main = program ? program->getMainWindow() : nullptr;
    FX::FXWindow* owner = main ? main->window() : nullptr;
    // The dialog needs a created owner; the toolkit's root stands in
    // before the main window exists.
    if (!owner || !owner->id()) owner = app->getRootWindow();
    // Made before the dialog, so that it outlives the widgets that send to it.
    std::unique_ptr<MissingFolderTeller> teller;
    FX::FXFileDialog dialog(owner, request.title.c_str());
    std::string patterns = request.filter;
    for (const std::string& f : request.otherFilters) patterns += "\n" + f;
    dialog.setPatternList(FX::FXString(patterns.c_str(), static_cast<FX::FXint>(patterns.size())));
    dialog.setCurrentPattern(0);
    dialog.setMatchMode(FX::FILEMATCH_FILE_NAME | FX::FILEMATCH_NOESCAPE | FX::FILEMATCH_CASEFOLD);
    // An open dialog lets any name through too: the toolkit's own test
    // for an existing file would refuse a name typed without its extension
    // ("first" for first.mdm) without a word. run() finds the file and says
    // so when there is none.
    dialog.setSelectMode(FX::SELECTFILE_ANY);
    const FX::FXString start(request.folder.c_str(), static_cast<FX::FXint>(request.folder.size()));
    if (!request.folder.empty() && !FX::FXStat::isDirectory(start) && FX::FXStat::exists(start))
        dialog.setFilename(start);
    else if (!request.folder.empty())
        dialog.setDirectory(start);
    // Keys typed as soon as the dialog shows go to the name field, not to
    // the file list the toolkit would focus: the dialog's window takes the
    // focus when it opens, and gives it to the field. The field is created
    // first: a text field that takes the focus makes its input context,
    // which needs its window.
    dialog.create();
    FX::FXTextField* name = nameField(&dialog);
    if (name) {
        // A name the dialog starts with (the file it was last given) is
        // selected, so that what is typed replaces it instead of going on
        // after it.
        name->setFocus();
        name->selectAll();
        teller = std::make_unique<MissingFolderTeller>(static_cast<FX::FXFileSelector*>(name->getTarget()),
                                                       request.title);
        name->setTarget(teller.get());
    }
    if (!dialog.execute(FX::PLACEMENT_OWNER)) return false;
    const FX::FXString chosen = dialog.getFilename();
    if (chosen.empty()) return false;
    path.assign(chosen.text(), static_cast<size_t>(chosen.length()));
    return true;
}

bool kgiFileDialogs::run(const kgiFileDialogRequest& request, std::string& path) {
    kgiFileDialogRequest showing = request;
    for (;;) {
        std::string chosen;
        if (!current().choose(showing, chosen)) return false;
        if (!request.save) {
            const std::string withExt = withExtension(chosen, request.extension);
            if (fileExists(chosen) || fileExists(withExt)) {
                path = fileExists(chosen) ? chosen : withExt;
                return true;
            }
            // Neither the name nor the name with the extension: the user is
            // told which names were looked for, and the dialog comes back.
            kgiCharacterServices& services = kgiCharacterServices::current();
            const std::string name = kgiNarrowString::toNarrowText(FX::FXString(nameOf(chosen).c_str()));
            const std::string named = kgiNarrowString::toNarrowText(FX::FXString(nameOf(withExt).c_str()));
            services.showMessage(request.title, (name == named ? name + " does not exist"
                                                                : "Neither " + name + " nor " + named + " exists") +
                                                    " in this folder.\nChoose a file from the list.");
            showing.folder = folderOf(chosen);
            continue;
        }
        chosen = withExtension(chosen, request.extension);
        if (!fileExists(chosen)) {
            path = chosen;
            return true;
        }
        // The name is shown in the box's code page; the path itself stays
        // as the file system gave it.
        kgiCharacterServices& services = kgiCharacterServices::current();
        const std::string name = kgiNarrowString::toNarrowText(FX::FXString(nameOf(chosen).c_str()));
        if (isFolder(chosen)) {
            // A folder is never replaced by a file: asking would offer what
            // the write cannot do. The dialog comes back for another name.
            services.showMessage(request.title, name + " is a folder.\nNothing was written: choose another name.");
            showing.folder = folderOf(chosen);
            continue;
        }
        if (services.askYesNo(request.title, name + " already exists.\nDo you want to replace it?")) {
            path = chosen;
            return true;
        }
        showing.folder = folderOf(chosen);
    }
}

std::string kgiFileDialogs::folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string kgiFileDialogs::withExtension(const std::string& path, const std::string& extension) {
    if (extension.empty() || nameOf(path).find('.') != std::string::npos) return path;
    return path + "." + extension;
}

kgiFileDialogs& kgiFileDialogs::current() {
    static kgiFileDialogs toolkit;
    return installed ? *installed : toolkit;
}

void kgiFileDialogs::install(kgiFileDialogs* d) { installed = d; }
