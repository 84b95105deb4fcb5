#include "platform/qt/outgoing_budget.h"

#include <dbus/dbus.h>
#include <malloc.h>

#include <QDBusVariant>
#include <algorithm>

namespace qtbackend {
namespace {

// Past this much held at once, the memory is handed back to the system once the queue empties:
// the allocator would otherwise keep the whole peak.
constexpr std::size_t kTrimAfter = 4 << 20;
constexpr int kWatchMs = 100;

// About what a reply takes on the wire: its header and its arguments.
std::size_t WireSize(const QDBusMessage& message) {
    std::size_t size = 128;
    for (const QVariant& argument : message.arguments()) {
        if (argument.typeId() == QMetaType::QByteArray) size += static_cast<std::size_t>(argument.toByteArray().size());
        else if (argument.typeId() == QMetaType::QString) size += static_cast<std::size_t>(argument.toString().size()) * 3;
        else size += 8;
    }
    return size;
}

}  // namespace

OutgoingBudget::OutgoingBudget(QDBusConnection& bus, std::size_t perCaller, std::size_t total)
    : bus_(bus), perCaller_(perCaller), total_(total) {
    watch_.setInterval(kWatchMs);
    QObject::connect(&watch_, &QTimer::timeout, [this] { Settle(); });
}

std::size_t OutgoingBudget::Queued() const {
    auto* connection = static_cast<DBusConnection*>(bus_.internalPointer());
    if (connection == nullptr) return 0;
    long queued = dbus_connection_get_outgoing_size(connection);
    return queued > 0 ? static_cast<std::size_t>(queued) : 0;
}

void OutgoingBudget::Settle() {
    std::size_t queued = Queued();
    peak_ = std::max(peak_, queued);
    if (queued > 0) {
        for (auto& [caller, bytes] : sent_) bytes = std::min(bytes, queued);
        if (!watch_.isActive()) watch_.start();
        return;
    }
    sent_.clear();
    watch_.stop();
    if (peak_ >= kTrimAfter) malloc_trim(0);
    peak_ = 0;
}

bool OutgoingBudget::Allows(const QString& caller) {
    Settle();
    auto it = sent_.find(caller);
    return Queued() < total_ && (it == sent_.end() || it->second < perCaller_);
}

void OutgoingBudget::Send(const QDBusMessage& reply, const QString& caller) {
    bus_.send(reply);
    sent_[caller] += WireSize(reply);
    Settle();
}

}  // namespace qtbackend
