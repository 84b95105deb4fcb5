// Inside platform/qt/: what the MPRIS interfaces report and which menu command a call
// becomes, from a plain view of the player's flags. No bus here, so tests need none.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace qtbackend::mpris {

inline constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
inline constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

// The player as the bridge sees it at one moment.
struct PlayerView {
    bool playing = false;
    bool paused = false;
    std::string file;    // the file Run plays; empty when none (Next and Previous then do nothing)
    bool shown = false;  // a playback has the file open: the sizes below are its own
    int width = 0;
    int height = 0;
    int frames = 0;
    // Where playback is: the frame on screen (or asked for), the file's period, the rate as a
    // power of two and Play Once.
    int shownFrame = 0;
    long periodMs = 0;
    // Where frames 0 ... N - 1 start in ms, and the pass's length last, when frames carry
    // periods of their own; null: frame k starts at k x periodMs.
    std::shared_ptr<const std::vector<long>> frameStartsMs;
    int rateShift = 0;
    bool playOnce = false;
    int volumePercent = 100;  // the sound's volume, 0 ... 100
};

// A call that changes the player, run later from the message loop: a controlling method (no
// value), Seek (the offset in us), SetPosition (the position in us), Rate (the rate asked for) or
// LoopStatus (the status asked for).
struct Request {
    QString method;
    QVariant value;
};

// What the bridge asks of the player beyond the menu commands: show a frame, take a rate
// (2^value times the file's speed), switch Play Once.
struct Order {
    enum class Kind { GoTo, Rate, TogglePlayOnce, Volume };
    Kind kind;
    int value = 0;
};

inline constexpr double kMinimumRate = 0.125;
inline constexpr double kMaximumRate = 8;

qlonglong Position(const PlayerView& view);  // in us: the frame shown times the period
double Rate(const PlayerView& view);
QString LoopStatus(const PlayerView& view);  // "Track" while looping, "None" with Play Once
double Volume(const PlayerView& view);  // 0 ... 1
// The volume in percent for an MPRIS volume (clamped to 0 ... 1); none for one not a number.
std::optional<int> VolumePercentFor(double volume);
// The frame at `us` microseconds into a pass, rounded down and clamped to the pass.
int FrameAt(const PlayerView& view, qlonglong us);
// Where frame `frame` starts, in us; one pass's length for frame N.
qlonglong FrameStartUs(const PlayerView& view, int frame);
// The nearest rate the player has (a power of two from 1/8 to 8); none for a rate below 0,
// not a number or infinite. 0 is not a rate: a client that sets it asks for a pause.
std::optional<int> RateShiftFor(double rate);
// The order a Seek, SetPosition, Rate or LoopStatus request becomes, decided when it runs.
std::optional<Order> OrderFor(const Request& request, const PlayerView& view);

enum class Command { Run, Pause, Stop, Next, Previous };

QString PlaybackStatus(const PlayerView& view);
// CanGoNext and CanGoPrevious: while a file is current, its folder can be walked.
bool CanGo(const PlayerView& view);
// Whether a Player method may post a menu command (Play, Pause, PlayPause, Stop, Next,
// Previous).
bool Controls(const QString& method);
// The command such a method posts, decided when it runs (an unknown method: none).
std::optional<Command> CommandFor(const QString& method, const PlayerView& view);

// Remembers the file last seen and its sizes, which stay valid after playback ends.
class Track {
  public:
    // True when the metadata changed.
    bool Update(const PlayerView& view);
    QVariantMap Metadata() const;
    QString TrackId() const;  // the object path of the current track; empty with no file

  private:
    std::string file_;
    int number_ = 0;  // one trackid per file opened
    bool sized_ = false;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
    qlonglong lengthUs_ = 0;
};

QVariantMap RootProperties();
QVariantMap PlayerProperties(const PlayerView& view, const Track& track);

}  // namespace qtbackend::mpris
