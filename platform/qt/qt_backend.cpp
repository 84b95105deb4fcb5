/*
 * Carries the platform layer's window, input and sound calls over to Qt. widgets_ maps a window
 * handle to its widget, a TopWindow or a dialog, and changes to a window are passed on through it.
 * PumpInput and WaitForInput let Qt handle events, then run the deferred actions and delete the
 * widgets that WindowDestroyed set aside. The backend registers itself in g_current for as long as
 * it lives.
 */
#include "platform/qt/qt_backend.h"

#include "platform/qt/pulse_sound.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenuBar>
#include <QScreen>

#include "platform/qt/dialog_drawn_area.h"
#include "platform/qt/qt_session.h"
#include "platform/qt/shared_pixels.h"
#include "platform/qt/top_window.h"
#include "platform/kernel/host.h"

namespace qtbackend {
namespace {

QtBackend* g_current = nullptr;

// Measures a throwaway bar. It has one entry so that there is text to size, and is not native
// because a desktop's global menu would take no room in the window. QApplication must exist
// already.
int ProbeMenuBarHeight() {
    QMenuBar probe;
    probe.setNativeMenuBar(false);
    probe.addMenu("&File");
    return probe.sizeHint().height();
}

// Until a decorated window has been mapped the frame is not known; this is what the usual
// window managers draw.
platform::FrameInsets GuessFrameExtents() {
    // These platforms have no window manager, so there is no frame to allow for.
    QString name = QGuiApplication::platformName();
    if (name == "offscreen" || name == "minimal") return {};
    return {1, 20, 1, 5};
}

}  // namespace

// Call only while a QtBackend exists; the pointer is not checked.
QtBackend& Current() { return *g_current; }

QtBackend::QtBackend() : frameExtents_(GuessFrameExtents()), menuBarHeight_(ProbeMenuBarHeight()) {
    g_current = this;
    InstallSharedPixels();  // before any window has a surface
}

// g_current is cleared last, so code that runs while the widgets are destroyed can still reach the
// backend.
QtBackend::~QtBackend() {
    for (auto& [hwnd, widget] : widgets_) delete widget;
    for (auto& [session, widget] : modals_) delete widget;
    DeleteDoomed();
    delete help_;
    g_current = nullptr;
}

DWORD QtBackend::TickCount() { return platform::MonotonicTickCount(); }

// The action waits for RunDeferred, which the two input functions call once Qt's event handling
// has returned.
void QtBackend::Defer(std::function<void()> action) { deferred_.push_back(std::move(action)); }

void QtBackend::RunDeferred() {
    while (!deferred_.empty()) {
        std::vector<std::function<void()>> now;
        // An action may call Defer, which would upset a loop over the same vector. The swap leaves
        // such additions to the next turn, still before this returns, so an action must not defer
        // itself without end.
        now.swap(deferred_);
        for (auto& action : now) action();
    }
}

void QtBackend::PumpInput() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    RunDeferred();
    // Comes after the deferred actions, so a window that one of them destroys is deleted in this
    // same call.
    DeleteDoomed();
}

void QtBackend::WaitForInput(DWORD maxMs) {
    // Qt's event dispatcher sleeps until an event comes: input, the window system, or one that
    // another thread posts (the bus's calls arrive so). A timer of this wait's own bounds it.
    if (maxMs == 0) {
        PumpInput();
        return;
    }
    // Here 0 means no timer, so an endless wait ends only with an event. Other waits are capped at
    // 1,000,000 ms, under 17 minutes, so a longer one returns early.
    int limit = maxMs == platform::kWaitForever ? 0 : static_cast<int>(std::min<DWORD>(maxMs, 1'000'000));
    int timer = limit != 0 ? rest_.startTimer(limit, Qt::PreciseTimer) : 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Qt timers repeat, so it is stopped even if it has fired.
    if (timer != 0) rest_.killTimer(timer);
    NoteWakeUp();
    RunDeferred();
    DeleteDoomed();
}

RECT QtBackend::WorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect r = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The right and bottom edges lie just outside the area, while QRect::right() is the last
    // column inside: a width of 1024 from 0 gives 1024, not 1023.
    return {static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(r.top()),
            static_cast<std::int16_t>(r.left() + r.width()), static_cast<std::int16_t>(r.top() + r.height())};
}

RECT QtBackend::ScreenRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect r = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    return {static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(r.top()),
            static_cast<std::int16_t>(r.left() + r.width()), static_cast<std::int16_t>(r.top() + r.height())};
}

// The menu bar counts as part of the top inset: a bordered window with a bar 22 high gets 1 + 22 =
// 23.
platform::FrameInsets QtBackend::Insets(DWORD style, bool hasMenu) {
    platform::FrameInsets in;
    if (IsDecorated(style) || (style & DS_MODALFRAME) != 0) in = frameExtents_;
    else if ((style & WS_BORDER) != 0) in = {1, 1, 1, 1};  // drawn by us
    if (hasMenu) in.top += menuBarHeight_;
    return in;
}

