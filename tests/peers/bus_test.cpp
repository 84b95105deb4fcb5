// The player on a session bus of its own (this program runs under dbus-run-session): what
// zoetrix-peer and gdbus get from it before any playback, during one, with bad handles, from a
// second player, and how the player runs without a bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <map>

#include "tests/peers/raw_bus_client.h"
#include "tests/support/process_helpers.h"

namespace {

const QString kService = "org.zoetrix.Zoetrix";

using namespace processtest;

class PlayerOnBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "run under dbus-run-session";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(PreparePlayerFolder(dir_.path(), "[Position]\nX=0\nY=0\nSizeX=640\nSizeY=480\n"));
        flic_ = dir_.filePath("one.fli");
        Result made = RunTool(FLICGEN, {"--variant", "fli", "--width", "320", "--height", "200", "--frames", "1", flic_});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
    }

    QProcessEnvironment PlayerEnv() const { return PlayerEnvironment(dir_.path()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    static Result Peer(const QStringList& args) { return RunTool(ZOETRIX_PEER, args); }
    static Result Gdbus(const QString& method, const QStringList& args = {}) {
        QStringList call = {"call", "--session", "--dest", kService, "--object-path", "/org/zoetrix/Zoetrix",
                            "--method", "org.zoetrix.Zoetrix." + method};
        return RunTool("gdbus", call + args);
    }
    static bool HaveGdbus() { return !QStandardPaths::findExecutable("gdbus").isEmpty(); }
    // The name answers, and with a file on the command line, its first frame is shown.
    static bool Answers(const QStringList& dest = {}) { return Peer(dest + QStringList{"size"}).code == 0; }
    bool HasFrame() const { return Peer({"snapshot", Path("probe.bmp")}).code == 0; }

    QTemporaryDir dir_;
    QString flic_;
};

// "(uint16 13,)" -> 13
int Handle(const QString& gdbusOut) {
    QRegularExpressionMatch m = QRegularExpression(R"(uint16 (\d+))").match(gdbusOut);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

qsizetype CountDifferences(const QImage& a, const QImage& b) {
    qsizetype differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
}

TEST_F(PlayerOnBus, BeforeAnyPlaybackThereIsNoFrame) {
    Player player(ZOETRIX_APP, dir_.path(), {}, PlayerEnv());
    ASSERT_TRUE(WaitFor([] { return Answers(); }));
    Result shot = Peer({"snapshot", Path("none.bmp")});
    EXPECT_EQ(shot.code, 1);
    EXPECT_EQ(shot.err.count('\n'), 1) << shot.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("none.bmp")));
    if (!HaveGdbus()) GTEST_SKIP() << "gdbus not found";
    EXPECT_EQ(Gdbus("GetFrameDib").out.trimmed(), "(uint16 0,)");
}

