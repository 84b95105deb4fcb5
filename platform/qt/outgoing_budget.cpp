/*
 * Estimates the size of each reply sent over D-Bus and sets the estimates against what libdbus
 * reports as still unsent. Send hands a reply over and adds its estimate to the caller's entry;
 * Settle then drops or lowers entries by how far the queue has drained, and Allows settles first
 * so that it judges fresh figures. A timer repeats Settle while bytes are queued.
 */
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

// About what a value takes on the wire; maps and lists (MPRIS answers) by their contents.
std::size_t WireSize(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QByteArray: return static_cast<std::size_t>(value.toByteArray().size());
        // UTF-8 needs at most 3 bytes for a UTF-16 unit: "abc" counts 3 * 3 + 8 = 17.
        case QMetaType::QString: return static_cast<std::size_t>(value.toString().size()) * 3 + 8;
        case QMetaType::QStringList: {
            std::size_t size = 8;
            for (const QString& s : value.toStringList()) size += static_cast<std::size_t>(s.size()) * 3 + 8;
            return size;
        }
        case QMetaType::QVariantMap: {
            std::size_t size = 8;
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) size += static_cast<std::size_t>(it.key().size()) * 3 + 16 + WireSize(it.value());
            return size;
        }
        case QMetaType::QVariantList: {
            std::size_t size = 8;
            for (const QVariant& v : value.toList()) size += WireSize(v);
            return size;
        }
        default: break;
    }
    // Unwrapped so that a large value inside the variant is counted, not taken as a flat 8.
    if (value.canConvert<QDBusVariant>()) return 8 + WireSize(value.value<QDBusVariant>().variant());
    return 8;
}

// About what a reply takes on the wire: its header and its arguments.
std::size_t WireSize(const QDBusMessage& message) {
    std::size_t size = 128;
    for (const QVariant& argument : message.arguments()) size += WireSize(argument);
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
        // With 1000 handed over and 300 queued, 700 count as gone: a caller ending at 600 is
        // erased, one ending at 800 keeps at most 100. The min stops the subtraction wrapping when
        // the estimates run below the real queue.
        std::uint64_t left = handed_ - std::min<std::uint64_t>(queued, handed_);
        for (auto it = sent_.begin(); it != sent_.end();) {
            if (it->second.end <= left) {
                it = sent_.erase(it);
                continue;
            }
            it->second.bytes = std::min<std::size_t>({it->second.bytes, queued, static_cast<std::size_t>(it->second.end - left)});
            ++it;
        }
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
    // The next answer's size is not known here, so one answer may carry a caller past its limit.
    return Queued() < total_ && (it == sent_.end() || it->second.bytes < perCaller_);
}

void OutgoingBudget::Send(const QDBusMessage& reply, const QString& caller) {
    // Sent before Settle measures, so that the queue it sees includes this reply. No limit is
    // checked here; that is left to Allows.
    bus_.send(reply);
    std::size_t size = WireSize(reply);
    handed_ += size;
    Sent& sent = sent_[caller];
    sent.bytes += size;
    sent.end = handed_;
    Settle();
}

}  // namespace qtbackend
