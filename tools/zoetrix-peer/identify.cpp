// Identify: the player calls us back at an object of ours while it answers.
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "tools/zoetrix-peer/commands.h"

namespace zpeer {
namespace {

constexpr char kPeerPath[] = "/org/zoetrix/Peer";
constexpr char kPeerInterface[] = "org.zoetrix.Peer";
// After the answer: every call back sent before it is in, and one sent twice would be seen.
constexpr int kGraceMs = 200;

struct CallBack {
    quint16 playerWindow;
    QString text;
};

// Receives the calls made to the registered path and collects the valid ones in received. It runs
// only while Identify's event loop does, so the list needs no lock.
class CallBackCatcher : public QDBusVirtualObject {
public:
    explicit CallBackCatcher(QString player) : player_(std::move(player)) {}

    QString introspect(const QString&) const override {
        return "<interface name=\"org.zoetrix.Peer\"><method name=\"Identify\">"
               "<arg name=\"player_window\" type=\"q\" direction=\"in\"/>"
               "<arg name=\"text\" type=\"s\" direction=\"in\"/></method></interface>";
    }

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        // False leaves the error reply to Qt. A call that names no interface ends here too.
        if (call.interface() != kPeerInterface || call.member() != "Identify") return false;
        // Checked before the arguments are read, so both are known to exist and to have the right
        // types.
        if (call.signature() != "qs") {
            bus.send(call.createErrorReply(QDBusError::InvalidArgs, "takes (qs)"));
        } else if (call.service() != player_) {
            bus.send(call.createErrorReply(QDBusError::AccessDenied, "only the player asked may call back"));
        } else {
            received.push_back({static_cast<quint16>(call.arguments().at(0).toUInt()), call.arguments().at(1).toString()});
            bus.send(call.createReply());
        }
        return true;
    }

    std::vector<CallBack> received;

private:
    QString player_;  // its unique name on the bus
};

// Returns when the time is up or when something else quits the loop, whichever comes first.
void RunFor(QEventLoop& loop, int ms) {
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int Identify(PlayerClient& player) {
    // The bus gives the sender of a message by its unique name, so the catcher needs the owner's
    // unique name to compare, not the well-known one. This also fails early when no player is
    // running.
    QDBusReply<QString> owner = player.bus().interface()->serviceOwner(player.destination());
    if (!owner.isValid())
        return Fail("no player at " + player.destination().toStdString() + ": " + owner.error().message().toStdString());
    CallBackCatcher catcher(owner.value());
    // Registered before the call goes out, because the player can call back before it answers.
    if (!player.bus().registerVirtualObject(kPeerPath, &catcher)) return Fail("could not offer " + std::string(kPeerPath));
    // Sent without blocking, so that the loop below can serve the call back while the answer is
    // pending.
    QDBusPendingCall pending = player.bus().asyncCall(player.NewCall("Identify", {QString(kPeerPath)}), kCallTimeoutMs);
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The extra second lets the call's own timeout expire first, so that its error is the one
    // reported.
    RunFor(loop, kCallTimeoutMs + 1000);
    RunFor(loop, kGraceMs);
    // Withdrawn before any of the returns below, while catcher still exists.
    player.bus().unregisterObject(kPeerPath);
    auto reply = player.Check(pending.reply(), "Identify", "s");
    if (!reply) return Fail(player.error());
    // An answer alone is not enough: without a call back there is no text or window to print.
    if (catcher.received.empty()) return Fail("the player answered Identify but did not call back");
    const CallBack& first = catcher.received.front();
    // Several call backs are no failure; the first is shown and the count reveals the rest.
    std::printf("text: %s\nplayer_window: %u\ncallbacks: %zu\n", first.text.toUtf8().constData(), first.playerWindow,
                catcher.received.size());
    return 0;
}

}  // namespace zpeer
