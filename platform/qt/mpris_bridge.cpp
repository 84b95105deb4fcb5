#include "platform/qt/mpris_bridge.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <deque>

#include "platform/qt/bus_presence.h"
#include "platform/qt/loop_window.h"
#include "platform/qt/mpris_calls.h"
#include "platform/qt/outgoing_budget.h"

namespace qtbackend {
namespace {

constexpr char kService[] = "org.mpris.MediaPlayer2.zoetrix";
// Commands wait at most this many at a time; a flood is dropped rather than kept.
constexpr std::size_t kMaxWaiting = 64;
// Answers the bus library holds to send, for one caller and for all. A caller whose answers
// pile up unread is not answered further until they go: the bus hands everyone's answers over in
// the order they were sent, so one caller's pile would hold up the others' answers.
constexpr std::size_t kQueuedPerCaller = 64 << 10;
constexpr std::size_t kQueuedTotal = 1 << 20;

}  // namespace

struct MprisBridge::Impl {
    Impl(HINSTANCE instance, MprisLink l)
        : link(std::move(l)),
          presence(mpris::kObjectPath, mpris::Introspection(), "MPRIS",
                   [this](const QDBusMessage& call) { return Take(call); }),
          window(instance, "ZoetrixMprisBridge", [this] { Run(); }) {}

    bool Start();
    void Stop();
    bool Take(const QDBusMessage& call);
    void Queue(const mpris::Request& request);
    void Seeked(const mpris::PlayerView& view, int frame);
    void Run();
    mpris::PlayerView Poll();

    MprisLink link;
    BusPresence presence;
    LoopWindow window;
    OutgoingBudget budget{presence.Bus(), kQueuedPerCaller, kQueuedTotal};
    QMetaObject::Connection idle;
    mpris::Track track;
    QString status = "Stopped";
    bool canGo = false;
    double rate = 1;
    QString loop = "Track";
    double volume = 1;
    int pausedAt = -1;  // the frame shown at the last look while paused, else -1
    std::deque<mpris::Request> waiting;
};

bool MprisBridge::Impl::Start() {
    QStringList names{kService, QString("%1.instance%2").arg(kService).arg(QCoreApplication::applicationPid())};
    if (!presence.Start(names, window.hwnd() != 0)) return false;
    Poll();
    // What the player shows changes only while the loop handles something, so a look each time
    // it is about to sleep sees every change, and costs nothing while nothing happens.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { Poll(); });
    return true;
}

void MprisBridge::Impl::Stop() {
    QObject::disconnect(idle);
    presence.Stop();
}

// Reads the player and announces what changed since the last look.
mpris::PlayerView MprisBridge::Impl::Poll() {
    mpris::PlayerView view = link.view();
    QVariantMap changed;
    QString now = mpris::PlaybackStatus(view);
    if (now != status) changed["PlaybackStatus"] = status = now;
    if (track.Update(view)) changed["Metadata"] = track.Metadata();
    if (mpris::CanGo(view) != canGo) changed["CanGoNext"] = changed["CanGoPrevious"] = canGo = mpris::CanGo(view);
    if (double r = mpris::Rate(view); r != rate) changed["Rate"] = rate = r;
    if (QString l = mpris::LoopStatus(view); l != loop) changed["LoopStatus"] = loop = l;
    if (double v = mpris::Volume(view); v != volume) changed["Volume"] = volume = v;
    if (!changed.isEmpty() && !presence.Service().empty())
        presence.Bus().send(mpris::Changed(mpris::kPlayerInterface, changed));
    // A step while paused moves the position without playing.
    int paused = view.playing && view.paused ? view.shownFrame : -1;
    if (paused >= 0 && pausedAt >= 0 && paused != pausedAt) Seeked(view, paused);
    pausedAt = paused;
    return view;
}

// Called while Qt delivers the bus's events: answer from the flags, queue any command.
bool MprisBridge::Impl::Take(const QDBusMessage& call) {
    if (!mpris::IsOurs(call)) return false;
    if (!budget.Allows(call.service())) return true;  // dropped: its unread answers fill its share
    mpris::PlayerView view = Poll();
    std::function<void(const mpris::Request&)> queue = [this](const mpris::Request& request) { Queue(request); };
    budget.Send(mpris::Answer(call, mpris::Context{view, track, queue}), call.service());
    return true;
}

void MprisBridge::Impl::Queue(const mpris::Request& request) {
    if (waiting.size() >= kMaxWaiting) return;
    waiting.push_back(request);
    window.ScheduleRun();
}

void MprisBridge::Impl::Seeked(const mpris::PlayerView& view, int frame) {
    if (view.playing && view.paused) pausedAt = frame;  // so that the next look does not announce it again
    if (presence.Service().empty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(mpris::kObjectPath, mpris::kPlayerInterface, "Seeked");
    signal << QVariant::fromValue<qlonglong>(mpris::FrameStartUs(view, frame));
    presence.Bus().send(signal);
}

// One command per message of the loop, chosen from the flags as they are now; the next run
// is posted after the command, so it sees what the command did.
void MprisBridge::Impl::Run() {
    if (waiting.empty()) return;
    mpris::Request request = waiting.front();
    waiting.pop_front();
    mpris::PlayerView view = link.view();
    if (request.method == "OpenUri") {
        if (link.open) link.open(QFile::encodeName(request.value.toString()).toStdString());
    } else if (mpris::Controls(request.method)) {
        if (auto command = mpris::CommandFor(request.method, view)) link.post(*command);
    } else if (auto order = mpris::OrderFor(request, view)) {
        link.order(*order);
        if (order->kind == mpris::Order::Kind::GoTo) Seeked(view, order->value);
    }
    if (!waiting.empty()) window.ScheduleRun();
}

MprisBridge::MprisBridge(HINSTANCE instance, MprisLink link)
    : impl_(std::make_unique<Impl>(instance, std::move(link))) {
    impl_->Start();
}

MprisBridge::~MprisBridge() {
    impl_->Stop();
}

bool MprisBridge::Connected() const {
    return !impl_->presence.Service().empty();
}

const std::string& MprisBridge::ServiceName() const {
    return impl_->presence.Service();
}

const std::string& MprisBridge::Problem() const {
    return impl_->presence.Problem();
}

}  // namespace qtbackend
