// Another X client to drag a file from, for the desktop test: a small window titled "Drag source"
// at X Y that starts a drag of FILE's URL when the left button goes down on it, then prints how
// the drag ended ("dropped copy", "dropped ignore", ...) and exits.
// Usage: drag_source X Y FILE
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

const char* NameOf(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction: return "copy";
        case Qt::MoveAction: return "move";
        case Qt::LinkAction: return "link";
        case Qt::IgnoreAction: return "ignore";
        default: return "other";
    }
}

class Source : public QWidget {
public:
    explicit Source(QString path) : path_(std::move(path)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // One drag per run: the test starts a new source for each drop.
        if (event->button() != Qt::LeftButton || started_) return;
        started_ = true;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path_)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // On X11 exec() returns as soon as the drop is sent, before the target has read the data
        // from us: the drag object goes only once the target says it has finished (at once when
        // nothing took the drop), and only then may the program end.
        QObject::connect(drag, &QObject::destroyed, [] { QApplication::exit(0); });
        Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("dropped %s\n", NameOf(action));
        std::fflush(stdout);
    }

private:
    QString path_;
    bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: drag_source X Y FILE\n");
        return 2;
    }
    Source source(QString::fromLocal8Bit(argv[3]));
    source.setWindowTitle("Drag source");
    source.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 120, 80);
    source.show();
    return app.exec();
}
