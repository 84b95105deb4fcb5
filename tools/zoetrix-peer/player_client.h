// zoetrix-peer's side of the bus: calls to a running player's org.zoetrix.Zoetrix interface.
#pragma once

#include <QDBusConnection>
#include <QVariant>
#include <optional>
#include <string>

namespace zpeer {

inline constexpr char kPlayerService[] = "org.zoetrix.Zoetrix";
inline constexpr char kPlayerPath[] = "/org/zoetrix/Zoetrix";
inline constexpr char kPlayerInterface[] = "org.zoetrix.Zoetrix";
inline constexpr int kCallTimeoutMs = 5000;

class PlayerClient {
public:
    PlayerClient(QDBusConnection bus, QString destination);

    // The reply's arguments, or nothing (error() then says why).
    std::optional<QVariantList> Call(const QString& method, const QVariantList& arguments = {});
    // A call whose reply is one handle (q).
    std::optional<quint16> CallHandle(const QString& method);
    // A call of (q handle) -> (ay).
    std::optional<QByteArray> CallBytes(const QString& method, quint16 handle);

    QDBusConnection& bus() { return bus_; }
    const QString& destination() const { return destination_; }
    const std::string& error() const { return error_; }

    QDBusMessage NewCall(const QString& method, const QVariantList& arguments) const;
    // Keeps the reason a reply was refused: its error, or a reply of the wrong shape.
    std::optional<QVariantList> Check(const QDBusMessage& reply, const QString& method, const QString& signature);

private:
    QDBusConnection bus_;
    QString destination_;
    std::string error_;
};

}  // namespace zpeer
