// Inside platform/qt/: a bound on the answers the bus library holds to send. A caller that
// does not read its answers makes them pile up in the connection's outgoing queue; they count
// against its own budget and against a total one, and a caller over either is refused.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <map>

namespace qtbackend {

class OutgoingBudget {
public:
    OutgoingBudget(QDBusConnection& bus, std::size_t perCaller, std::size_t total);
    OutgoingBudget(const OutgoingBudget&) = delete;
    OutgoingBudget& operator=(const OutgoingBudget&) = delete;

    // Whether another answer for `caller` (a unique bus name) may be sent now.
    bool Allows(const QString& caller);
    // Sends `reply` and counts it against `caller`.
    void Send(const QDBusMessage& reply, const QString& caller);

    // Bytes the connection holds to send now (0 without a connection).
    std::size_t Queued() const;

private:
    void Settle();

    QDBusConnection& bus_;
    std::size_t perCaller_, total_;
    // For each caller with answers that may still be queued: their bytes, at most what the
    // queue holds, and where its last answer ends among all the bytes handed over. The queue
    // goes out in order, so once that many have left, none of the caller's is left.
    struct Sent {
        std::size_t bytes = 0;
        std::uint64_t end = 0;
    };
    std::map<QString, Sent> sent_;
    std::uint64_t handed_ = 0;  // bytes handed to the connection, ever
    std::size_t peak_ = 0;
    QTimer watch_;
};

}  // namespace qtbackend