TEST_F(PlayerOnBus, DuringPlaybackSizeAndSnapshot) {
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    ASSERT_TRUE(WaitFor([this] { return HasFrame(); }));

    auto size = Keys(Peer({"size"}).out);
    EXPECT_EQ(size["width"], "320");
    EXPECT_EQ(size["height"], "200");
    if (HaveGdbus()) {
        EXPECT_EQ(Gdbus("GetFrameSize").out.trimmed(), "(int16 320, int16 200)");
    }

    Result shot = Peer({"snapshot", Path("shot.bmp")});
    ASSERT_EQ(shot.code, 0) << shot.err.toStdString();
    // A file of one frame: what the player shows stays the last frame the export writes.
    Result exported = RunTool(ZOETRIX_TOOL, {"export", flic_, "--out", Path("frames"), "--width", "640", "--format", "png"});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    QStringList pngs = QDir(Path("frames")).entryList({"frame-*.png"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(pngs.isEmpty());
    QImage expected = QImage(Path("frames/" + pngs.last())).convertToFormat(QImage::Format_RGB32);
    QImage actual = QImage(Path("shot.bmp")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(actual.size(), QSize(640, 400));
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_EQ(CountDifferences(actual, expected), 0);
    EXPECT_NE(actual.pixel(0, 0), actual.pixel(320, 200)) << "a picture of one colour proves little";
}

TEST_F(PlayerOnBus, IdentifyCallsTheAskerBackOnce) {
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    ASSERT_TRUE(WaitFor([] { return Answers(); }));
    Result identify = Peer({"identify"});
    ASSERT_EQ(identify.code, 0) << identify.err.toStdString();
    auto keys = Keys(identify.out);
    EXPECT_EQ(keys["text"], "Zoetrix FLIC 1.01");
    EXPECT_EQ(keys["callbacks"], "1");
    EXPECT_NE(keys["player_window"].toInt(), 0);
}

TEST_F(PlayerOnBus, BadHandlesAreErrorsAndThePlayerGoesOn) {
    if (!HaveGdbus()) GTEST_SKIP() << "gdbus not found";
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    ASSERT_TRUE(WaitFor([this] { return HasFrame(); }));
    int dib = Handle(Gdbus("GetFrameDib").out);
    ASSERT_GT(dib, 0);
    const std::pair<QString, int> bad[] = {
        {"ReadGlobal", 0}, {"ReadGlobal", dib + 1}, {"ReadGlobal", 65535}, {"GetPaletteEntries", dib},
        {"GetPaletteEntries", 0}};
    for (const auto& [method, handle] : bad) {
        Result r = Gdbus(method, {QString::number(handle)});
        EXPECT_NE(r.code, 0) << method.toStdString() << " " << handle;
        EXPECT_TRUE(r.err.contains("org.zoetrix.Zoetrix.Error.BadHandle")) << r.err.toStdString();
    }
    EXPECT_EQ(Gdbus("ReadGlobal", {QString::number(dib)}).code, 0);
    EXPECT_TRUE(HasFrame());
    EXPECT_TRUE(player.Running());
}

// AddressSanitizer keeps freed blocks in quarantine, so resident memory tells nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryTells = false;
#elif defined(__has_feature)
constexpr bool kResidentMemoryTells = !__has_feature(address_sanitizer);
#else
constexpr bool kResidentMemoryTells = true;
#endif

// A line of /proc/PID/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKb(qint64 pid, const QString& key) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key.toLatin1() + ":")) return line.mid(key.size() + 1).trimmed().split(' ').at(0).toLong();
    }
    return -1;
}

// A caller that sends 20 000 calls for the frame buffer and never reads: its answers wait in
// the player's outgoing queue only up to its budget, the rest are refused as Busy or dropped; another
// caller is answered meanwhile, and the memory goes back once the caller has gone.
TEST_F(PlayerOnBus, ACallerThatNeverReadsIsRefusedAndOthersAreAnswered) {
    if (!HaveGdbus()) GTEST_SKIP() << "gdbus not found";
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, PlayerEnv());
    ASSERT_TRUE(WaitFor([this] { return HasFrame(); }));
    int dib = Handle(Gdbus("GetFrameDib").out);
    ASSERT_GT(dib, 0);
    long before = StatusKb(player.Pid(), "VmRSS");

    rawbus::Client flood;
    ASSERT_TRUE(flood.Connect());
    const long calls = 20000;
    for (long i = 0; i < calls; ++i) ASSERT_TRUE(flood.Call("ReadGlobal", true, static_cast<std::uint16_t>(dib)));
    EXPECT_EQ(Gdbus("GetFrameSize").out.trimmed(), "(int16 320, int16 200)");
    QThread::msleep(3000);  // the flood taken in while nothing is read
    long peak = StatusKb(player.Pid(), "VmHWM");

    std::map<std::string, long> got = flood.Drain(2000);
    long answered = got["return"] - 1;  // less the bus's answer to Hello
    long busy = got["org.zoetrix.Zoetrix.Error.Busy"];
    // Past its budget, its calls are refused as Busy, and once even the refusals fill it,
    // dropped; the first few are answered.
    EXPECT_LE(answered + busy, calls);
    EXPECT_GT(busy, 0);
    EXPECT_GT(answered, 0);
    EXPECT_LT(answered, 200);
    flood.Close();
    EXPECT_EQ(Gdbus("GetFrameSize").out.trimmed(), "(int16 320, int16 200)");
    if (!kResidentMemoryTells) return;
    // Each answer is a 640 x 400 frame buffer (263 KB): unbounded, 20 000 of them are 5 GB.
    EXPECT_LT(peak - before, 150 * 1024) << "grew from " << before << " kB";
    EXPECT_TRUE(WaitFor([&] { return StatusKb(player.Pid(), "VmRSS") - before < 40 * 1024; }))
        << "still " << StatusKb(player.Pid(), "VmRSS") << " kB, from " << before << " kB";
}

TEST_F(PlayerOnBus, ALaterPlayerAnswersAtANameWithItsPid) {
    Player first(ZOETRIX_APP, dir_.path(), {}, PlayerEnv());
    ASSERT_TRUE(WaitFor([] { return Answers(); }));
    Player second(ZOETRIX_APP, dir_.path(), {}, PlayerEnv());
    QStringList dest = {"--dest", QString("%1.pid%2").arg(kService).arg(second.Pid())};
    ASSERT_TRUE(WaitFor([&] { return Answers(dest); }));
    auto keys = Keys(Peer(dest + QStringList{"identify"}).out);
    EXPECT_EQ(keys["text"], "Zoetrix FLIC 1.01");
    EXPECT_EQ(keys["callbacks"], "1");
}

TEST_F(PlayerOnBus, WithoutABusThePlayerPlaysAndSaysSoOnce) {
    QProcessEnvironment env = PlayerEnv();
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Path("no-bus"));
    env.remove("DISPLAY");
    Player player(ZOETRIX_APP, dir_.path(), {flic_}, env);
    QThread::msleep(1500);
    EXPECT_TRUE(player.Running());
    QString err = player.Stop();
    EXPECT_EQ(err.count("running without peers"), 1) << err.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
