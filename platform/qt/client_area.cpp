#include <algorithm>
#include <cstring>
#include <string_view>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWindow>
#include <QWheelEvent>

#include "platform/qt/window_put.h"
#include "platform/qt/overlay_text.h"
#include "platform/qt/shared_pixels.h"
#include "platform/qt/surface_image.h"
#include "platform/qt/top_window.h"
#include "platform/user/input.h"

namespace qtbackend {
namespace {

// The virtual-key code of a Qt key; 0 for keys the program has no name for.
int VirtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab: return VK_TAB;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_End: return VK_END;
        case Qt::Key_BracketLeft: return VK_OEM_4;
        case Qt::Key_BracketRight: return VK_OEM_6;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        default: return 0;
    }
}

platform::input::KeyModifiers ModifiersOf(const QKeyEvent* event) {
    Qt::KeyboardModifiers m = event->modifiers();
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};
}

std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

}  // namespace

ClientArea::ClientArea(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel comes from the surface
    setMouseTracking(true);  // the program follows the pointer (WM_MOUSEMOVE)
    setFocusPolicy(Qt::StrongFocus);  // the keyboard goes to the program's window
    setAcceptDrops(true);
    if (SharedPixelsInstalled()) {
        direct_ = true;
        setAttribute(Qt::WA_NativeWindow);  // a window of its own
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_PaintOnScreen);  // which Qt does not paint
        setAttribute(Qt::WA_NoSystemBackground);
    }
}

ClientArea::~ClientArea() = default;

QPaintEngine* ClientArea::paintEngine() const { return direct_ ? nullptr : QWidget::paintEngine(); }

void ClientArea::Drawing() {
    if (put_) put_->Settle();
}

void ClientArea::LeaveDirect() {
    direct_ = false;
    setAttribute(Qt::WA_PaintOnScreen, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    update();
}

void ClientArea::Drawn(const gdi::DeviceSurface& surface, const RECT& rect) {
    QRect whole(0, 0, surface.width, surface.height);
    if (shown_ != whole.size()) {
        shown_ = whole.size();
        update();
        return;
    }
    QRect changed = QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top) & whole;
    if (!changed.isEmpty()) update(changed);
}

// Painted straight from the window's device surface, which the program draws into: no copy of
// it is kept here. Its pixels are 0x00RRGGBB, which Qt takes as opaque RGB32.
void ClientArea::paintEvent(QPaintEvent* event) {
    if (direct_) {
        if (!put_) put_ = std::make_unique<WindowPut>();
        if (put_->Ready(*this)) PutDirect(event->region());
        else if (put_->Unusable(*this)) LeaveDirect();  // Qt paints it then
        return;
    }
    QPainter painter(this);
    QImage image = SurfaceImage(hwnd_);
    for (const QRect& r : event->region()) {
        QRect inside = r & image.rect();
        if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), image, inside);
        // Beyond the surface (its size not caught up yet): the window colour.
        for (const QRect& rest : QRegion(r).subtracted(inside)) painter.fillRect(rest, Qt::white);
    }
    PaintOverlay(painter, event->region());
}

// The surface where the display leaves it, the display composed over it, and the window colour
// beyond the surface.
void ClientArea::PutDirect(const QRegion& region) {
    const platform::Window* window = hwnd_ != 0 ? platform::FindWindow(hwnd_) : nullptr;
    static const gdi::DeviceSurface none;
    const gdi::DeviceSurface& surface = window != nullptr ? window->surface : none;
    QRect whole(0, 0, surface.width, surface.height);
    QRegion over = QRegion(textBox_) | QRegion(barBox_);
    for (const QRect& r : region) {
        for (const QRect& part : QRegion(r & whole).subtracted(over)) put_->PutSurface(*this, part, surface);
        for (const QRect& part : QRegion(r).subtracted(whole).subtracted(over)) put_->Fill(*this, part);
        for (const QRect& part : QRegion(r).intersected(over)) {
            // The text's box alone: the server composes it.
            bool composed = TextAlone(part) && put_->PutText(*this, textBox_, part, surface, *overlayText_);
            if (!composed) put_->PutImage(*this, Composed(part, surface), part.topLeft());
        }
    }
    put_->Flush();
}

bool ClientArea::TextAlone(const QRect& area) const {
    return !textBox_.isEmpty() && textBox_.contains(area) && !area.intersects(barBox_);
}

