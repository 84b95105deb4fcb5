#include "platform/qt/peer_bridge.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>
#include <deque>

#include "platform/qt/peer_calls.h"
#include "platform/qt/peer_window.h"

namespace qtbackend {
namespace {

// Calls wait at most this many at a time; a flood is refused rather than kept.
constexpr std::size_t kMaxWaiting = 64;

class BridgeObject : public QDBusVirtualObject {
public:
    explicit BridgeObject(std::function<bool(const QDBusMessage&)> take) : take_(std::move(take)) {}
    QString introspect(const QString&) const override { return peer::Introspection(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override { return take_(message); }

private:
    std::function<bool(const QDBusMessage&)> take_;
};

}  // namespace

struct PeerBridge::Impl {
    Impl(HINSTANCE instance, std::function<HWND()> main)
        : mainWindow(std::move(main)),
          bus(QDBusConnection::sessionBus()),
          object([this](const QDBusMessage& call) { return Take(call); }),
          window(instance, [this] { Run(); }) {}

    bool Start();
    void Stop();
    bool Take(const QDBusMessage& call);
    void Run();

    std::function<HWND()> mainWindow;
    QDBusConnection bus;
    BridgeObject object;
    peer::PeerWindow window;
    std::deque<QDBusMessage> waiting;
    std::string service;
    std::string problem;
};

bool PeerBridge::Impl::Start() {
    if (!bus.isConnected()) {
        problem = "no D-Bus session bus (" + bus.lastError().message().toStdString() + ")";
        return false;
    }
    if (window.hwnd() == 0 || !bus.registerVirtualObject(peer::kObjectPath, &object)) {
        problem = "the bridge's object could not be made";
        return false;
    }
    QString names[] = {peer::kService,
                       QString("%1.pid%2").arg(peer::kService).arg(QCoreApplication::applicationPid())};
    for (const QString& name : names) {
        if (!bus.registerService(name)) continue;
        service = name.toStdString();
        return true;
    }
    bus.unregisterObject(peer::kObjectPath);
    problem = "no bus name could be had (" + bus.lastError().message().toStdString() + ")";
    return false;
}

void PeerBridge::Impl::Stop() {
    for (const QDBusMessage& call : waiting) bus.send(call.createErrorReply(peer::kBusyError, "the player is closing"));
    waiting.clear();
    if (service.empty()) return;
    bus.unregisterService(QString::fromStdString(service));
    bus.unregisterObject(peer::kObjectPath);
}

// Called while Qt delivers the bus's events: only queue here, the player is not to be entered.
bool PeerBridge::Impl::Take(const QDBusMessage& call) {
    if (!peer::IsOurs(call)) return false;
    if (waiting.size() >= kMaxWaiting) {
        bus.send(call.createErrorReply(peer::kBusyError, "too many requests waiting"));
        return true;
    }
    waiting.push_back(call);
    window.ScheduleRun();
    return true;
}

// One call per message of the loop, so that a burst of calls cannot hold back a frame.
void PeerBridge::Impl::Run() {
    if (waiting.empty()) return;
    QDBusMessage call = waiting.front();
    waiting.pop_front();
    if (!waiting.empty()) window.ScheduleRun();
    bus.send(peer::Answer(call, mainWindow(), window, bus));
}

PeerBridge::PeerBridge(HINSTANCE instance, std::function<HWND()> mainWindow)
    : impl_(std::make_unique<Impl>(instance, std::move(mainWindow))) {
    impl_->Start();
}

PeerBridge::~PeerBridge() { impl_->Stop(); }

bool PeerBridge::Connected() const { return !impl_->service.empty(); }

const std::string& PeerBridge::ServiceName() const { return impl_->service; }

const std::string& PeerBridge::Problem() const { return impl_->problem; }

}  // namespace qtbackend
