/*
 * Turns one D-Bus call into its reply. IsOurs decides whether a message belongs to the interface.
 * Answer then finds the member in kMethods, checks the argument signature and the window, and runs
 * the row's function on a Call. Those functions question the player's window through
 * peer_requests, or through the PeerWindow for Identify, and wrap the result. Nothing is kept from
 * one call to the next.
 */
#include "platform/qt/peer_calls.h"

#include <QDBusError>

#include "platform/qt/peer_requests.h"
#include "platform/qt/peer_window.h"

namespace qtbackend::peer {
namespace {

constexpr char kBadHandleError[] = "org.zoetrix.Zoetrix.Error.BadHandle";
constexpr char kNoWindowError[] = "org.zoetrix.Zoetrix.Error.NoWindow";
constexpr char kPeerInterface[] = "org.zoetrix.Peer";

// Borrows its message, window and bus by reference, so it is good only while Answer runs and must
// not be stored.
struct Call {
    const QDBusMessage& message;
    HWND main;
    PeerWindow& window;
    const QDBusConnection& bus;
};

// Elements of letters, digits and '_', each after one '/'; "/" alone is the root.
bool IsObjectPath(const QString& path) {
    if (path == "/") return true;
    if (!path.startsWith('/') || path.endsWith('/')) return false;
    // Starting at 1 keeps path[i - 1] in range. "/a//b" fails at the second of its two
    // neighbouring slashes, "/a-b" at the dash.
    for (qsizetype i = 1; i < path.size(); ++i) {
        QChar c = path[i];
        // isLetterOrNumber also accepts letters such as é, so the bound leaves only the ASCII
        // ones.
        bool plain = c.isLetterOrNumber() && c.unicode() < 0x80;
        if (c == '/' ? path[i - 1] == '/' : !(plain || c == '_')) return false;
    }
    return true;
}

// Needs a first argument of type q. Answer has compared the signature by then, so at(0) exists and
// the cast to 16 bits loses nothing.
WORD HandleArgument(const Call& call) { return static_cast<WORD>(call.message.arguments().at(0).toUInt()); }

QDBusMessage BadHandle(const Call& call) {
    return call.message.createErrorReply(kBadHandleError, "not a handle the player hands out now");
}

// A QByteArray goes out as "ay". It copies the bytes, so the vector may die before the reply is
// sent.
QDBusMessage Bytes(const Call& call, const std::vector<BYTE>& bytes) {
    return call.message.createReply(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

QDBusMessage Identify(const Call& call) {
    QString path = call.message.arguments().at(0).toString();
    if (!IsObjectPath(path)) return call.message.createErrorReply(QDBusError::InvalidArgs, "not an object path");
    // Back to the caller only, whatever it names, and without waiting for its answer.
    auto callBack = [&](HWND player, const std::string& text) {
        QDBusMessage back = QDBusMessage::createMethodCall(call.message.service(), path, kPeerInterface, "Identify");
        // The explicit quint16 makes the argument a D-Bus q. Latin-1 turns each byte into one
        // character, so no byte the player writes can fail to convert.
        back << QVariant::fromValue<quint16>(player) << QString::fromLatin1(text);
        // A caller that has left the bus is not launched again just to be called back.
        back.setAutoStartService(false);
        call.bus.send(back);
    };
    // The player calls back during this send, so the message to the caller goes out before the
    // reply is made. The lambda may borrow locals because the window forgets it before returning.
    std::string text = call.window.Identify(call.main, callBack);
    return call.message.createReply(QString::fromLatin1(text));
}

QDBusMessage GetPalette(const Call& call) {
    return call.message.createReply(QVariant::fromValue<quint16>(AskPalette(call.main)));
}

QDBusMessage GetFrameDib(const Call& call) {
    return call.message.createReply(QVariant::fromValue<quint16>(AskFrameDib(call.main)));
}

QDBusMessage GetFrameSize(const Call& call) {
    FrameSize size = AskFrameSize(call.main);
    // A list passed to createReply becomes separate arguments, here two of type n, not one array.
    return call.message.createReply(
        QVariantList{QVariant::fromValue<qint16>(size.width), QVariant::fromValue<qint16>(size.height)});
}

QDBusMessage GetPaletteEntries(const Call& call) {
    auto rgb = PaletteRgb(call.main, HandleArgument(call));
    // Only a missing result is an error; a palette without entries gives an empty array.
    return rgb ? Bytes(call, *rgb) : BadHandle(call);
}

QDBusMessage ReadGlobal(const Call& call) {
    auto block = CopyFrameDib(call.main, HandleArgument(call));
    return block ? Bytes(call, *block) : BadHandle(call);
}

struct Method {
    const char* name;
    const char* signature;  // of the arguments it takes
    QDBusMessage (*answer)(const Call&);
};

// The names and signatures here must agree with the XML in Introspection, and each signature with
// what its function reads from the arguments.
constexpr Method kMethods[] = {
    {"Identify", "s", Identify},
    {"GetPalette", "", GetPalette},
    {"GetFrameDib", "", GetFrameDib},
    {"GetFrameSize", "", GetFrameSize},
    {"GetPaletteEntries", "q", GetPaletteEntries},
    {"ReadGlobal", "q", ReadGlobal},
};

const Method* Find(const QString& name) {
    for (const Method& method : kMethods) {
        if (name == method.name) return &method;
    }
    return nullptr;
}

}  // namespace

QString Introspection() {
    return QStringLiteral(
        "<interface name=\"org.zoetrix.Zoetrix\">"
        "<method name=\"Identify\"><arg name=\"asker_path\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"text\" type=\"s\" direction=\"out\"/></method>"
        "<method name=\"GetPalette\"><arg name=\"handle\" type=\"q\" direction=\"out\"/></method>"
        "<method name=\"GetFrameDib\"><arg name=\"handle\" type=\"q\" direction=\"out\"/></method>"
        "<method name=\"GetFrameSize\"><arg name=\"width\" type=\"n\" direction=\"out\"/>"
        "<arg name=\"height\" type=\"n\" direction=\"out\"/></method>"
        "<method name=\"GetPaletteEntries\"><arg name=\"handle\" type=\"q\" direction=\"in\"/>"
        "<arg name=\"rgb\" type=\"ay\" direction=\"out\"/></method>"
        "<method name=\"ReadGlobal\"><arg name=\"handle\" type=\"q\" direction=\"in\"/>"
        "<arg name=\"bytes\" type=\"ay\" direction=\"out\"/></method>"
        "</interface>");
}

bool IsOurs(const QDBusMessage& call) {
    // Replies, errors and signals are not requests.
    if (call.type() != QDBusMessage::MethodCallMessage) return false;
    // A call without an interface is ours when its method is; Qt answers the standard ones.
    return call.interface() == kInterface || (call.interface().isEmpty() && Find(call.member()) != nullptr);
}

// The order of the checks matters: the functions read their arguments unchecked, so the signature
// is compared first, and they send to the window, so it must exist.
QDBusMessage Answer(const QDBusMessage& message, HWND main, PeerWindow& window, const QDBusConnection& bus) {
    const Method* method = Find(message.member());
    if (method == nullptr) return message.createErrorReply(QDBusError::UnknownMethod, "no such method");
    // The match is exact: ReadGlobal called with a 32-bit "u" is refused, not converted to q.
    if (message.signature() != method->signature)
        return message.createErrorReply(QDBusError::InvalidArgs,
                                        QString("takes (%1), not (%2)").arg(method->signature, message.signature()));
    if (!CanAsk(main)) return message.createErrorReply(kNoWindowError, "the player has no window");
    return method->answer(Call{message, main, window, bus});
}

}  // namespace qtbackend::peer
