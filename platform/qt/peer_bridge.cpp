#include "platform/qt/peer_bridge.h"

#include <QCoreApplication>
#include <deque>

#include "platform/qt/bus_presence.h"
#include "platform/qt/peer_calls.h"
#include "platform/qt/peer_window.h"

namespace qtbackend {
namespace {

// Calls wait at most this many at a time; a flood is refused rather than kept.
constexpr std::size_t kMaxWaiting = 64;

}  // namespace

struct PeerBridge::Impl {
    Impl(HINSTANCE instance, std::function<HWND()> main)
        : mainWindow(std::move(main)),
          presence(peer::kObjectPath, peer::Introspection(), "peer",
                   [this](const QDBusMessage& call) { return Take(call); }),
          window(instance, [this] { Run(); }) {}

    bool Start();
    void Stop();
    bool Take(const QDBusMessage& call);
    void Run();

    std::function<HWND()> mainWindow;
    BusPresence presence;
    QDBusConnection& bus = presence.Bus();
    peer::PeerWindow window;
    std::deque<QDBusMessage> waiting;
};

bool PeerBridge::Impl::Start() {
    QStringList names{peer::kService, QString("%1.pid%2").arg(peer::kService).arg(QCoreApplication::applicationPid())};
    return presence.Start(names, window.hwnd() != 0);
}

void PeerBridge::Impl::Stop() {
    for (const QDBusMessage& call : waiting) bus.send(call.createErrorReply(peer::kBusyError, "the player is closing"));
    waiting.clear();
    presence.Stop();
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

bool PeerBridge::Connected() const { return !impl_->presence.Service().empty(); }

const std::string& PeerBridge::ServiceName() const { return impl_->presence.Service(); }

const std::string& PeerBridge::Problem() const { return impl_->presence.Problem(); }

}  // namespace qtbackend
