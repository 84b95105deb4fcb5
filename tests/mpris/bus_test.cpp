// The real player on a session bus of its own (this program runs under dbus-run-session),
// driven and watched with playerctl as a desktop's media controls would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "tests/peers/raw_bus_client.h"
#include "tests/support/process_helpers.h"

namespace {

using namespace processtest;

// The player name goes ahead of the command, so callers pass only the command and its operands.
// The plain name reaches the player that holds it on the bus. A second instance has to be asked
// for by its longer name.
Result Ctl(const QStringList& args, const QString& player = "zoetrix") {
    return RunTool("playerctl", QStringList{"-p", player} + args);
}

// Only the printed word is kept, without its newline, and the exit code is dropped. While a player
// is not yet on the bus this simply differs from the wanted status, so polling goes on.
QString Status(const QString& player = "zoetrix") {
    return Ctl({"status"}, player).out.trimmed();
}

// Polls because a command's answer can come before its effect. It reports a miss itself, with the
// last status read, and also returns the result so that a test can stop where its later steps
// depend on that status.
bool StatusBecomes(const QString& wanted) {
    QString last;
    bool reached = WaitFor([&] { return (last = Status()) == wanted; });
    if (!reached)
        ADD_FAILURE() << "status stayed " << last.toStdString() << ", not " << wanted.toStdString();
    return reached;
}

// Gives each test a folder and one clip of its own. The player is not started here, since the
// tests differ in the files they name on its command line.
class MprisOnBus : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so no player is started without
        // a bus to find it on.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "run under dbus-run-session";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(PreparePlayerFolder(dir_.path(), "[Position]\nX=0\nY=0\nSizeX=400\nSizeY=300\n"));
        // A '#' that the URL must encode.
        flic_ = dir_.filePath("clip#1.flc");
        // The metadata test reads these sizes back. The width of 200 also tells this clip from the
        // 40 pixel wide ones in the folder test.
        Result made = RunTool(FLICGEN, {"--variant", "flc", "--width", "200", "--height", "120",
                                        "--frames", "7", flic_});
        // A fatal failure here skips the test body, which could only fail in less clear ways
        // without the clip.
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
    }

    QProcessEnvironment PlayerEnv() const { return PlayerEnvironment(dir_.path()); }

    // Removed with its contents when the fixture is destroyed, after the players, which are locals
    // of the test bodies.
    QTemporaryDir dir_;
    QString flic_;
};

// "zoetrix xesam:url    file:///..." -> {"xesam:url": "file:///..."}
std::map<QString, QString> Metadata(const QString& out) {
    std::map<QString, QString> keys;
    // "zoetrix zoetrix:frames    7" gives the words "zoetrix", "zoetrix:frames" and "7", stored as
    // "zoetrix:frames" -> "7".
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        QStringList words = line.split(' ', Qt::SkipEmptyParts);
        // Lines with no value are passed over, and a key that was never printed reads as an empty
        // string later. Runs of spaces inside a value come out as one, because the words are
        // joined again with single spaces.
        if (words.size() >= 3) keys[words[1]] = words.mid(2).join(' ');
    }
    return keys;
}

