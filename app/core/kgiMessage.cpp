/*
 * Shows messages, yes/no questions and a one-line text prompt through the toolkit, and reads the
 * pointer's screen position. Each call first asks guiApp whether the toolkit exists and is
 * initialized; without it, messages and questions go to the diagnostic output and the other calls
 * report failure. Narrow text is turned into the toolkit's wide text before display, and typed
 * text is turned back only when every character converts.
 */
#include "kgiMessage.h"

#include "kgiMessageBox.h"
#include "kgiNarrowString.h"
#include "platform/codepage.h"

#include <cstdio>

namespace {

// The toolkit when it can show a window, else null.
FX::FXApp* guiApp() {
    FX::FXApp* app = FX::FXApp::instance();
    return app && app->isInitialized() ? app : nullptr;
}

void toStderr(const std::string& title, const std::string& text) {
    platform::printDiagnostic("%s: %s\n", title.c_str(), text.c_str());
}

} // namespace

void showMessage(const std::string& title, const std::string& text) {
    FX::FXApp* app = guiApp();
    if (!app) {
        toStderr(title, text);
        return;
    }
    const FX::FXString caption = kgiNarrowString::toWideText(title);
    const FX::FXString message = kgiNarrowString::toWideText(text);
    // The text is never a format: a '%' in a file name or language text is
    // shown as it stands.
    kgiMessageBox::run(app, caption, message, FX::MBOX_OK, false);
}

bool askYesNo(const std::string& title, const std::string& text) {
    FX::FXApp* app = guiApp();
    if (!app) {
        toStderr(title, text);
        // With no window to ask in, the question counts as answered No.
        return false;
    }
    const FX::FXString caption = kgiNarrowString::toWideText(title);
    const FX::FXString message = kgiNarrowString::toWideText(text);
    // The question box is built with No as its initial button; closing it any way but Yes gives
    // false.
    return kgiMessageBox::run(app, caption, message, FX::MBOX_YES_NO, true) == FX::MBOX_CLICKED_YES;
}

bool inputText(FX::FXWindow* owner, const std::string& caption, const std::string& prompt,
               const std::string& preset, int x, int y, unsigned placement, std::string& text,
               const std::string& refusalTitle, const std::string& refusalText) {
    FX::FXApp* app = guiApp();
    if (!app) return false;
    const FX::FXString title = kgiNarrowString::toWideText(caption);
    const FX::FXString label = kgiNarrowString::toWideText(prompt);
    FX::FXInputDialog* box =
        owner ? new FX::FXInputDialog(owner, title, label, nullptr, FX::INPUTDIALOG_STRING, x, y)
              : new FX::FXInputDialog(app, title, label, nullptr, FX::INPUTDIALOG_STRING, x, y);
    box->setText(kgiNarrowString::toWideText(preset));
    kgiMessageBox::useLanguageWords(box);
    bool ok = false;
    std::string entered;
    // A zero from execute is a cancel and ends the loop with ok false; a refused text shows the
    // refusal and reopens the same box, still holding the typed text.
    while (box->execute(placement) != 0) {
        // Stored whole or not at all: never with a character left out.
        if (kgiNarrowString::toNarrowTextExact(box->getText(), entered)) {
            ok = true;
            break;
        }
        showMessage(refusalTitle, refusalText);
    }
    // On cancel the caller's text keeps its old value.
    if (ok) text = entered;
    delete box;
    return ok;
}

bool getCursorPos(int& x, int& y) {
    x = 0;
    y = 0;
    FX::FXApp* app = guiApp();
    FX::FXRootWindow* root = app ? app->getRootWindow() : nullptr;
    // A root window without an id has no server window to query, so the result is false with x and
    // y left at 0.
    if (!root || !root->id()) return false;
    FX::FXint px = 0, py = 0;
    FX::FXuint buttons = 0;
    if (!root->getCursorPosition(px, py, buttons)) return false;
    x = px;
    y = py;
    return true;
}