QImage ClientArea::Composed(const QRect& area, const gdi::DeviceSurface& surface) {
    QImage image(area.size(), QImage::Format_RGB32);
    SurfaceUnder(surface, area, reinterpret_cast<std::uint32_t*>(image.bits()), static_cast<int>(image.bytesPerLine() / 4));
    if (TextAlone(area)) {
        // Within the text's box alone: blended as Qt would.
        const QImage& text = overlayText_->Image();
        for (int y = 0; y < area.height(); ++y)
            DrawOver(reinterpret_cast<const std::uint32_t*>(text.constScanLine(area.top() - textBox_.top() + y)) +
                         (area.left() - textBox_.left()),
                     reinterpret_cast<std::uint32_t*>(image.scanLine(y)), area.width());
        return image;
    }
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    PaintOverlay(painter, QRegion(area));
    return image;
}

namespace {

QFont OverlayFont(const QWidget& widget) {
    QFont font = widget.font();
    font.setPointSize(9);
    return font;
}

}  // namespace

void ClientArea::SetOverlay(const OVERLAY& overlay) {
    QRect before = textBox_ | barBox_;
    QRect textBefore = textBox_, barBefore = barBox_;
    std::string_view text(overlay.text, strnlen(overlay.text, sizeof overlay.text));
    // The text is laid out once when it changes, not at every repaint.
    bool newText = text != std::string_view(overlay_.text, strnlen(overlay_.text, sizeof overlay_.text)) || !overlayText_;
    if (newText) {
        if (!overlayText_) overlayText_ = std::make_unique<OverlayText>(OverlayFont(*this));
        overlayText_->Set(text);
    }
    bool newBar = overlay.barLit != overlay_.barLit;
    overlay_ = overlay;
    QSize textSize = overlayText_->Size();
    textBox_ = textSize.isEmpty() ? QRect() : QRect(QPoint(overlay.textAt.x, overlay.textAt.y), textSize);
    const RECT& b = overlay.bar;
    barBox_ = b.right > b.left && b.bottom > b.top ? QRect(b.left, b.top, b.right - b.left, b.bottom - b.top) : QRect();
    if (before != (textBox_ | barBox_) || textBefore != textBox_) {
        update(QRegion(before) | textBox_ | barBox_);
        return;
    }
    if (newBar || barBefore != barBox_) update(barBox_);
    if (!newText || textBox_.isEmpty()) return;
    // Mostly only the text changed, in a box that stayed put: the columns whose text changed
    // straight to the screen (sent with the picture's next put, or before the loop sleeps).
    const platform::Window* window = hwnd_ != 0 ? platform::FindWindow(hwnd_) : nullptr;
    if (window != nullptr && !textBox_.intersects(barBox_)) {
        if (!put_) put_ = std::make_unique<WindowPut>();
        if (direct_ && put_->Ready(*this)) {
            // All the changed columns in one go: the server composes the few between them too.
            QRect columns;
            for (const QRect& c : overlayText_->Changed()) columns |= c;
            QRect part(textBox_.x() + columns.x(), textBox_.y(), columns.width(), textBox_.height());
            if (columns.isEmpty() || put_->PutText(*this, textBox_, part, window->surface, *overlayText_)) return;
        }
        bool put = put_->Put(*this, textBox_, overlayText_->Changed(), window->surface, overlayText_->Image());
        if (put && direct_) return;  // the window's own: an exposure composes the box again
        if (put) {
            if (!boxPut_ && this->window()->windowHandle() != nullptr) this->window()->windowHandle()->installEventFilter(this);
            boxPut_ = true;
            return;
        }
    }
    update(textBox_);
}

// Exposed again, the window shows its backing store: the box put on screen is repainted into it first.
bool ClientArea::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && boxPut_) update(textBox_);
    return QWidget::eventFilter(watched, event);
}

void ClientArea::PaintOverlay(QPainter& painter, const QRegion& region) {
    // Shaded boxes, so that the text and the bar stand out on any picture.
    if (!barBox_.isEmpty() && region.intersects(barBox_)) {
        painter.fillRect(barBox_, QColor(0, 0, 0, 150));
        int lit = std::clamp<int>(overlay_.barLit, 0, barBox_.width());
        QRect track = barBox_.adjusted(0, 2, 0, -2);
        track.setWidth(lit);
        painter.fillRect(track, QColor(255, 255, 255, 220));
    }
    if (!textBox_.isEmpty() && region.intersects(textBox_)) painter.drawImage(textBox_.topLeft(), overlayText_->Image());
    if (boxPut_ && region.contains(textBox_)) boxPut_ = false;
}

