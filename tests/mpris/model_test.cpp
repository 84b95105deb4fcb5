// What the MPRIS bridge reports for the player's flags and file, and which menu command each
// controlling method becomes.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDir>
#include <cmath>
#include <limits>

#include "platform/qt/mpris_model.h"

namespace {

using qtbackend::mpris::Command;
using qtbackend::mpris::CommandFor;
using qtbackend::mpris::PlaybackStatus;
using qtbackend::mpris::PlayerProperties;
using qtbackend::mpris::PlayerView;
using qtbackend::mpris::Track;

// Sets the two flags alone. The file stays empty, so these views stand for a player with no
// current file.
PlayerView Flags(bool playing, bool paused) {
    PlayerView view;
    view.playing = playing;
    view.paused = paused;
    return view;
}
PlayerView Stopped() {
    return {};
}
PlayerView Playing() {
    return Flags(true, false);
}
// A paused playback is still a playback, so both flags are set.
PlayerView Paused() {
    return Flags(true, true);
}

// The file as Run names it, with no playback.
PlayerView File(const std::string& file) {
    PlayerView view;
    view.file = file;
    return view;
}

// The sizes as the player holds them; shown: a playback has the file open.
PlayerView Sized(const std::string& file, bool shown, int width, int height, int frames) {
    PlayerView view = File(file);
    view.playing = shown;
    view.shown = shown;
    view.width = width;
    view.height = height;
    view.frames = frames;
    return view;
}
PlayerView Showing(const std::string& file, int width, int height, int frames) {
    return Sized(file, true, width, height, frames);
}

TEST(MprisModel, StatusFollowsTheFlags) {
    EXPECT_EQ(PlaybackStatus(Stopped()), "Stopped");
    EXPECT_EQ(PlaybackStatus(Playing()), "Playing");
    EXPECT_EQ(PlaybackStatus(Paused()), "Paused");
    // The pause flag alone, with no playback, is not a pause.
    EXPECT_EQ(PlaybackStatus(Flags(false, true)), "Stopped");
}

// Run serves both cases, so a client that sends Play need not know whether the player was stopped
// or paused.
TEST(MprisModel, PlayRunsWhetherStoppedOrPaused) {
    EXPECT_EQ(CommandFor("Play", Stopped()), Command::Run);
    EXPECT_EQ(CommandFor("Play", Paused()), Command::Run);
    EXPECT_EQ(CommandFor("Stop", Playing()), Command::Stop);
}

// The menu's Pause is a toggle. Sent to a paused player it would resume, so here the method must
// become no command at all.
TEST(MprisModel, PauseNeverResumes) {
    EXPECT_EQ(CommandFor("Pause", Playing()), Command::Pause);
    EXPECT_EQ(CommandFor("Pause", Paused()), std::nullopt);
    EXPECT_EQ(CommandFor("Pause", Stopped()), std::nullopt);
}

TEST(MprisModel, PlayPauseTogglesOrStarts) {
    EXPECT_EQ(CommandFor("PlayPause", Playing()), Command::Pause);
    EXPECT_EQ(CommandFor("PlayPause", Paused()), Command::Pause);  // the menu's Pause resumes
    EXPECT_EQ(CommandFor("PlayPause", Stopped()), Command::Run);
}

// The folder of the current file is walked; with none there is nothing to go to.
TEST(MprisModel, NextAndPreviousNeedACurrentFile) {
    // Playing, but with no file named: it is the file that counts for Next and Previous, not the
    // playback.
    PlayerView none = Playing();
    EXPECT_EQ(CommandFor("Next", none), std::nullopt);
    EXPECT_EQ(CommandFor("Previous", none), std::nullopt);
    Track track;
    EXPECT_EQ(PlayerProperties(none, track)["CanGoNext"], false);
    EXPECT_EQ(PlayerProperties(none, track)["CanGoPrevious"], false);
    // One file is on show and the other is only named, with no playback. Both give a folder to
    // walk.
    for (PlayerView view : {Showing("/f/b.flc", 2, 2, 2), File("/f/b.flc")}) {
        EXPECT_EQ(CommandFor("Next", view), Command::Next);
        EXPECT_EQ(CommandFor("Previous", view), Command::Previous);
        EXPECT_EQ(PlayerProperties(view, track)["CanGoNext"], true);
        EXPECT_EQ(PlayerProperties(view, track)["CanGoPrevious"], true);
    }
}

TEST(MprisModel, NoFileNoMetadata) {
    Track track;
    // Update returns whether the metadata changed. With no file before or after, nothing did.
    EXPECT_FALSE(track.Update(Stopped()));
    EXPECT_TRUE(track.Metadata().isEmpty());
}

TEST(MprisModel, MetadataNamesTheFileAsAnEncodedUrl) {
    Track track;
    EXPECT_TRUE(track.Update(File("/films/my clip#1.flc")));
    QVariantMap meta = track.Metadata();
    // The space becomes %20 and the '#' becomes %23 in the URL, while the title keeps both as they
    // are.
    EXPECT_EQ(meta["xesam:url"].toString(), "file:///films/my%20clip%231.flc");
    EXPECT_EQ(meta["xesam:title"].toString(), "my clip#1.flc");
    EXPECT_EQ(meta["mpris:trackid"].value<QDBusObjectPath>().path(),
              "/org/zoetrix/Zoetrix/track/1");
    EXPECT_FALSE(meta.contains("zoetrix:frames")) << "no playback has read the file yet";
}

// The url carries the name's bytes, so a name that is not UTF-8 still leads back to the file.
TEST(MprisModel, TheUrlEncodesTheNamesBytes) {
    struct Case {
        const char* file;
        const char* url;
    } cases[] = {
        {"/films/caf\xe9.flc", "file:///films/caf%E9.flc"},
        {"/a/\xff\xfe 100%.fli", "file:///a/%FF%FE%20100%25.fli"},
        {"/\xc3\xa9t\xc3\xa9.flc", "file:///%C3%A9t%C3%A9.flc"},
    };
    for (const Case& c : cases) {
        // A new Track for each case, so that no case sees the file of the one before.
        Track track;
        track.Update(File(c.file));
        EXPECT_EQ(track.Metadata()["xesam:url"].toString().toStdString(), c.url);
    }
}

// A file URL needs an absolute path, so a relative name is completed with the current folder.
TEST(MprisModel, ARelativePathBecomesAbsolute) {
    Track track;
    track.Update(File("clip.fli"));
    QString expected = "file://" + QDir::currentPath() + "/clip.fli";
    EXPECT_EQ(track.Metadata()["xesam:url"].toString(), expected);
}

TEST(MprisModel, SizesComeWithPlaybackAndStayAfterIt) {
    Track track;
    track.Update(File("/a.fli"));
    // The same file, but its sizes are new, so this is a change. The same view given again is
    // none.
    EXPECT_TRUE(track.Update(Showing("/a.fli", 320, 200, 7)));
    EXPECT_FALSE(track.Update(Showing("/a.fli", 320, 200, 7)));
    // With no playback showing the file, the view's sizes are not taken, and the 320, 200 and 7
    // learned before remain.
    EXPECT_FALSE(track.Update(Sized("/a.fli", false, 1, 1, 1)));
    QVariantMap meta = track.Metadata();
    EXPECT_EQ(meta["zoetrix:width"].toInt(), 320);
    EXPECT_EQ(meta["zoetrix:height"].toInt(), 200);
    EXPECT_EQ(meta["zoetrix:frames"].toInt(), 7);
}

TEST(MprisModel, AnotherFileIsAnotherTrackWithoutTheOldSizes) {
    Track track;
    track.Update(Showing("/a.fli", 320, 200, 7));
    // The view still holds the sizes of /a.fli, as no playback has opened /b.flc yet. Taking them
    // would put the old film's sizes under the new name.
    EXPECT_TRUE(track.Update(Sized("/b.flc", false, 320, 200, 7)));
    QVariantMap meta = track.Metadata();
    EXPECT_EQ(meta["mpris:trackid"].value<QDBusObjectPath>().path(),
              "/org/zoetrix/Zoetrix/track/2");
    EXPECT_FALSE(meta.contains("zoetrix:width"));
}

// 40 frames 50 ms apart, frame `shown` on screen.
PlayerView At(int shown, bool paused = true) {
    PlayerView view = Showing("/a.flc", 320, 200, 40);
    view.paused = paused;
    view.shownFrame = shown;
    view.periodMs = 50;
    return view;
}

TEST(MprisModel, PositionIsTheFrameShownTimesThePeriod) {
    // Frame 20 times 50 ms is 1000 ms, told in microseconds as 1000000.
    EXPECT_EQ(qtbackend::mpris::Position(At(20)), 1000000);
    EXPECT_EQ(qtbackend::mpris::Position(At(0)), 0);
    // The frame number is still 20, but without a playback the position is 0.
    PlayerView stopped = At(20);
    stopped.playing = false;
    EXPECT_EQ(qtbackend::mpris::Position(stopped), 0);
    Track track;
    track.Update(At(3));
    EXPECT_EQ(track.Metadata().value("mpris:length").toLongLong(), 2000000);  // one pass of 40 frames
    // Frame 3 times 50 ms is 150 ms, or 150000 microseconds.
    EXPECT_EQ(PlayerProperties(At(3), track).value("Position").toLongLong(), 150000);
    EXPECT_TRUE(PlayerProperties(At(3), track).value("CanSeek").toBool());
}

// Frames with periods of their own: positions, seeks and the length follow each frame's start.
TEST(MprisModel, FramesOfTheirOwnPeriodsPlaceEachFrameAtItsStart) {
    using qtbackend::mpris::OrderFor;
    PlayerView view = Showing("/d.flc", 320, 200, 4);
    view.paused = true;
    view.periodMs = 50;  // the header's, not used
    // Four frames have five entries: the start of each, and then the end of the pass. The frames
    // last 20, 200, 20 and 1000 ms.
    view.frameStartsMs = std::make_shared<std::vector<long>>(std::vector<long>{0, 20, 220, 240, 1240});
    view.shownFrame = 2;
    EXPECT_EQ(qtbackend::mpris::Position(view), 220000);
    // One microsecond before frame 2 starts at 220 ms, so frame 1 is still the one at that time.
    EXPECT_EQ(OrderFor({"SetPosition", qlonglong{219999}}, view)->value, 1);
    // Exactly the start of frame 3, which belongs to that frame and not to the one before.
    EXPECT_EQ(OrderFor({"SetPosition", qlonglong{240000}}, view)->value, 3);
    // 5 s is past the end at 1240 ms. The last entry is an end and no frame, so the seek stops at
    // frame 3.
    EXPECT_EQ(OrderFor({"SetPosition", qlonglong{5000000}}, view)->value, 3);
    // Seek counts from the current position: 220000 less 200001 is 19999, just short of frame 1 at
    // 20000, which leaves frame 0.
    EXPECT_EQ(OrderFor({"Seek", qlonglong{-200001}}, view)->value, 0);
    Track track;
    track.Update(view);
    // The length is the last entry, 1240 ms, and not four times the header's 50 ms.
    EXPECT_EQ(track.Metadata().value("mpris:length").toLongLong(), 1240000);
}

TEST(MprisModel, SeeksGoToTheFrameAtThatTimeRoundedDownWithinThePass) {
    using qtbackend::mpris::Order;
    using qtbackend::mpris::OrderFor;
    using qtbackend::mpris::Request;
    struct Case {
        Request request;
        int frame;
    } cases[] = {
        {{"SetPosition", qlonglong{1000000}}, 20}, {{"SetPosition", qlonglong{1049999}}, 20},
        {{"SetPosition", qlonglong{-5}}, 0},       {{"SetPosition", qlonglong{99000000}}, 39},
        {{"Seek", qlonglong{250000}}, 25},         {{"Seek", qlonglong{-2000000}}, 0},
        {{"Seek", qlonglong{3000000}}, 39},
        {{"Seek", std::numeric_limits<qlonglong>::max()}, 39}, {{"Seek", std::numeric_limits<qlonglong>::min()}, 0},
        {{"SetPosition", std::numeric_limits<qlonglong>::max()}, 39},
    };
    // The view is at frame 20, or 1000000 microseconds, so a Seek of 250000 reaches 1250000 and
    // frame 25. The largest and smallest offsets must end at frames 39 and 0, though adding the
    // largest to the position would overflow 64 bits.
    for (const Case& c : cases) {
        auto order = OrderFor(c.request, At(20));
        ASSERT_TRUE(order) << c.request.method.toStdString();
        EXPECT_EQ(order->kind, Order::Kind::GoTo);
        EXPECT_EQ(order->value, c.frame) << c.request.method.toStdString() << " " << c.request.value.toLongLong();
    }
    PlayerView still = At(20);
    // With no period there is nothing to divide the time by, and the order goes to frame 0.
    still.periodMs = 0;  // every frame at time 0
    EXPECT_EQ(OrderFor({"SetPosition", qlonglong{1000000}}, still)->value, 0);
}

// A rate is held as a shift, the power of two it stands for, from -3 to 3.
TEST(MprisModel, RatesAreThePowersOfTwoTheSpeedMenuHas) {
    using qtbackend::mpris::RateShiftFor;
    EXPECT_EQ(RateShiftFor(2.0), 1);
    EXPECT_EQ(RateShiftFor(0.125), -3);
    EXPECT_EQ(RateShiftFor(0.01), -3);  // clamped to the slowest
    EXPECT_EQ(RateShiftFor(100), 3);
    // The base-2 logarithm of 1.3 is about 0.38 and rounds to 0, while that of 3.0 is about 1.58
    // and rounds to 2.
    EXPECT_EQ(RateShiftFor(1.3), 0);  // the nearest on a log scale
    EXPECT_EQ(RateShiftFor(3.0), 2);
    // Zero, negative numbers and NaN have no usable logarithm, so they give no shift instead of
    // being clamped to the slowest.
    EXPECT_FALSE(RateShiftFor(-1));
    EXPECT_FALSE(RateShiftFor(0));
    EXPECT_FALSE(RateShiftFor(std::nan("")));
    PlayerView view = At(0);
    view.rateShift = 1;
    EXPECT_EQ(PlayerProperties(view, Track{}).value("Rate").toDouble(), 2.0);
    EXPECT_FALSE(qtbackend::mpris::OrderFor({"Rate", 2.0}, view));  // nothing to change
    // The order holds the new shift itself, -1 for half speed, and not the two steps down from the
    // current 1.
    EXPECT_EQ(qtbackend::mpris::OrderFor({"Rate", 0.5}, view)->value, -1);
}

TEST(MprisModel, VolumeIsThePercentAsAFractionAndSettingItOrdersThePercent) {
    using qtbackend::mpris::Order;
    using qtbackend::mpris::OrderFor;
    PlayerView view = At(0);
    view.volumePercent = 40;
    EXPECT_DOUBLE_EQ(PlayerProperties(view, Track{}).value("Volume").toDouble(), 0.4);
    // The fraction is rounded to a whole percent, so 0.256 becomes 26, and then kept within 0 and
    // 100: 3.5 gives 100 and -1.0 gives 0.
    const std::pair<double, int> cases[] = {{0.0, 0}, {0.256, 26}, {1.0, 100}, {3.5, 100}, {-1.0, 0}};
    for (auto [volume, percent] : cases) {
        auto order = OrderFor({"Volume", volume}, view);
        ASSERT_TRUE(order) << volume;
        EXPECT_EQ(order->kind, Order::Kind::Volume);
        EXPECT_EQ(order->value, percent) << volume;
    }
    EXPECT_FALSE(OrderFor({"Volume", 0.4}, view)) << "already so";
    // NaN cannot be clamped to a percent, so it gives no order.
    EXPECT_FALSE(OrderFor({"Volume", std::nan("")}, view));
}

// The player has one flag for the two sides: playOnce off reads as "Track" and on as "None". Only
// a value that would flip the flag gives an order.
TEST(MprisModel, LoopStatusIsPlayOnceTheOtherWayRound) {
    using qtbackend::mpris::OrderFor;
    PlayerView view = At(0);
    EXPECT_EQ(PlayerProperties(view, Track{}).value("LoopStatus").toString(), "Track");
    EXPECT_TRUE(OrderFor({"LoopStatus", QString("None")}, view));
    EXPECT_FALSE(OrderFor({"LoopStatus", QString("Track")}, view));
    // "Playlist" counts as looping just as "Track" does, so it changes nothing here. Once playOnce
    // is set below, it does give an order.
    EXPECT_FALSE(OrderFor({"LoopStatus", QString("Playlist")}, view));
    view.playOnce = true;
    EXPECT_EQ(PlayerProperties(view, Track{}).value("LoopStatus").toString(), "None");
    EXPECT_TRUE(OrderFor({"LoopStatus", QString("Playlist")}, view));
    EXPECT_FALSE(OrderFor({"LoopStatus", QString("None")}, view));
}

}  // namespace