// Two players share the bus here. The first holds the plain name and stays stopped, while the
// commands go to the second by its instance name.
TEST_F(MprisOnBus, StatusFollowsPlayPauseAndStop) {
    Player player(ZOETRIX_APP, dir_.path(), {}, PlayerEnv());
    // Without a file on the command line nothing plays, and Play has nothing to start.
    ASSERT_TRUE(StatusBecomes("Stopped"));
    Player playing(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    // The process id is part of the second player's bus name, so it can only be put together once
    // that player has started.
    QString name = QString("zoetrix.instance%1").arg(playing.Pid());
    // StatusBecomes asks the plain name, which is the first player's, so the second one is polled
    // by name here.
    ASSERT_TRUE(WaitFor([&] { return Status(name) == "Playing"; })) << Status(name).toStdString();
    EXPECT_EQ(Ctl({"pause"}, name).code, 0);
    EXPECT_TRUE(WaitFor([&] { return Status(name) == "Paused"; }));
    EXPECT_EQ(Ctl({"play"}, name).code, 0);
    EXPECT_TRUE(WaitFor([&] { return Status(name) == "Playing"; }));
    EXPECT_EQ(Ctl({"stop"}, name).code, 0);
    EXPECT_TRUE(WaitFor([&] { return Status(name) == "Stopped"; }));
    EXPECT_EQ(Ctl({"play"}, name).code, 0);  // starts again from the first frame
    EXPECT_TRUE(WaitFor([&] { return Status(name) == "Playing"; }));
    EXPECT_EQ(Status(), "Stopped") << "the first player was not touched";
}

// Goes through the three states a toggle can meet: playing, paused and stopped.
TEST_F(MprisOnBus, PlayPausePausesAndResumes) {
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    ASSERT_TRUE(StatusBecomes("Playing"));
    EXPECT_EQ(Ctl({"play-pause"}).code, 0);
    // The exit code shows only that the call was answered. The new status is awaited before the
    // next toggle, which would otherwise be judged by the old one.
    EXPECT_TRUE(StatusBecomes("Paused"));
    EXPECT_EQ(Ctl({"play-pause"}).code, 0);
    EXPECT_TRUE(StatusBecomes("Playing"));
    EXPECT_EQ(Ctl({"stop"}).code, 0);
    EXPECT_TRUE(StatusBecomes("Stopped"));
    EXPECT_EQ(Ctl({"play-pause"}).code, 0);  // stopped: starts playback
    EXPECT_TRUE(StatusBecomes("Playing"));
}

TEST_F(MprisOnBus, MetadataShowsTheFileItsSizeAndFrames) {
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    // The sizes are known only once a playback has opened the file, so metadata read earlier could
    // lack them.
    ASSERT_TRUE(StatusBecomes("Playing"));
    Result shown = Ctl({"metadata"});
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    auto keys = Metadata(shown.out);
    // Built with Qt's full encoding, where '#' becomes %23. Left plain, it would start a URL
    // fragment and cut the file name short.
    QString url = QUrl::fromLocalFile(flic_).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(url.endsWith("/clip%231.flc")) << url.toStdString();
    EXPECT_EQ(keys["xesam:url"], url) << shown.out.toStdString();
    // The title is the bare file name, not encoded as the URL is.
    EXPECT_EQ(keys["xesam:title"], "clip#1.flc");
    EXPECT_EQ(keys["zoetrix:width"], "200");
    EXPECT_EQ(keys["zoetrix:height"], "120");
    EXPECT_EQ(keys["zoetrix:frames"], "7");
    // Only the path's fixed part is checked, as the number at its end depends on how many tracks
    // the player has had.
    EXPECT_TRUE(keys["mpris:trackid"].contains("/org/zoetrix/Zoetrix/track/"))
        << shown.out.toStdString();
    // After playback the file and its sizes stay.
    Ctl({"stop"});
    ASSERT_TRUE(StatusBecomes("Stopped"));
    EXPECT_EQ(Metadata(Ctl({"metadata"}).out)["zoetrix:frames"], "7");
}

// A local file's URI plays that file, as a file chosen with Open does; other schemes are refused.
TEST_F(MprisOnBus, OpenUriPlaysALocalFileAndRefusesOtherSchemes) {
    Player player(ZOETRIX_APP, dir_.path(), {}, PlayerEnv());
    ASSERT_TRUE(StatusBecomes("Stopped"));
    Result other = Ctl({"open", "http://example.org/a.flc"});
    // Either a non-zero exit code or text on the error stream counts as a refusal, so the test
    // does not depend on which of the two playerctl gives.
    EXPECT_NE(other.code + other.err.size(), 0u) << "an http URI was taken";
    EXPECT_EQ(Status(), "Stopped");
    // The same encoded form that the metadata shows, so a URI read from the player can be given
    // back to it.
    EXPECT_EQ(Ctl({"open", QUrl::fromLocalFile(flic_).toString(QUrl::FullyEncoded)}).code, 0);
    ASSERT_TRUE(StatusBecomes("Playing"));
    EXPECT_EQ(Metadata(Ctl({"metadata"}).out)["xesam:title"], "clip#1.flc");
}

// playerctl --follow prints a new status only when the player announces a change.
TEST_F(MprisOnBus, ChangesAreAnnounced) {
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    ASSERT_TRUE(StatusBecomes("Playing"));
    QProcess follow;
    follow.start("playerctl", {"-p", "zoetrix", "--follow", "status"});
    ASSERT_TRUE(follow.waitForStarted());
    // Output gathers here over all the checks, so a line that arrives in two reads is whole before
    // it is compared. The three statuses differ, so an earlier line cannot satisfy a later check.
    QString seen;
    auto sees = [&](const QString& line) {
        return WaitFor([&] {
            // No event loop runs while the test waits, so this call is what takes in the child's
            // output, for up to 50 ms in each round.
            follow.waitForReadyRead(50);
            seen += QString::fromUtf8(follow.readAllStandardOutput());
            return seen.split('\n', Qt::SkipEmptyParts).contains(line);
        });
    };
    // The first line is the status at the start. Waiting for it shows that playerctl is watching
    // before anything changes.
    EXPECT_TRUE(sees("Playing")) << seen.toStdString();
    Ctl({"pause"});
    EXPECT_TRUE(sees("Paused")) << seen.toStdString();
    Ctl({"stop"});
    EXPECT_TRUE(sees("Stopped")) << seen.toStdString();
    // With --follow playerctl does not end by itself. Waiting after the kill keeps the QProcess
    // from being destroyed with its child still running.
    follow.kill();
    follow.waitForFinished(5000);
}

// Position in seconds as playerctl prints it, as a whole number of milliseconds.
int PositionMs() { return qRound(Ctl({"position"}).out.trimmed().toDouble() * 1000); }

// 40 frames 50 ms apart: one second is frame 20. Seeks go to the frame at that time, Seeked
// follows them, and Loop is Play Once the other way round.
TEST_F(MprisOnBus, PositionSeeksAndLoopStatus) {
    QString path = dir_.filePath("forty.flc");
    ASSERT_EQ(RunTool(FLICGEN, {"--frames", "40", "--width", "64", "--height", "40", "--speed", "50", path}).code, 0);
    Player player(ZOETRIX_APP, dir_.path(), {path}, PlayerEnv());
    ASSERT_TRUE(StatusBecomes("Playing"));
    // MPRIS gives times in microseconds: 40 frames of 50 ms are 2000 ms, or 2000000.
    EXPECT_TRUE(Metadata(Ctl({"metadata"}).out)["mpris:length"] == "2000000") << Ctl({"metadata"}).out.toStdString();
    // Paused, the position stands still, so the exact values below can be compared however long a
    // poll takes.
    Ctl({"pause"});
    ASSERT_TRUE(StatusBecomes("Paused"));

    QProcess follow;  // the Seeked signals as they come
    follow.start("dbus-monitor", {"--session", "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked'"});
    ASSERT_TRUE(follow.waitForStarted());
    // A started process need not be listening yet, and a signal sent before dbus-monitor has
    // subscribed is lost.
    QThread::msleep(300);
    EXPECT_EQ(Ctl({"position", "1"}).code, 0);
    // 1000 ms over 50 ms a frame is frame 20, which starts at exactly 1000 ms.
    EXPECT_TRUE(WaitFor([] { return PositionMs() == 1000; })) << PositionMs();
    EXPECT_EQ(Ctl({"position", "0.26+"}).code, 0);  // relative: 1.26 s is within frame 25
    // 1000 ms plus 260 ms is 1260 ms. Frame 25 covers 1250 to 1300 ms, and the position told is
    // the frame's start, not the time asked for.
    EXPECT_TRUE(WaitFor([] { return PositionMs() == 1250; })) << PositionMs();
    EXPECT_EQ(Ctl({"position", "99"}).code, 0);  // past the end: the last frame
    // The last of 40 frames is frame 39, and 39 times 50 ms is 1950 ms, one frame short of the
    // full length.
    EXPECT_TRUE(WaitFor([] { return PositionMs() == 1950; })) << PositionMs();
    EXPECT_EQ(Status(), "Paused");
    QString seen;
    EXPECT_TRUE(WaitFor([&] {
        follow.waitForReadyRead(50);
        seen += QString::fromUtf8(follow.readAllStandardOutput());
        // Each Seeked signal carries one int64, so three of them mean that all three seeks have
        // been announced.
        return seen.count("int64 ") >= 3;
    })) << seen.toStdString();
    // The signals too carry the start of the frame reached: 1250000 for the seek to 1.26 s, and
    // 1950000 for the one to 99 s.
    EXPECT_TRUE(seen.contains("int64 1000000") && seen.contains("int64 1250000") && seen.contains("int64 1950000"))
        << seen.toStdString();
    follow.kill();
    follow.waitForFinished(5000);

    EXPECT_EQ(Ctl({"loop"}).out.trimmed(), "Track");
    EXPECT_EQ(Ctl({"loop", "None"}).code, 0);
    EXPECT_TRUE(WaitFor([] { return Ctl({"loop"}).out.trimmed() == "None"; }));
    EXPECT_EQ(Ctl({"loop", "Track"}).code, 0);
    EXPECT_TRUE(WaitFor([] { return Ctl({"loop"}).out.trimmed() == "Track"; }));
}

// Next and Previous walk the folder of the file on show: a.flc, b.flc, clip#1.flc, and a text
// file and the settings passed over.
TEST_F(MprisOnBus, NextAndPreviousStepThroughTheFolder) {
    for (const char* name : {"a.flc", "b.flc"}) {
        Result made = RunTool(FLICGEN, {"--variant", "flc", "--width", "40", "--height", "30", "--frames", "3",
                                        dir_.filePath(name)});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
    }
    // The extension is one that films use but the content is 300 times 'x', so the name alone must
    // not get it into the walk.
    QFile notes(dir_.filePath("notes.fli"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray(300, 'x'));
    notes.close();
    Player player(ZOETRIX_APP, dir_.path(), {dir_.filePath("b.flc")}, PlayerEnv());
    ASSERT_TRUE(StatusBecomes("Playing"));
    EXPECT_EQ(Ctl({"metadata", "--format", "{{xesam:title}}"}).out.trimmed(), "b.flc");
    // Starting at b.flc, the second "next" goes past notes.fli and wraps round to a.flc, and the
    // first "previous" wraps back to clip#1.flc.
    for (const auto& [step, title] : std::vector<std::pair<QString, QString>>{
             {"next", "clip#1.flc"}, {"next", "a.flc"}, {"previous", "clip#1.flc"}, {"previous", "b.flc"}}) {
        EXPECT_EQ(Ctl({step}).code, 0);
        // A copy: clang 14 cannot capture a structured binding in a lambda (clang 16 can).
        const QString expected = title + (title == "clip#1.flc" ? " 200" : " 40");
        QString seen;
        EXPECT_TRUE(WaitFor([&] {
            // Title and width are read in one call and awaited together. The title can change
            // before the new file has been opened, and the width shows that its sizes have arrived
            // too.
            seen = Ctl({"metadata", "--format", "{{xesam:title}} {{zoetrix:width}}"}).out.trimmed();
            return seen == expected;
        })) << step.toStdString() << ": " << seen.toStdString();
        EXPECT_TRUE(StatusBecomes("Playing"));
    }
}

// Calls the player's object directly, so that the tests see typed values and D-Bus error names
// that playerctl does not pass on. Arguments are written in GVariant's text form.
Result Gdbus(const QString& method, const QStringList& args = {}) {
    return RunTool("gdbus",
                   QStringList{"call", "--session", "--dest", "org.mpris.MediaPlayer2.zoetrix",
                               "--object-path", "/org/mpris/MediaPlayer2", "--method", method} +
                       args);
}

// The reply prints as a tuple holding one variant, which is why the expected texts look like
// "(<true>,)".
Result GetProperty(const QString& interface, const QString& name) {
    return Gdbus("org.freedesktop.DBus.Properties.Get", {interface, name});
}

TEST_F(MprisOnBus, PropertiesAndErrorsOverTheBus) {
    if (QStandardPaths::findExecutable("gdbus").isEmpty()) GTEST_SKIP() << "gdbus not found";
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    ASSERT_TRUE(StatusBecomes("Playing"));
    const QString root = "org.mpris.MediaPlayer2", media = "org.mpris.MediaPlayer2.Player";
    EXPECT_EQ(GetProperty(root, "Identity").out.trimmed(), "(<'Zoetrix'>,)");
    EXPECT_EQ(GetProperty(root, "DesktopEntry").out.trimmed(), "(<'org.zoetrix.Zoetrix'>,)");
    EXPECT_EQ(GetProperty(root, "SupportedMimeTypes").out.trimmed(), "(<['video/x-flic']>,)");
    EXPECT_EQ(GetProperty(root, "CanQuit").out.trimmed(), "(<false>,)");
    EXPECT_EQ(GetProperty(media, "CanSeek").out.trimmed(), "(<true>,)");
    // The ends of the speed range are powers of two: 0.125 is 2 to the power -3, and 8 is 2 to the
    // power 3.
    EXPECT_EQ(GetProperty(media, "MinimumRate").out.trimmed(), "(<0.125>,)");
    EXPECT_EQ(GetProperty(media, "MaximumRate").out.trimmed(), "(<8.0>,)");
    // The value must come with its angle brackets, as Set takes a variant: "<2.0>", not "2.0".
    auto set = [](const QString& name, const QString& value) {
        return Gdbus("org.freedesktop.DBus.Properties.Set", {"org.mpris.MediaPlayer2.Player", name, value});
    };
    EXPECT_EQ(set("Rate", "<2.0>").code, 0);
    // Set can be answered before the player has taken the new rate, so the property is polled.
    EXPECT_TRUE(WaitFor([&] { return GetProperty(media, "Rate").out.trimmed() == "(<2.0>,)"; }));
    EXPECT_EQ(set("Rate", "<3.0>").code, 0);  // the nearest rate there is
    // The base-2 logarithm of 3 is about 1.58, which rounds to 2 and gives rate 4. On a plain
    // scale 3 would be as near to 2 as to 4.
    EXPECT_TRUE(WaitFor([&] { return GetProperty(media, "Rate").out.trimmed() == "(<4.0>,)"; }));
    // A negative rate and a value of the wrong type are answered with an error, unlike 3.0, which
    // is moved to a rate there is.
    EXPECT_NE(set("Rate", "<-1.0>").code, 0);
    EXPECT_NE(set("Rate", "<'fast'>").code, 0);
    EXPECT_EQ(GetProperty(media, "Volume").out.trimmed(), "(<1.0>,)");
    EXPECT_EQ(set("Volume", "<0.3>").code, 0);
    // 0.3 has no exact double, and gdbus prints it with 17 digits, so this is the text of the very
    // value that was set.
    EXPECT_TRUE(WaitFor([&] { return GetProperty(media, "Volume").out.trimmed() == "(<0.29999999999999999>,)"; }))
        << GetProperty(media, "Volume").out.toStdString();
    EXPECT_EQ(set("Volume", "<7.0>").code, 0);  // as loud as it goes
    EXPECT_TRUE(WaitFor([&] { return GetProperty(media, "Volume").out.trimmed() == "(<1.0>,)"; }));
    EXPECT_NE(set("Volume", "<'loud'>").code, 0);
    EXPECT_NE(set("LoopStatus", "<'Sometimes'>").code, 0);
    EXPECT_NE(set("Position", "<int64 5>").code, 0);  // read-only
    EXPECT_EQ(GetProperty(media, "CanControl").out.trimmed(), "(<true>,)");
    EXPECT_EQ(GetProperty(media, "CanGoNext").out.trimmed(), "(<true>,)");
    EXPECT_EQ(GetProperty(media, "CanGoPrevious").out.trimmed(), "(<true>,)");
    // The track id is an object path, as media controls expect.
    EXPECT_TRUE(GetProperty(media, "Metadata")
                    .out.contains("'mpris:trackid': <objectpath '/org/zoetrix/Zoetrix/track/"));
    Result all = Gdbus("org.freedesktop.DBus.Properties.GetAll", {media});
    EXPECT_TRUE(all.out.contains("'PlaybackStatus': <'Playing'>")) << all.out.toStdString();

    // All five calls are made in turn while this array is filled. Each is paired with the last
    // part of the error name it must give.
    const std::pair<Result, const char*> errors[] = {
        {GetProperty(root, "Nothing"), "UnknownProperty"},
        {GetProperty("org.example.None", "Identity"), "UnknownInterface"},
        {Gdbus("org.freedesktop.DBus.Properties.Set", {root, "Identity", "<'x'>"}),
         "PropertyReadOnly"},
        {Gdbus(media + ".Pause", {"1"}), "InvalidArgs"},
        {Gdbus(media + ".Rewind"), "UnknownMethod"},
    };
    for (const auto& [result, error] : errors) {
        EXPECT_NE(result.code, 0) << error;
        EXPECT_TRUE(result.err.contains(QString("org.freedesktop.DBus.Error.") + error))
            << result.err.toStdString();
    }
    // The Pause with an extra argument must be refused as a whole, not carried out with the
    // argument ignored.
    EXPECT_EQ(Status(), "Playing") << "a wrong Pause paused";
    // CanQuit is false, yet Quit is answered without an error. It just has no effect, as the
    // status read next shows.
    EXPECT_EQ(Gdbus(root + ".Quit").code, 0);
    EXPECT_EQ(Status(), "Playing");
}

// Three callers each send 20 000 calls for all the player's properties and read none of the
// answers: another caller is still answered at once, as the floods' unread answers are not let
// pile up ahead of its own. (Answering them all in order held it up over 10 s.)
TEST_F(MprisOnBus, FloodsThatReadNothingDoNotHoldUpAnotherCaller) {
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    ASSERT_TRUE(StatusBecomes("Playing"));
    // Holds the three connections open until the test ends, so their backlogs still exist while
    // the other caller waits.
    std::vector<std::unique_ptr<rawbus::Client>> floods;
    for (int i = 0; i < 3; ++i) {
        floods.push_back(std::make_unique<rawbus::Client>());
        ASSERT_TRUE(floods.back()->Connect());
    }
    // Each round sends one call from every client, so the three backlogs grow side by side, to 60
    // 000 calls in all.
    for (int n = 0; n < 20000; ++n) {
        for (auto& flood : floods)
            ASSERT_TRUE(flood->CallWithString("org.mpris.MediaPlayer2.zoetrix", "/org/mpris/MediaPlayer2",
                                              "org.freedesktop.DBus.Properties", "GetAll", "org.mpris.MediaPlayer2.Player"));
    }
    // Started after the last flood call has been sent, so the time covers only the other caller,
    // including the start of gdbus.
    QElapsedTimer waited;
    waited.start();
    Result status = Gdbus("org.freedesktop.DBus.Properties.Get", {"org.mpris.MediaPlayer2.Player", "PlaybackStatus"});
    EXPECT_EQ(status.code, 0) << status.err.toStdString();
    // Well above the 1 s asked for, so that a busy machine does not fail it.
    EXPECT_LT(waited.elapsed(), 5000);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's classes, QProcess among them, expect an application object, so it is made before the
    // tests run and outlives them. exec() is not called: the tests block and poll.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
