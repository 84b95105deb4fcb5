/*
 * Makes blocking D-Bus calls to one player and hands back only answers of the expected shape.
 * CallHandle and CallBytes go through Call, which sends what NewCall builds and gives the answer
 * to Check with the signature ReplySignature names for the method. A failure is an empty optional
 * with its reason in error_; a later success does not clear it, so read it only right after a
 * failure.
 */
#include "tools/zoetrix-peer/player_client.h"

#include <QDBusMessage>

namespace zpeer {
namespace {

// What each method gives back.
QString ReplySignature(const QString& method) {
    if (method == "Identify") return "s";
    if (method == "GetFrameSize") return "nn";
    if (method == "GetPaletteEntries" || method == "ReadGlobal") return "ay";
    // Every other method is taken to answer with one handle; one that answers differently needs a
    // line above, or Check refuses its reply.
    return "q";
}

}  // namespace

PlayerClient::PlayerClient(QDBusConnection bus, QString destination)
    : bus_(std::move(bus)), destination_(std::move(destination)) {}

QDBusMessage PlayerClient::NewCall(const QString& method, const QVariantList& arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(destination_, kPlayerPath, kPlayerInterface, method);
    call.setArguments(arguments);
    // Otherwise the bus may start a player that is not running just to answer.
    call.setAutoStartService(false);
    return call;
}

std::optional<QVariantList> PlayerClient::Check(const QDBusMessage& reply, const QString& method,
                                                const QString& signature) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error_ = method.toStdString() + ": " + reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString();
        return std::nullopt;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != signature) {
        error_ = method.toStdString() + ": an answer of the wrong shape (" + reply.signature().toStdString() + ")";
        return std::nullopt;
    }
    return reply.arguments();
}

std::optional<QVariantList> PlayerClient::Call(const QString& method, const QVariantList& arguments) {
    QDBusMessage reply = bus_.call(NewCall(method, arguments), QDBus::Block, kCallTimeoutMs);
    return Check(reply, method, ReplySignature(method));
}

std::optional<quint16> PlayerClient::CallHandle(const QString& method) {
    auto reply = Call(method);
    if (!reply) return std::nullopt;
    // Check has matched the signature, and each one in ReplySignature holds an argument, so at(0)
    // exists.
    return static_cast<quint16>(reply->at(0).toUInt());
}

std::optional<QByteArray> PlayerClient::CallBytes(const QString& method, quint16 handle) {
    auto reply = Call(method, {QVariant::fromValue(handle)});
    if (!reply) return std::nullopt;
    return reply->at(0).toByteArray();
}

}  // namespace zpeer
