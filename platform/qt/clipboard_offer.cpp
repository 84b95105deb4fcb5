// What the program put on the clipboard, offered to other programs through Qt's clipboard: the
// picture as image/png and as Qt's own image type, the text as plain text. Qt keeps offering it
// for as long as the program runs, whatever the program does meanwhile.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/qt/qt_backend.h"

namespace qtbackend {

void QtBackend::ClipboardChanged(const platform::ClipboardContents& contents) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return;
    auto* data = new QMimeData;
    if (contents.hasText) data->setText(QString::fromUtf8(contents.text.data(), static_cast<qsizetype>(contents.text.size())));
    if (contents.hasImage) {
        const platform::ClipboardImage& picture = contents.image;
        QImage image(picture.rgb.data(), picture.width, picture.height, 3 * picture.width, QImage::Format_RGB888);
        QImage owned = image.copy();  // the contents go away after this call
        QByteArray png;
        QBuffer out(&png);
        if (!owned.isNull() && out.open(QIODevice::WriteOnly) && owned.save(&out, "PNG")) data->setData("image/png", png);
        data->setImageData(owned);
    }
    clipboard->setMimeData(data, QClipboard::Clipboard);  // Qt owns `data` from here
}

}  // namespace qtbackend