void QtBackend::NoteFrameExtents(const platform::FrameInsets& e) {
    // An implausible report, such as a top of 250, leaves the former extents in force. The top may
    // be larger because the title bar is there.
    bool plausible = e.left >= 0 && e.top >= 0 && e.right >= 0 && e.bottom >= 0 && e.top < 200 && e.left < 100 &&
                     e.right < 100 && e.bottom < 100;
    if (plausible) frameExtents_ = e;
}

platform::BaseUnits QtBackend::DialogBaseUnits(const std::string& fontName, int points) {
    QFontMetrics metrics(QFont(QString::fromStdString(fontName), points));
    int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of the 52 letters, rounded to nearest by adding half of 52: a total of 389
    // gives 7, 390 gives 8.
    return {(letters + 26) / 52, metrics.height()};
}

QWidget* QtBackend::WidgetOf(HWND hwnd) const {
    auto it = widgets_.find(hwnd);
    return it == widgets_.end() ? nullptr : it->second.data();
}

// Null for a dialog as well as for an unknown handle; callers use this to tell the two kinds of
// widget apart.
TopWindow* QtBackend::TopWindowOf(HWND hwnd) const { return dynamic_cast<TopWindow*>(WidgetOf(hwnd)); }

void QtBackend::WindowCreated(const platform::Window& window) { widgets_[window.hwnd] = new TopWindow(window, *this); }

void QtBackend::WindowChanged(const platform::Window& window, platform::WindowChange change) {
    TopWindow* top = TopWindowOf(window.hwnd);
    if (top == nullptr) {
        // A dialog: it appears and goes, and is placed.
        QWidget* dialog = WidgetOf(window.hwnd);
        if (dialog != nullptr && change == platform::WindowChange::Visibility) dialog->setVisible(window.visible);
        if (dialog != nullptr && change == platform::WindowChange::Geometry) dialog->move(window.rect.left, window.rect.top);
        return;
    }
    switch (change) {
        case platform::WindowChange::Geometry: top->ApplyGeometry(window); break;
        case platform::WindowChange::Style:
        case platform::WindowChange::ZOrder: top->ApplyStyle(window); break;
        case platform::WindowChange::Menu: top->ApplyMenu(window); break;
        case platform::WindowChange::Visibility: top->ApplyVisibility(window); break;
        case platform::WindowChange::Text: top->setWindowTitle(QString::fromStdString(window.title)); break;
        case platform::WindowChange::Overlay: top->Client()->SetOverlay(window.overlay); break;
        case platform::WindowChange::Zoom:
            // Qt may still hold a maximised state the manager dropped (a frame taken away and
            // given back), and would then ask for nothing.
            if (window.zoomed) {
                // Only the maximised bit is cleared, so that the next call is a real change of
                // state.
                top->setWindowState(top->windowState() & ~Qt::WindowMaximized);
                top->showMaximized();
            } else {
                top->showNormal();
            }
            break;
    }
}

void QtBackend::WindowDestroyed(HWND hwnd) {
    QWidget* widget = WidgetOf(hwnd);
    // Erased before the widget is hidden, so events caused by hiding no longer find it by its
    // handle.
    widgets_.erase(hwnd);
    if (widget == nullptr) return;
    if (auto* top = dynamic_cast<TopWindow*>(widget)) top->Detach();
    widget->hide();
    // Not at once: it may be inside one of its own event handlers. Nor deleteLater: outside
    // exec() Qt never gets round to it. The next return from Qt's event handling deletes it.
    doomed_.push_back(widget);
}

void QtBackend::DeleteDoomed() {
    std::vector<QPointer<QWidget>> now;
    // Destroying a widget may doom another. The swap keeps that from disturbing this loop, and the
    // newcomer waits for the next call. A QPointer is null if its widget has already gone, and
    // deleting null does nothing.
    now.swap(doomed_);
    for (QPointer<QWidget>& widget : now) delete widget.data();
}

void QtBackend::ClientDrawn(HWND hwnd, const RECT& rect) {
    TopWindow* top = TopWindowOf(hwnd);
    const platform::Window* window = platform::FindWindow(hwnd);
    if (top != nullptr && window != nullptr) top->Client()->Drawn(window->surface, rect);
    else if (QWidget* dialog = WidgetOf(hwnd); dialog != nullptr) DialogDrawn(dialog, rect);
}

void QtBackend::ClientDrawing(HWND hwnd) {
    if (TopWindow* top = TopWindowOf(hwnd)) top->Client()->Drawing();
}

// Unlike Current, this may be called with no backend and then gives null.
QWidget* WidgetOf(HWND hwnd) { return g_current != nullptr ? g_current->WidgetOf(hwnd) : nullptr; }

// Null when the stream cannot be opened, so the caller must be ready to go on without sound.
std::unique_ptr<platform::SoundDevice> QtBackend::OpenSound(const platform::SoundFormat& format) {
    return OpenPulseSound(format);
}

}  // namespace qtbackend
