// The curve editor's canvas.
#include "kgiCurveCanvas.h"

#include "kgiApp.h"
#include "kgiCurveWindow.h"
#include "kgiGLTextPrinter.h"
#include "kgiWorld.h"

#include "kutPath.h"

#include <GL/gl.h>

// Routes paint, each of the three button presses and releases, pointer motion and wheel events to
// the handlers below; every handler returns 1, so the toolkit treats each of these events as
// handled even when the handler does nothing.
FXDEFMAP(kgiCurveCanvas) kgiCurveCanvasMap[] = {
    FXMAPFUNC(FX::SEL_PAINT, 0, kgiCurveCanvas::onPaint),
    FXMAPFUNC(FX::SEL_LEFTBUTTONPRESS, 0, kgiCurveCanvas::onLeftBtnPress),
    FXMAPFUNC(FX::SEL_MIDDLEBUTTONPRESS, 0, kgiCurveCanvas::onMiddleBtnPress),
    FXMAPFUNC(FX::SEL_RIGHTBUTTONPRESS, 0, kgiCurveCanvas::onRightBtnPress),
    FXMAPFUNC(FX::SEL_LEFTBUTTONRELEASE, 0, kgiCurveCanvas::onLeftBtnRelease),
    FXMAPFUNC(FX::SEL_MIDDLEBUTTONRELEASE, 0, kgiCurveCanvas::onMiddleBtnRelease),
    FXMAPFUNC(FX::SEL_RIGHTBUTTONRELEASE, 0, kgiCurveCanvas::onRightBtnRelease),
    FXMAPFUNC(FX::SEL_MOTION, 0, kgiCurveCanvas::onMotion),
    FXMAPFUNC(FX::SEL_MOUSEWHEEL, 0, kgiCurveCanvas::onMouseWheel),
};

FXIMPLEMENT(kgiCurveCanvas, FX::FXGLCanvas, kgiCurveCanvasMap, ARRAYNUMBER(kgiCurveCanvasMap))

namespace {

// The label font: face size in points (pixels for the screen).
constexpr unsigned LABEL_FACE_SIZE = 12;

// The editor's drawing calls in immediate-mode OpenGL, into the current
// context.
class GLDraw : public kgiCurveDraw {
public:
    // The printer is borrowed and may be null; the canvas owns and deletes it, so a GLDraw must
    // not outlive the paint that creates it.
    explicit GLDraw(kgiGLTextPrinter* p) : printer(p) {}

