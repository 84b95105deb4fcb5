/*
 * Translates between the player's flags and MPRIS values in both directions. One way, a PlayerView
 * becomes a status, rate, position and the property maps; the other way, a request becomes a
 * Command or an Order, or nothing when there is nothing to do. Requests are judged against the
 * view passed in, so the toggles come out right only if that view is current. Times are in
 * microseconds towards the bus and in milliseconds in the view. Track alone keeps state between
 * calls, and its metadata is as fresh as the last Update.
 */
#include "platform/qt/mpris_model.h"

#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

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
    // Pause is posted even when already paused, since the toggle then resumes.
    if (method == "PlayPause") return view.playing ? Command::Pause : Command::Run;
    if (method == "Next" && CanGo(view)) return Command::Next;
    if (method == "Previous" && CanGo(view)) return Command::Previous;
    return std::nullopt;
}

// With a table, the frame is clamped to it, and its last entry is the pass's length: starts of 0,
// 40 and 100 ms mean two frames, and frame 2 gives 100000. Without one, frame 3 at 70 ms gives
// 210000, with no upper limit. The frame is widened first so that the product is not computed in
// int.
qlonglong FrameStartUs(const PlayerView& view, int frame) {
    if (view.frameStartsMs && !view.frameStartsMs->empty()) {
        const std::vector<long>& starts = *view.frameStartsMs;
        int at = std::clamp(frame, 0, static_cast<int>(starts.size()) - 1);
        return static_cast<qlonglong>(starts[static_cast<std::size_t>(at)]) * 1000;
    }
    return static_cast<qlonglong>(frame) * std::max(view.periodMs, 0L) * 1000;
}

qlonglong Position(const PlayerView& view) {
    if (!view.playing || (view.periodMs <= 0 && !view.frameStartsMs)) return 0;
    return FrameStartUs(view, view.shownFrame);
}

// Shifts of -3 to 3 give 0.125 to 8, the limits PlayerProperties reports. Powers of two are exact
// in a double, so comparing two rates with != is reliable.
double Rate(const PlayerView& view) { return std::ldexp(1.0, std::clamp(view.rateShift, -3, 3)); }

QString LoopStatus(const PlayerView& view) { return view.playOnce ? "None" : "Track"; }

double Volume(const PlayerView& view) { return std::clamp(view.volumePercent, 0, 100) / 100.0; }

std::optional<int> VolumePercentFor(double volume) {
    // Clamping would let NaN through to lround, which has no defined result for it. Infinity needs
    // no test: it clamps to 1 and gives 100.
    if (std::isnan(volume)) return std::nullopt;
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100));
}

int FrameAt(const PlayerView& view, qlonglong us) {
    // At least 0 even when no frames are known, so the clamps below have a valid range.
    int last = std::max(view.frames, 1) - 1;
    if (us <= 0) return 0;
    if (view.frameStartsMs && !view.frameStartsMs->empty()) {
        // The frame whose span holds the time: the last start at or before it.
        const std::vector<long>& starts = *view.frameStartsMs;
        // Needs ascending starts. With 0, 40 and 100 ms, a time of 40 ms finds the entry 100 at
        // index 2, and one less is frame 1. A time at or past 100 ms lands on the pass's end and
        // is clamped back to the last frame.
        auto after = std::upper_bound(starts.begin(), starts.end(), static_cast<long>(us / 1000));
        return std::clamp(static_cast<int>(after - starts.begin()) - 1, 0, last);
    }
    if (view.periodMs <= 0) return 0;
    qlonglong frame = us / (static_cast<qlonglong>(view.periodMs) * 1000);
    // The smaller value is picked in 64 bits before narrowing, as a saturated seek gives a frame
    // number too large for an int.
    return static_cast<int>(std::min<qlonglong>(frame, last));
}

std::optional<int> RateShiftFor(double rate) {
    if (!std::isfinite(rate) || rate <= 0) return std::nullopt;
    rate = std::clamp(rate, kMinimumRate, kMaximumRate);
    // Rounds the exponent, not the rate: log2(3) is about 1.58, so 3 becomes shift 2, a rate of 4.
    return static_cast<int>(std::lround(std::log2(rate)));
}