// The buttons other than the left one, as their messages; false for the left one and others.
static bool OtherButtonDown(HWND hwnd, const QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    switch (event->button()) {
        case Qt::RightButton: platform::input::RightButtonDown(hwnd, p.x(), p.y()); return true;
        case Qt::MiddleButton: platform::input::MiddleButtonDown(hwnd, p.x(), p.y()); return true;
        case Qt::BackButton: platform::input::SideButtonDown(hwnd, false, p.x(), p.y()); return true;
        case Qt::ForwardButton: platform::input::SideButtonDown(hwnd, true, p.x(), p.y()); return true;
        default: return false;
    }
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    if (hwnd_ != 0 && OtherButtonDown(hwnd_, event)) return;
    if (event->button() != Qt::LeftButton || hwnd_ == 0) return;
    press = {true, false, event->globalPosition().toPoint()};
    QPoint p = event->position().toPoint();
    platform::input::ButtonDown(hwnd_, p.x(), p.y(), false);
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click of another button is one more click of it.
    if (hwnd_ != 0 && OtherButtonDown(hwnd_, event)) return;
    if (event->button() != Qt::LeftButton || hwnd_ == 0) return;
    press = {true, false, event->globalPosition().toPoint()};
    QPoint p = event->position().toPoint();
    platform::input::ButtonDown(hwnd_, p.x(), p.y(), true);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && hwnd_ != 0) {
        QPoint p = event->position().toPoint();
        platform::input::RightButtonUp(hwnd_, p.x(), p.y());
        return;
    }
    if (event->button() != Qt::LeftButton || hwnd_ == 0) return;
    press.held = false;
    QPoint p = event->position().toPoint();
    platform::input::ButtonUp(hwnd_, p.x(), p.y());
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    bool left = (event->buttons() & Qt::LeftButton) != 0;
    if (hwnd_ != 0) {
        QPoint p = event->position().toPoint();
        platform::input::PointerMoved(hwnd_, p.x(), p.y(), left);
    }
    if (!press.held || !left) return;
    QPoint moved = event->globalPosition().toPoint() - press.global;
    if (moved.manhattanLength() >= QApplication::startDragDistance()) press.dragged = true;
}

void ClientArea::leaveEvent(QEvent* event) {
    if (hwnd_ != 0) platform::input::PointerLeft(hwnd_);
    QWidget::leaveEvent(event);
}

void ClientArea::wheelEvent(QWheelEvent* event) {
    if (hwnd_ == 0) return;
    QPoint p = event->position().toPoint();
    platform::input::WheelTurned(hwnd_, event->angleDelta().y(), p.x(), p.y());
    event->accept();
}

void ClientArea::keyPressEvent(QKeyEvent* event) {
    int key = VirtualKey(event->key());
    // A held key acts once: a shortcut repeating would toggle pause on and off.
    if (hwnd_ == 0 || key == 0 || event->isAutoRepeat()) return QWidget::keyPressEvent(event);
    platform::input::KeyDown(hwnd_, key, ModifiersOf(event));
}

void ClientArea::keyReleaseEvent(QKeyEvent* event) {
    int key = VirtualKey(event->key());
    if (hwnd_ == 0 || key == 0 || event->isAutoRepeat()) return QWidget::keyReleaseEvent(event);
    platform::input::KeyUp(hwnd_, key, ModifiersOf(event));
}

void ClientArea::dragEnterEvent(QDragEnterEvent* event) {
    if (hwnd_ != 0 && platform::input::AcceptsFiles(hwnd_) && !LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void ClientArea::dragMoveEvent(QDragMoveEvent* event) {
    if (hwnd_ != 0 && platform::input::AcceptsFiles(hwnd_)) event->acceptProposedAction();
}

void ClientArea::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (hwnd_ == 0 || paths.empty()) return;
    QPoint p = event->position().toPoint();
    platform::input::FilesDropped(hwnd_, paths, POINT{static_cast<std::int16_t>(p.x()), static_cast<std::int16_t>(p.y())});
    event->acceptProposedAction();
}

}  // namespace qtbackend
