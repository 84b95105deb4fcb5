// What the MPRIS bridge reports for the player's flags and file, and which menu command each
// controlling method becomes.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDir>

#include "platform/qt/mpris_model.h"

namespace {

using qtbackend::mpris::Command;
using qtbackend::mpris::CommandFor;
using qtbackend::mpris::PlaybackStatus;
using qtbackend::mpris::PlayerProperties;
using qtbackend::mpris::PlayerView;
using qtbackend::mpris::Track;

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

TEST(MprisModel, PlayRunsWhetherStoppedOrPaused) {
    EXPECT_EQ(CommandFor("Play", Stopped()), Command::Run);
    EXPECT_EQ(CommandFor("Play", Paused()), Command::Run);
    EXPECT_EQ(CommandFor("Stop", Playing()), Command::Stop);
}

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
    PlayerView none = Playing();
    EXPECT_EQ(CommandFor("Next", none), std::nullopt);
    EXPECT_EQ(CommandFor("Previous", none), std::nullopt);
    Track track;
    EXPECT_EQ(PlayerProperties(none, track)["CanGoNext"], false);
    EXPECT_EQ(PlayerProperties(none, track)["CanGoPrevious"], false);
    for (PlayerView view : {Showing("/f/b.flc", 2, 2, 2), File("/f/b.flc")}) {
        EXPECT_EQ(CommandFor("Next", view), Command::Next);
        EXPECT_EQ(CommandFor("Previous", view), Command::Previous);
        EXPECT_EQ(PlayerProperties(view, track)["CanGoNext"], true);
        EXPECT_EQ(PlayerProperties(view, track)["CanGoPrevious"], true);
    }
}

TEST(MprisModel, NoFileNoMetadata) {
    Track track;
    EXPECT_FALSE(track.Update(Stopped()));
    EXPECT_TRUE(track.Metadata().isEmpty());
}

TEST(MprisModel, MetadataNamesTheFileAsAnEncodedUrl) {
    Track track;
    EXPECT_TRUE(track.Update(File("/films/my clip#1.flc")));
    QVariantMap meta = track.Metadata();
    EXPECT_EQ(meta["xesam:url"].toString(), "file:///films/my%20clip%231.flc");
    EXPECT_EQ(meta["xesam:title"].toString(), "my clip#1.flc");
    EXPECT_EQ(meta["mpris:trackid"].value<QDBusObjectPath>().path(),
              "/org/zoetrix/Zoetrix/track/1");
    EXPECT_FALSE(meta.contains("zoetrix:frames")) << "no playback has read the file yet";
}

TEST(MprisModel, ARelativePathBecomesAbsolute) {
    Track track;
    track.Update(File("clip.fli"));
    QString expected = "file://" + QDir::currentPath() + "/clip.fli";
    EXPECT_EQ(track.Metadata()["xesam:url"].toString(), expected);
}

TEST(MprisModel, SizesComeWithPlaybackAndStayAfterIt) {
    Track track;
    track.Update(File("/a.fli"));
    EXPECT_TRUE(track.Update(Showing("/a.fli", 320, 200, 7)));
    EXPECT_FALSE(track.Update(Showing("/a.fli", 320, 200, 7)));
    EXPECT_FALSE(track.Update(Sized("/a.fli", false, 1, 1, 1)));
    QVariantMap meta = track.Metadata();
    EXPECT_EQ(meta["zoetrix:width"].toInt(), 320);
    EXPECT_EQ(meta["zoetrix:height"].toInt(), 200);
    EXPECT_EQ(meta["zoetrix:frames"].toInt(), 7);
}

TEST(MprisModel, AnotherFileIsAnotherTrackWithoutTheOldSizes) {
    Track track;
    track.Update(Showing("/a.fli", 320, 200, 7));
    EXPECT_TRUE(track.Update(Sized("/b.flc", false, 320, 200, 7)));
    QVariantMap meta = track.Metadata();
    EXPECT_EQ(meta["mpris:trackid"].value<QDBusObjectPath>().path(),
              "/org/zoetrix/Zoetrix/track/2");
    EXPECT_FALSE(meta.contains("zoetrix:width"));
}

}  // namespace
