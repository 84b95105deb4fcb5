#include "platform/qt/peer_bridge.h"

#include <QCoreApplication>
#include <algorithm>
#include <deque>

#include "platform/qt/bus_presence.h"
#include "platform/qt/fair_turns.h"
#include "platform/qt/outgoing_budget.h"
#include "platform/qt/peer_calls.h"
#include "platform/qt/peer_window.h"

namespace qtbackend {
namespace {

// Calls wait at most this many at a time, and this many of one caller, so that a flood from
// one is refused rather than kept and leaves room for the others.
constexpr std::size_t kMaxWaiting = 64;
constexpr std::size_t kMaxWaitingPerCaller = 16;
// Answers the bus library holds to send, for one caller and for all: a caller that does not
// read its answers is refused once its own pile reaches a few frame buffers.
constexpr std::size_t kQueuedPerCaller = 4 << 20;
constexpr std::size_t kQueuedTotal = 16 << 20;
// Refusals held to send, for one caller and for all. Past a few of them a flood is dropped
// unanswered: the bus hands everyone's messages over in order, so a refusal for each of a
// flood's calls would hold up the others' answers as the answers would.
constexpr std::size_t kRefusalsPerCaller = 16 << 10;
constexpr std::size_t kRefusalsTotal = 256 << 10;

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
    OutgoingBudget budget{bus, kQueuedPerCaller, kQueuedTotal};
    OutgoingBudget refusals{bus, kRefusalsPerCaller, kRefusalsTotal};
    std::deque<QDBusMessage> waiting;
    FairTurns turns;
};

namespace {

std::vector<std::string> Callers(const std::deque<QDBusMessage>& calls) {
    std::vector<std::string> callers;
    callers.reserve(calls.size());
    for (const QDBusMessage& m : calls) callers.push_back(m.service().toStdString());
    return callers;
}

}  // namespace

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
    QString caller = call.service();
    // A caller whose answers and refusals already fill its budget is not sent more: a refusal
    // for each of its calls would only pile up behind the others and hold up everyone's answers.
    if (!budget.Allows(caller)) return true;
    auto own = static_cast<std::size_t>(
        std::count_if(waiting.begin(), waiting.end(), [&](const QDBusMessage& m) { return m.service() == caller; }));
    if (waiting.size() >= kMaxWaiting || own >= kMaxWaitingPerCaller) {
        if (refusals.Allows(caller)) refusals.Send(call.createErrorReply(peer::kBusyError, "too many requests waiting"), caller);
        return true;
    }
    waiting.push_back(call);
    window.ScheduleRun();
    return true;
}

// One call per message of the loop, so that a burst of calls cannot hold back a frame; the
// caller answered longest ago first, so that a flood cannot hold back another caller.
void PeerBridge::Impl::Run() {
    if (waiting.empty()) return;
    auto at = waiting.begin() + static_cast<long>(turns.Next(Callers(waiting)));
    QDBusMessage call = *at;
    waiting.erase(at);
    turns.Answered(call.service().toStdString(), Callers(waiting));
    if (!waiting.empty()) window.ScheduleRun();
    if (!budget.Allows(call.service())) {
        budget.Send(call.createErrorReply(peer::kBusyError, "too many answers not yet read"), call.service());
        return;
    }
    budget.Send(peer::Answer(call, mainWindow(), window, bus), call.service());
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
