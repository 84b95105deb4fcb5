// Message boxes, the open- and save-file dialogs and the help window. Each is shown without exec():
// user/ runs the program's own message loop until the session is done.
#include <algorithm>

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include "platform/qt/file_dialog_view.h"
#include "platform/qt/qt_backend.h"

namespace qtbackend {
namespace {

void ShowModal(QWidget* widget, QWidget* owner) {
    // Set once: setting the flags again would make a new native window and lose its place.
    if (widget->windowFlags() != kDialogFlags) widget->setWindowFlags(kDialogFlags);
    widget->setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    widget->show();
}

// The window manager cuts a title that does not fit between the icon and the buttons ("** ... **"),
// so the box is made wide enough for its caption: the caption's width in a bold face, with room
// for the title bar's icon and three buttons.
void WidenForTitle(QMessageBox* box, const QString& caption) {
    QFont bold = box->font();
    bold.setBold(true);
    int wanted = QFontMetrics(bold).horizontalAdvance(caption) * 3 / 2 + 160;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// Centred on the owner once it is on the screen, else on the screen: a window manager left to
// itself puts a box of a window not yet mapped at the screen's corner.
void Centre(QWidget* box, QWidget* owner, const platform::FrameInsets& frame) {
    if (!box->isVisible()) box->adjustSize();
    QWidget* top = owner != nullptr ? owner->window() : nullptr;
    QRect area;
    if (top != nullptr && top->isVisible() && top->windowHandle() != nullptr && top->windowHandle()->isExposed()) {
        area = top->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    // The manager's frame goes round the box: the whole is what is centred.
    int width = box->width() + frame.left + frame.right, height = box->height() + frame.top + frame.bottom;
    QPoint at = area.center() - QPoint(width / 2, height / 2) + QPoint(1, 1);
    // Over a small owner near an edge: still wholly on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect shown = screen->availableGeometry();
        at.setX(std::max(shown.left(), std::min(at.x(), shown.right() + 1 - width)));
        at.setY(std::max(shown.top(), std::min(at.y(), shown.bottom() + 1 - height)));
    }
    box->move(at);
}

}  // namespace

void QtBackend::OpenMessageBox(platform::ModalSession& session, HWND owner, const std::string& text,
                               const std::string& caption, UINT flags) {
    QWidget* parent = WidgetOf(owner);
    auto icon = (flags & MB_ICONSTOP) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon;
    auto* box = new QMessageBox(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                                parent);
    QObject::connect(box, &QMessageBox::finished, box, [&session](int) {
        session.done = true;
        session.result = IDOK;
    });
    modals_[&session] = box;
    WidenForTitle(box, QString::fromStdString(caption));
    box->setWindowFlags(kDialogFlags);
    Centre(box, parent, frameExtents_);
    ShowModal(box, parent);
    // A message box settles its size as it is shown: centred again at that size.
    Centre(box, parent, frameExtents_);
    // Until the window manager has framed the box, a move puts its inside where the frame should
    // go (a title bar too low or too high, by timing): once framed, centred by its real frame.
    QPointer<QWidget> shown(parent);
    for (int ms : {150, 600}) {
        QTimer::singleShot(ms, box, [this, box, shown] { Centre(box, shown.data(), frameExtents_); });
    }
}

void QtBackend::OpenFileDialog(platform::ModalSession& session, const platform::FileDialogRequest& request) {
    QWidget* parent = WidgetOf(request.owner);
    const char* title = request.save ? "Save As" : "Open";
    auto* dialog = new QFileDialog(parent, QString::fromStdString(request.title.empty() ? title : request.title),
                                   QString::fromStdString(request.initialDir));
    dialog->setOption(QFileDialog::DontUseNativeDialog);  // the same dialog everywhere, run by our loop
    dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.save) {
        dialog->setOption(QFileDialog::DontConfirmOverwrite, (request.flags & OFN_OVERWRITEPROMPT) == 0);
        dialog->setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    }
    ApplyFilters(dialog, request.filters, request.filterIndex);
    SizeToRead(dialog);
    if (!request.initialName.empty()) dialog->selectFile(QString::fromStdString(request.initialName));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [&session, dialog](int result) {
        session.done = true;
        session.result = result == QDialog::Accepted ? 1 : 0;
        session.path = dialog->selectedFiles().value(0).toStdString();
        session.filterIndex = static_cast<int>(dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
    });
    modals_[&session] = dialog;
    ShowModal(dialog, parent);
}

void QtBackend::CloseModal(platform::ModalSession& session) {
    auto it = modals_.find(&session);
    if (it == modals_.end()) return;
    QWidget* widget = it->second;
    modals_.erase(it);
    if (widget == nullptr) return;
    widget->disconnect();
    QObject::disconnect(widget, nullptr, nullptr, nullptr);
    ClosePopups();
    widget->hide();
    // Not deleteLater: outside exec() Qt never gets round to it, and each dialog would stay
    // with its folder model and the model's thread. The session ends from the program's own
    // loop, never inside one of the widget's handlers, so it can go at once.
    delete widget;
}

void QtBackend::ShowHelp(HWND, const std::string& path, const std::string& text) {
    // Help is a window of its own, as a separate help program's would be: it stays up.
    if (help_ == nullptr) {
        auto* browser = new QTextBrowser;
        browser->resize(560, 480);
        help_ = browser;
    }
    auto* browser = static_cast<QTextBrowser*>(help_.data());
    browser->setWindowTitle("Zoetrix Help");
    browser->setSearchPaths({QString::fromStdString(path).section('/', 0, -2)});
    browser->setHtml(QString::fromStdString(text));
    browser->show();
    browser->raise();
    browser->activateWindow();
}

}  // namespace qtbackend