std::optional<Order> OrderFor(const Request& request, const PlayerView& view) {
    const QString& method = request.method;
    if (method == "Seek") {
        // Saturating: an offset near the ends of the 64-bit range must not wrap round.
        qlonglong offset = request.value.toLongLong(), at = Position(view), to = 0;
        // The offset counts from the start of the frame shown. At 70 ms a frame, frame 10 plus
        // 100000 us is 800000 us, so frame 11; plus 50000 us stays on frame 10. A sum below 0
        // becomes frame 0 in FrameAt.
        if (__builtin_add_overflow(at, offset, &to)) to = offset < 0 ? 0 : std::numeric_limits<qlonglong>::max();
        return Order{Order::Kind::GoTo, FrameAt(view, to)};
    }
    if (method == "SetPosition") return Order{Order::Kind::GoTo, FrameAt(view, request.value.toLongLong())};
    if (method == "Rate") {
        auto shift = RateShiftFor(request.value.toDouble());
        if (!shift || *shift == view.rateShift) return std::nullopt;
        return Order{Order::Kind::Rate, *shift};
    }
    if (method == "Volume") {
        auto percent = VolumePercentFor(request.value.toDouble());
        if (!percent || *percent == view.volumePercent) return std::nullopt;
        return Order{Order::Kind::Volume, *percent};
    }
    if (method == "LoopStatus") {
        bool once = request.value.toString() == "None";
        // The order is a toggle, so asking for the state already set must give none, or it would
        // switch it off again.
        if (once == view.playOnce) return std::nullopt;
        return Order{Order::Kind::TogglePlayOnce};
    }
    return std::nullopt;
}

bool Track::Update(const PlayerView& view) {
    bool changed = false;
    if (view.file != file_) {
        file_ = view.file;
        // Forgets the old file's sizes, so Metadata leaves them out until the new file is shown.
        sized_ = false;
        // Counts changes of file, not distinct files: A, B, then A again get 1, 2 and 3. A
        // SetPosition meant for the first A is therefore stale during the second.
        if (!file_.empty()) ++number_;
        changed = true;
    }
    // Sizes are read only while a playback has the file open; otherwise the last ones are kept.
    bool sizes = view.shown && !file_.empty();
    if (sizes &&
        (!sized_ || width_ != view.width || height_ != view.height || frames_ != view.frames ||
         lengthUs_ != FrameStartUs(view, std::max(view.frames, 1)))) {
        sized_ = true;
        width_ = view.width;
        height_ = view.height;
        frames_ = view.frames;
        lengthUs_ = FrameStartUs(view, std::max(view.frames, 1));
        changed = true;
    }
    return changed;
}

QString Track::TrackId() const {
    if (file_.empty()) return {};
    return QString("/org/zoetrix/Zoetrix/track/%1").arg(number_);
}

namespace {

// file:// and the absolute name's bytes percent-encoded: decoding the name first would turn
// bytes that are not UTF-8 into replacement characters and lose the file.
QString FileUrl(const std::string& file) {
    QByteArray bytes(file.data(), static_cast<qsizetype>(file.size()));
    // A relative name is taken from the current directory, joined as bytes.
    if (!bytes.startsWith('/')) bytes = QFile::encodeName(QDir::currentPath()) + "/" + bytes;
    return "file://" + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

}  // namespace

QVariantMap Track::Metadata() const {
    if (file_.empty()) return {};
    // Decoding may lose bytes that are not UTF-8, which is acceptable for the title; the URL is
    // built from the raw name.
    QString path = QFileInfo(QFile::decodeName(file_.c_str())).absoluteFilePath();
    QVariantMap map{
        {"mpris:trackid", QVariant::fromValue(QDBusObjectPath(TrackId()))},
        {"xesam:url", FileUrl(file_)},
        {"xesam:title", QFileInfo(path).fileName()},
    };
    if (sized_) {
        map["zoetrix:width"] = width_;
        map["zoetrix:height"] = height_;
        map["zoetrix:frames"] = frames_;
        // One pass: the frames, not the ring frame that leads back to the first.
        map["mpris:length"] = QVariant::fromValue<qlonglong>(lengthUs_);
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

// These keys also decide which names Get and Set accept for the player interface.
QVariantMap PlayerProperties(const PlayerView& view, const Track& track) {
    return {
        {"PlaybackStatus", PlaybackStatus(view)},
        {"Metadata", track.Metadata()},
        {"Rate", Rate(view)},
        {"MinimumRate", kMinimumRate},
        {"MaximumRate", kMaximumRate},
        {"LoopStatus", LoopStatus(view)},
        {"Volume", Volume(view)},
        {"Position", QVariant::fromValue<qlonglong>(Position(view))},
        {"CanGoNext", CanGo(view)},
        {"CanGoPrevious", CanGo(view)},
        {"CanPlay", true},
        {"CanPause", true},
        {"CanSeek", true},
        {"CanControl", true},
    };
}

}  // namespace qtbackend::mpris
