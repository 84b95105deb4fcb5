// Dialogs built from their templates: controls placed where the layout puts them, buttons
// posting WM_COMMAND with their ids. Enter presses the default button, Escape means Cancel.
// A modeless dialog passes every other key on to its owner, as the program's loop translates
// its shortcuts whichever of its windows has the keyboard; its buttons take no focus, so that
// Space and Enter stay the player's.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/qt/dialog_drawn_area.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/top_window.h"
#include "platform/user/dialog_layout.h"
#include "platform/user/input.h"
#include "platform/user/menu_record.h"
#include "platform/user/window_record.h"

namespace qtbackend {
namespace {

using platform::ControlKind;
using platform::DialogControl;

// The widget side of a dialog: it reports what the user does to platform::input under the dialog's
// HWND and never hides or closes itself in answer. QDialog's own endings are all overridden for
// that, so the window stays up until other code takes it away.
class DialogWindow : public QDialog {
public:
    DialogWindow(HWND hwnd, QWidget* owner, bool modeless) : QDialog(owner), hwnd_(hwnd), modeless_(modeless) {}
    // QDialog calls this for Escape. The base version would hide the dialog; here it only becomes
    // the command IDCANCEL.
    void reject() override { platform::input::ControlCommand(hwnd_, IDCANCEL); }
    // Empty so that nothing in Qt can end the dialog with an accepted result: the base version
    // would hide it.
    void accept() override {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignored, so that Qt leaves the widget open, and not passed to QDialog, whose handler
        // would call reject() and send IDCANCEL besides the close request.
        event->ignore();
        platform::input::CloseRequested(hwnd_);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (!PassOn(event)) QDialog::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (!PassOn(event)) QDialog::keyReleaseEvent(event);
    }

private:
    // Hands the key to the owner's client widget and returns true, or returns false to leave it to
    // QDialog. Escape stays here even in a modeless dialog, since QDialog turns it into reject().
    // A parent that is no TopWindow, or none, also leaves the key here.
    bool PassOn(QKeyEvent* event) {
        auto* owner = dynamic_cast<TopWindow*>(parentWidget());
        if (!modeless_ || owner == nullptr || event->key() == Qt::Key_Escape) return false;
        QCoreApplication::sendEvent(owner->Client(), event);
        return true;
    }

    HWND hwnd_;
    bool modeless_;
};

// Every case keeps AlignTop, because a label would otherwise centre its text vertically in a
// control taller than the text.
Qt::Alignment AlignmentOf(platform::TextAlign align) {
    switch (align) {
        case platform::TextAlign::Center: return Qt::AlignHCenter | Qt::AlignTop;
        case platform::TextAlign::Right: return Qt::AlignRight | Qt::AlignTop;
        default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

// Makes the widget as a child of `parent`, which then owns it; position, size and id are set by
// DialogCreated. Text controls leave the switch by `break` and become the label at the end.
QWidget* MakeControl(const DialogControl& c, HWND dialog, QWidget* parent) {
    QString text = QString::fromStdString(c.text);
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(c.kind == ControlKind::DefaultPushButton);
            WORD id = static_cast<WORD>(c.id);
            // The handle and the id are captured by value: `c` belongs to the caller's layout,
            // which a later click cannot count on.
            QObject::connect(button, &QPushButton::clicked, [dialog, id] { platform::input::ControlCommand(dialog, id); });
            return button;
        }
        case ControlKind::GroupBox: return new QGroupBox(text, parent);
        case ControlKind::Icon: {
            auto* label = new QLabel(parent);
            if (const platform::Icon* icon = platform::FindIcon(LoadIcon(0, MAKEINTRESOURCE(c.iconId)))) {
                QImage image(reinterpret_cast<const uchar*>(icon->pixels.data()), icon->width, icon->height,
                             QImage::Format_ARGB32);
                // The QImage only borrows the icon's pixels; copy() gives the pixmap data that
                // does not depend on the icon record.
                label->setPixmap(QPixmap::fromImage(image.copy()));
            }
            return label;
        }
        case ControlKind::OwnerDrawn: return new DrawnArea(dialog, parent);
        case ControlKind::Text: break;
    }
    auto* label = new QLabel(text, parent);
    label->setAlignment(AlignmentOf(c.align));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Builds the whole dialog without showing it, then enters it in widgets_, where WidgetOf and so
// ControlTextChanged find it.
void QtBackend::DialogCreated(const platform::Window& dialog, const platform::DialogLayout& layout) {
    auto* window = new DialogWindow(dialog.hwnd, WidgetOf(dialog.owner), layout.modeless);
    window->setWindowFlags(kDialogFlags);
    window->setWindowTitle(QString::fromStdString(layout.dialog.caption));
    window->setFont(QFont(QString::fromStdString(layout.dialog.fontName), layout.dialog.fontPoints));
    window->setFixedSize(layout.dialog.width, layout.dialog.height);
    for (const DialogControl& c : layout.dialog.controls) {
        QWidget* control = MakeControl(c, dialog.hwnd, window);
        // The name carries the control's index in the layout, so the third is "control2". The
        // subtraction needs `c` to be a reference into the vector; a copy would have an unrelated
        // address.
        control->setObjectName(QString("control%1").arg(&c - layout.dialog.controls.data()));
        control->setProperty("controlId", c.id);
        // An icon keeps its own size, as icon controls do.
        QSize size = c.kind == ControlKind::Icon ? QSize(32, 32) : QSize(c.width, c.height);
        control->setGeometry(QRect(QPoint(c.x, c.y), size));
        if (layout.modeless) control->setFocusPolicy(Qt::NoFocus);
    }
    // A modal dialog with an owner blocks that owner's window; without one it blocks the whole
    // application.
    if (layout.modeless) window->setWindowModality(Qt::NonModal);
    else window->setWindowModality(dialog.owner != 0 ? Qt::WindowModal : Qt::ApplicationModal);
    window->move(dialog.rect.left, dialog.rect.top);
    widgets_[dialog.hwnd] = window;
}

// Finds controls by the "controlId" property set in DialogCreated. The loop does not stop at the
// first match, so controls sharing an id all change; group boxes and drawn areas keep what they
// show.
void QtBackend::ControlTextChanged(HWND dialog, int id, const std::string& text) {
    QWidget* window = WidgetOf(dialog);
    if (window == nullptr) return;
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->property("controlId").toInt() != id) continue;
        QString value = QString::fromStdString(text);
        if (auto* label = qobject_cast<QLabel*>(control)) label->setText(value);
        else if (auto* button = qobject_cast<QPushButton*>(control)) button->setText(value);
    }
}

}  // namespace qtbackend
