/*
 * Turns method calls on the MPRIS object into replies, and changed properties into a signal,
 * without touching the player itself. A call is first put to IsOurs, then to Answer, which hands
 * property calls to Properties and checks the rest against a table of names and signatures. Reads
 * are answered at once from the view and track in the Context. What would change the player goes
 * to context.queue as a Request, so a success reply means that the call was accepted, not that it
 * has been carried out.
 */
#include "platform/qt/mpris_calls.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QUrl>

namespace qtbackend::mpris {
namespace {

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

// The signature is compared as a whole with the call's, and that match is what lets Answer read
// args.at(0) and args.at(1) without checking the count.
struct Method {
    const char* interface;
    const char* name;
    const char* signature;  // of the arguments it takes
};

// Methods that only post a command, or do nothing at all.
constexpr Method kMethods[] = {
    {kRootInterface, "Raise", ""},       {kRootInterface, "Quit", ""},
    {kPlayerInterface, "Play", ""},      {kPlayerInterface, "Pause", ""},
    {kPlayerInterface, "PlayPause", ""}, {kPlayerInterface, "Stop", ""},
    {kPlayerInterface, "Next", ""},      {kPlayerInterface, "Previous", ""},
    {kPlayerInterface, "Seek", "x"},     {kPlayerInterface, "SetPosition", "ox"},
    {kPlayerInterface, "OpenUri", "s"},
};

// D-Bus lets a caller leave the interface out, so an empty one matches either interface. The first
// hit is enough because no name stands in the table twice.
const Method* Find(const QString& interface, const QString& name) {
    for (const Method& method : kMethods) {
        if (name == method.name && (interface.isEmpty() || interface == method.interface))
            return &method;
    }
    return nullptr;
}

QDBusMessage InvalidArgs(const QDBusMessage& call, const QString& why) {
    return call.createErrorReply(QDBusError::InvalidArgs, why);
}

// No value means an interface we do not have, which Properties reports differently from a missing
// property.
std::optional<QVariantMap> PropertiesOf(const QString& interface, const Context& context) {
    if (interface == kRootInterface) return RootProperties();
    if (interface == kPlayerInterface) return PlayerProperties(context.view, context.track);
    return std::nullopt;
}

// Rate, LoopStatus and Volume may be written.
QDBusMessage SetProperty(const QDBusMessage& call, const QString& name, const QVariant& value, const Context& context) {
    // The type must be exactly a double: an integer 1 is refused, not converted. Only NaN fails
    // the second test; 1.5 is queued as it came and becomes 100 percent when the request runs.
    if (name == "Volume") {
        if (value.metaType().id() != QMetaType::Double) return InvalidArgs(call, "Volume is a double");
        if (!VolumePercentFor(value.toDouble())) return InvalidArgs(call, "Volume wants a number");
        context.queue({"Volume", value.toDouble()});
        return call.createReply();
    }
    if (name == "Rate") {
        if (value.metaType().id() != QMetaType::Double) return InvalidArgs(call, "Rate is a double");
        double rate = value.toDouble();
        // A rate of 0 asks for a pause.
        if (rate == 0) {
            // Goes the way of the Pause method, so it does nothing when the player is stopped or
            // already paused by the time it runs.
            context.queue({"Pause", {}});
            return call.createReply();
        }
        // This only tests that the rate is usable; the rate itself is queued unrounded. A rate of
        // 3 passes here and becomes shift 2, a rate of 4, in OrderFor.
        if (!RateShiftFor(rate)) return InvalidArgs(call, "Rate wants a number above 0");
        context.queue({"Rate", rate});
        return call.createReply();
    }
    if (name == "LoopStatus") {
        QString status = value.toString();
        if (value.metaType().id() != QMetaType::QString ||
            (status != "None" && status != "Track" && status != "Playlist"))
            return InvalidArgs(call, "LoopStatus is None, Track or Playlist");
        // One file is the whole playlist: looping it is looping the track.
        context.queue({"LoopStatus", status});
        return call.createReply();
    }
    // Properties has already refused unknown names, so what arrives here exists but cannot be
    // written.
    return call.createErrorReply(QDBusError::PropertyReadOnly, "read-only property");
}

QDBusMessage Properties(const QDBusMessage& call, const Context& context) {
    const QString member = call.member();
    const QList<QVariant> args = call.arguments();
    // Member and signature must fit together, as the argument reads below rely on the count and
    // types this establishes. A Get with the single argument "s" yields an empty string and is
    // answered as an unknown method.
    QString wanted = member == "Get" && call.signature() == "ss"     ? "ss"
                     : member == "GetAll" && call.signature() == "s" ? "s"
                     : member == "Set" && call.signature() == "ssv"  ? "ssv"
                                                                     : "";
    if (wanted.isEmpty())
        return call.createErrorReply(QDBusError::UnknownMethod, "no such method or arguments");
    // The interface looked up is the first argument, not the call's own interface, which is the
    // Properties one here.
    auto properties = PropertiesOf(args.at(0).toString(), context);
    if (!properties)
        return call.createErrorReply(QDBusError::UnknownInterface, "no such interface");
    if (member == "GetAll") return call.createReply(*properties);
    QString name = args.at(1).toString();
    if (!properties->contains(name))
        return call.createErrorReply(QDBusError::UnknownProperty, "no such property");
    // Get returns a D-Bus variant, so the value is wrapped; unwrapped, it would go out as its bare
    // type and break the reply's signature. In GetAll's map QtDBus does this wrapping for each
    // value.
    if (member == "Get")
        return call.createReply(QVariant::fromValue(QDBusVariant(properties->value(name))));
    // The new value also arrives wrapped; it is taken out so that SetProperty tests the type
    // inside.
    return SetProperty(call, name, args.at(2).value<QDBusVariant>().variant(), context);
}

}  // namespace

// Written by hand, so it has to be kept in step with kMethods, RootProperties and
// PlayerProperties, and "readwrite" with the names SetProperty takes.
QString Introspection() {
    return QStringLiteral(
        "<interface name=\"org.mpris.MediaPlayer2\">"
        "<method name=\"Raise\"/><method name=\"Quit\"/>"
        "<property name=\"CanQuit\" type=\"b\" access=\"read\"/>"
        "<property name=\"CanRaise\" type=\"b\" access=\"read\"/>"
        "<property name=\"HasTrackList\" type=\"b\" access=\"read\"/>"
        "<property name=\"Identity\" type=\"s\" access=\"read\"/>"
        "<property name=\"DesktopEntry\" type=\"s\" access=\"read\"/>"
        "<property name=\"SupportedUriSchemes\" type=\"as\" access=\"read\"/>"
        "<property name=\"SupportedMimeTypes\" type=\"as\" access=\"read\"/>"
        "</interface>"
        "<interface name=\"org.mpris.MediaPlayer2.Player\">"
        "<method name=\"Next\"/><method name=\"Previous\"/><method name=\"Pause\"/>"
        "<method name=\"PlayPause\"/><method name=\"Stop\"/><method name=\"Play\"/>"
        "<method name=\"Seek\"><arg name=\"Offset\" type=\"x\" direction=\"in\"/></method>"
        "<method name=\"SetPosition\"><arg name=\"TrackId\" type=\"o\" direction=\"in\"/>"
        "<arg name=\"Position\" type=\"x\" direction=\"in\"/></method>"
        "<method name=\"OpenUri\"><arg name=\"Uri\" type=\"s\" direction=\"in\"/></method>"
        "<signal name=\"Seeked\"><arg name=\"Position\" type=\"x\"/></signal>"
        "<property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/>"
        "<property name=\"Rate\" type=\"d\" access=\"readwrite\"/>"
        "<property name=\"Metadata\" type=\"a{sv}\" access=\"read\"/>"
        "<property name=\"LoopStatus\" type=\"s\" access=\"readwrite\"/>"
        "<property name=\"Volume\" type=\"d\" access=\"readwrite\"/>"
        "<property name=\"Position\" type=\"x\" access=\"read\"/>"
        "<property name=\"MinimumRate\" type=\"d\" access=\"read\"/>"
        "<property name=\"MaximumRate\" type=\"d\" access=\"read\"/>"
        "<property name=\"CanGoNext\" type=\"b\" access=\"read\"/>"
        "<property name=\"CanGoPrevious\" type=\"b\" access=\"read\"/>"
        "<property name=\"CanPlay\" type=\"b\" access=\"read\"/>"
        "<property name=\"CanPause\" type=\"b\" access=\"read\"/>"
        "<property name=\"CanSeek\" type=\"b\" access=\"read\"/>"
        "<property name=\"CanControl\" type=\"b\" access=\"read\"/>"
        "</interface>");
}

// An unknown method on one of our interfaces still counts as ours and gets its error from Answer.
// With no interface given, only names in kMethods are claimed, so a bare Get is left to Qt.
bool IsOurs(const QDBusMessage& call) {
    if (call.type() != QDBusMessage::MethodCallMessage) return false;
    if (call.interface() == kPropertiesInterface) return true;
    return call.interface() == kRootInterface || call.interface() == kPlayerInterface ||
           (call.interface().isEmpty() && Find({}, call.member()) != nullptr);
}

// The name tests below exclude one another, so a call queues at most one request. Raise and Quit
// match none of them and just get the empty reply.
QDBusMessage Answer(const QDBusMessage& call, const Context& context) {
    if (call.interface() == kPropertiesInterface) return Properties(call, context);
    const Method* method = Find(call.interface(), call.member());
    if (method == nullptr)
        return call.createErrorReply(QDBusError::UnknownMethod, "no such method");
    if (call.signature() != method->signature)
        return InvalidArgs(
            call, QString("takes (%1), not (%2)").arg(method->signature, call.signature()));
    const QList<QVariant> args = call.arguments();
    if (Controls(call.member())) context.queue({call.member(), {}});
    if (call.member() == "Seek") context.queue({"Seek", args.at(0)});
    if (call.member() == "OpenUri") {
        // Local files only, as SupportedUriSchemes says; the player refuses one as Open does.
        QUrl url(args.at(0).toString(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
            return call.createErrorReply(QDBusError::NotSupported, "only file:// URIs can be opened");
        context.queue({"OpenUri", url.toLocalFile()});
    }
    // A position for another track than the current one is stale, and is dropped.
    if (call.member() == "SetPosition" && args.at(0).value<QDBusObjectPath>().path() == context.track.TrackId() &&
        !context.track.TrackId().isEmpty())
        context.queue({"SetPosition", args.at(1)});
    // A dropped SetPosition also ends here: the caller gets a normal reply, not an error.
    return call.createReply();
}

// The last argument lists properties that changed without their new value being sent; it stays
// empty because the values travel in `properties`.
QDBusMessage Changed(const QString& interface, const QVariantMap& properties) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, kPropertiesInterface, "PropertiesChanged");
    signal << interface << properties << QStringList{};
    return signal;
}

}  // namespace qtbackend::mpris