    // Maps time t0..t1 across and value v0..v1 up the w by h viewport, so the editor passes
    // vertices in curve units; e.g. t0 = 0, t1 = 10 on a 500-pixel-wide canvas puts one time unit
    // at 50 pixels.
    void projection(float t0, float t1, float v0, float v1, int w, int h) override {
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(t0, t1, v0, v1, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void clear() override {
        // Texturing stays on for the label font; with no texture bound the
        // lines and squares are drawn untextured.
        glBindTexture(GL_TEXTURE_2D, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void color(float r, float g, float b) override { glColor3f(r, g, b); }
    void lineWidth(float w) override { glLineWidth(w); }
    void stipple(bool on) override {
        if (on) {
            glLineStipple(1, 0xff00);
            glEnable(GL_LINE_STIPPLE);
        } else {
            glDisable(GL_LINE_STIPPLE);
        }
    }
    // The table is indexed by the Primitive value, so its order has to follow that enum's order.
    void begin(Primitive p) override {
        static const GLenum MODES[] = {GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_QUADS};
        glBegin(MODES[p]);
    }
    void vertex(float t, float v) override { glVertex2f(t, v); }
    void end() override { glEnd(); }
    // Pushes both matrices and swaps in a pixel projection with its origin at the bottom left, so
    // labels are placed in window pixels; each call needs a matching endLabels.
    void beginLabels(int w, int h) override {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glColor3f(0.0f, 0.0f, 0.0f);
    }
    // Each string gets its own begin/end on the printer; passing it through "%s" prints any
    // percent sign in the text as it is.
    void label(int x, int y, const char* text) override {
        if (!printer) return;
        printer->begin();
        printer->print(static_cast<float>(x), static_cast<float>(y), "%s", text);
        printer->end();
    }
    // Pops in the reverse order of beginLabels, which restores the curve projection, and leaves
    // the modelview matrix current as projection() does.
    void endLabels() override {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }

private:
    kgiGLTextPrinter* printer;
};

} // namespace

// The default host: with no application instance the redraw request is dropped.
void kgiCurveCanvas::AppHost::redrawCurves() {
    if (kgiApp* app = kgiApp::instance()) app->redrawCurves();
}

void kgiCurveCanvas::AppHost::forceUpdate() {
    // Reaches the window only when the canvas's target is a kgiCurveWindow (the window builds it
    // that way); with any other target nothing is updated.
    if (auto* window = dynamic_cast<kgiCurveWindow*>(canvas.getTarget())) window->forceUpdate();
}

kgiCurveCanvas::kgiCurveCanvas(FX::FXComposite* parent, FX::FXGLVisual* visual, FX::FXObject* owner,
                               FX::FXSelector sel, FX::FXint x, FX::FXint y, FX::FXint w, FX::FXint h)
    : FX::FXGLCanvas(parent, visual, owner, sel, FX::LAYOUT_FILL_X | FX::LAYOUT_FILL_Y, x, y, w, h) {
    // The editor gets a size before the first layout, so hit tests and projections have one from
    // the start.
    editor.setSize(w, h);
}

kgiCurveCanvas::~kgiCurveCanvas() {
    delete printer;
    printer = nullptr;
}

void kgiCurveCanvas::setHost(kgiCurveHost* h) {
    // A null host falls back to the built-in appHost, so the editor is never left without a host.
    editor.setHost(h ? h : &appHost);
}

void kgiCurveCanvas::create() {
    // The GL context exists only once the base create has run, so initGL has to come after it.
    FX::FXGLCanvas::create();
    initGL();
}

void kgiCurveCanvas::initGL() {
    // Without a current context nothing is set up and the printer stays null, so every label is
    // skipped.
    if (!makeCurrent()) return;
    glShadeModel(GL_FLAT);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_TEXTURE_2D);
    // The printer is made only once, so running initGL again neither leaks nor reloads the font.
    if (!printer) {
        kgiApp* app = kgiApp::instance();
        // With no application the base folder is empty and the font path is built from "font"
        // alone.
        const std::string base = app ? app->getBaseDir() : std::string();
        // A missing font leaves the printer without one: no labels.
        printer = new kgiGLTextPrinter(kutPrependPath(kutAppendPath(base, "font"), "arial.ttf"),
                                       kgiGLTextPrinter::TEXTURE);
        printer->setFaceSize(LABEL_FACE_SIZE);
    }
    makeNonCurrent();
}

void kgiCurveCanvas::setDefault(FX::FXbool mask) {
    editor.setDefault(mask);
}

void kgiCurveCanvas::layout() {
    // The editor's size is updated even when no context can be made current; only the GL
    // projection waits for the next paint.
    editor.setSize(getWidth(), getHeight());
    if (makeCurrent()) {
        glViewport(0, 0, getWidth(), getHeight());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(editor.getMinTime(), editor.getMaxTime(), editor.getMinValue(), editor.getMaxValue(), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        makeNonCurrent();
    }
    // What the toolkit's own layout would have done: the canvas is laid out.
    flags &= ~FX::FXWindow::FLAG_DIRTY;
}

// With no context the paint is skipped and paintCount is left as it was, so the count tracks only
// paints that reached the screen.
long kgiCurveCanvas::onPaint(FX::FXObject*, FX::FXSelector, void*) {
    if (!makeCurrent()) return 1;
    GLDraw draw(printer);
    kgiWorld* world = kgiWorld::instance();
    // With no world the playhead is drawn at time 0.
    editor.paint(draw, world ? world->getCurrentTime() : 0.0f);
    // The window's visual is double-buffered, so nothing drawn shows until the buffers are
    // swapped.
    swapBuffers();
    makeNonCurrent();
    ++paintCount;
    return 1;
}

long kgiCurveCanvas::press(int button, const FX::FXEvent* event) {
    // A left press selects keys to drag: while the robot plays their
    // values are what it plays. (Its release and motions then find no
    // press and do nothing.)
    kgiApp* app = kgiApp::instance();
    if (button == kgiCurveEditor::LEFT && app && app->refuseWhileRobotPlays()) return 1;
    // Grabbing keeps motion and release events coming to the canvas while the pointer is dragged
    // outside it; a refused left press returns before this line.
    grab();
    // A null event acts as a press at (0, 0) with no modifiers.
    const int x = event ? event->win_x : 0;
    const int y = event ? event->win_y : 0;
    switch (button) {
    case kgiCurveEditor::LEFT: {
        const FX::FXuint state = event ? event->state : 0;
        editor.leftPress(x, y, (state & FX::SHIFTMASK) != 0, (state & FX::CONTROLMASK) != 0);
        break;
    }
    case kgiCurveEditor::MIDDLE: editor.middlePress(x, y); break;
    // Any button other than left or middle is handled as the right button.
    default: editor.rightPress(x, y); break;
    }
    return 1;
}

long kgiCurveCanvas::release(int button, const FX::FXEvent* event) {
    // Ungrabs on every release, including one whose press was refused and never grabbed.
    ungrab();
    const int x = event ? event->win_x : 0;
    const int y = event ? event->win_y : 0;
    switch (button) {
    case kgiCurveEditor::LEFT: editor.leftRelease(x, y); break;
    case kgiCurveEditor::MIDDLE: editor.middleRelease(x, y); break;
    default: editor.rightRelease(x, y); break;
    }
    return 1;
}

long kgiCurveCanvas::onLeftBtnPress(FX::FXObject*, FX::FXSelector, void* ptr) {
    return press(kgiCurveEditor::LEFT, static_cast<const FX::FXEvent*>(ptr));
}

long kgiCurveCanvas::onMiddleBtnPress(FX::FXObject*, FX::FXSelector, void* ptr) {
    return press(kgiCurveEditor::MIDDLE, static_cast<const FX::FXEvent*>(ptr));
}

long kgiCurveCanvas::onRightBtnPress(FX::FXObject*, FX::FXSelector, void* ptr) {
    return press(kgiCurveEditor::RIGHT, static_cast<const FX::FXEvent*>(ptr));
}

long kgiCurveCanvas::onLeftBtnRelease(FX::FXObject*, FX::FXSelector, void* ptr) {
    return release(kgiCurveEditor::LEFT, static_cast<const FX::FXEvent*>(ptr));
}

long kgiCurveCanvas::onMiddleBtnRelease(FX::FXObject*, FX::FXSelector, void* ptr) {
    return release(kgiCurveEditor::MIDDLE, static_cast<const FX::FXEvent*>(ptr));
}

long kgiCurveCanvas::onRightBtnRelease(FX::FXObject*, FX::FXSelector, void* ptr) {
    return release(kgiCurveEditor::RIGHT, static_cast<const FX::FXEvent*>(ptr));
}

long kgiCurveCanvas::onMotion(FX::FXObject*, FX::FXSelector, void* ptr) {
    const auto* event = static_cast<const FX::FXEvent*>(ptr);
    // Both the current and the previous pointer position go to the editor, so it can work from the
    // movement between them; a null event is ignored.
    if (event) editor.motion(event->win_x, event->win_y, event->last_x, event->last_y);
    return 1;
}

long kgiCurveCanvas::onMouseWheel(FX::FXObject*, FX::FXSelector, void* ptr) {
    const auto* event = static_cast<const FX::FXEvent*>(ptr);
    // The wheel code is passed on as it is; the editor decides the direction and step.
    if (event) editor.wheel(event->code);
    return 1;
}
