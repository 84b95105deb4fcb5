#include "platform/qt/mpris_model.h"

#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace qtbackend::mpris {

QString PlaybackStatus(const PlayerView& view) {
    if (!view.playing) return "Stopped";
    return view.paused ? "Paused" : "Playing";
}

bool CanGo(const PlayerView& view) {
    return !view.file.empty();
}

bool Controls(const QString& method) {
    return method == "Play" || method == "Pause" || method == "PlayPause" || method == "Stop" ||
           method == "Next" || method == "Previous";
}

std::optional<Command> CommandFor(const QString& method, const PlayerView& view) {
    if (method == "Play") return Command::Run;  // starts when stopped, resumes when paused
    if (method == "Stop") return Command::Stop;
    // The menu's Pause toggles, so it is posted only when it would pause.
    if (method == "Pause")
        return view.playing && !view.paused ? std::optional(Command::Pause) : std::nullopt;
    if (method == "PlayPause") return view.playing ? Command::Pause : Command::Run;
    if (method == "Next" && CanGo(view)) return Command::Next;
    if (method == "Previous" && CanGo(view)) return Command::Previous;
    return std::nullopt;
}

bool Track::Update(const PlayerView& view) {
    bool changed = false;
    if (view.file != file_) {
        file_ = view.file;
        sized_ = false;
        if (!file_.empty()) ++number_;
        changed = true;
    }
    bool sizes = view.shown && !file_.empty();
    if (sizes &&
        (!sized_ || width_ != view.width || height_ != view.height || frames_ != view.frames)) {
        sized_ = true;
        width_ = view.width;
        height_ = view.height;
        frames_ = view.frames;
        changed = true;
    }
    return changed;
}

QVariantMap Track::Metadata() const {
    if (file_.empty()) return {};
    QString path = QFileInfo(QFile::decodeName(file_.c_str())).absoluteFilePath();
    QVariantMap map{
        {"mpris:trackid", QVariant::fromValue(QDBusObjectPath(
                              QString("/org/zoetrix/Zoetrix/track/%1").arg(number_)))},
        {"xesam:url", QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)},
        {"xesam:title", QFileInfo(path).fileName()},
    };
    if (sized_) {
        map["zoetrix:width"] = width_;
        map["zoetrix:height"] = height_;
        map["zoetrix:frames"] = frames_;
    }
    return map;
}

QVariantMap RootProperties() {
    return {
        {"CanQuit", false},
        {"CanRaise", false},
        {"HasTrackList", false},
        {"Identity", QString("Zoetrix")},
        {"DesktopEntry", QString("org.zoetrix.Zoetrix")},
        {"SupportedUriSchemes", QStringList{"file"}},
        {"SupportedMimeTypes", QStringList{"video/x-flic"}},
    };
}

QVariantMap PlayerProperties(const PlayerView& view, const Track& track) {
    return {
        {"PlaybackStatus", PlaybackStatus(view)},
        {"Metadata", track.Metadata()},
        {"Rate", 1.0},
        {"MinimumRate", 1.0},
        {"MaximumRate", 1.0},
        {"Volume", 1.0},
        {"Position", QVariant::fromValue<qlonglong>(0)},  // no seeking, so no position either
        {"CanGoNext", CanGo(view)},
        {"CanGoPrevious", CanGo(view)},
        {"CanPlay", true},
        {"CanPause", true},
        {"CanSeek", false},
        {"CanControl", true},
    };
}

}  // namespace qtbackend::mpris
