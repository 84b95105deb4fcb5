// Inside platform/qt/: what the MPRIS interfaces report and which menu command a call
// becomes, from a plain view of the player's flags. No bus here, so tests need none.
#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>
#include <string>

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
};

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

  private:
    std::string file_;
    int number_ = 0;  // one trackid per file opened
    bool sized_ = false;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
};

QVariantMap RootProperties();
QVariantMap PlayerProperties(const PlayerView& view, const Track& track);

}  // namespace qtbackend::mpris
