// For the tests that run the real programs: a tool run to its end, a condition waited for, and
// a player process ended when the test is done with it.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <map>

namespace processtest {

inline constexpr int kToolTimeoutMs = 20000;
inline constexpr int kReadyTimeoutMs = 20000;

struct Result {
    int code = -1;  // -1: timed out, -2: crashed
    QString out;
    QString err;
};

inline Result RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, "timed out"};
    }
    int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    return {code, QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The `key: value` lines of a tool's output.
inline std::map<QString, QString> Keys(const QString& out) {
    std::map<QString, QString> keys;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        qsizetype colon = line.indexOf(": ");
        if (colon > 0) keys[line.left(colon)] = line.mid(colon + 2);
    }
    return keys;
}

inline bool WaitFor(const std::function<bool()>& ready) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kReadyTimeoutMs) {
        if (ready()) return true;
        QThread::msleep(50);
    }
    return false;
}

// Readies `dir` for a player of its own: a private runtime folder ("run"), so that players of
// other tests do not make this one a later instance, and zoetrix.ini holding `settings`.
inline bool PreparePlayerFolder(const QString& dir, const QByteArray& settings) {
    QString run = QDir(dir).filePath("run");
    if (!QDir(dir).mkpath("run") || !QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    QFile ini(QDir(dir).filePath("zoetrix.ini"));
    return ini.open(QIODevice::WriteOnly) && ini.write(settings) == settings.size();
}

// The environment of such a player: the offscreen platform and that runtime folder.
inline QProcessEnvironment PlayerEnvironment(const QString& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", QDir(dir).filePath("run"));
    return env;
}

// A running program, ended by a signal (then killed) when the test is done with it.
class Player {
public:
    Player(const QString& program, const QString& dir, const QStringList& args, const QProcessEnvironment& env) {
        process_.setWorkingDirectory(dir);
        process_.setProcessEnvironment(env);
        process_.start(program, args);
        process_.waitForStarted();
    }
    ~Player() { Stop(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    qint64 Pid() const { return process_.processId(); }
    bool Running() const { return process_.state() == QProcess::Running; }
    // Ends it and returns what it wrote on stderr.
    QString Stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
        err_ += QString::fromUtf8(process_.readAllStandardError());
        return err_;
    }

private:
    QProcess process_;
    QString err_;
};

}  // namespace processtest
