// Inside platform/qt/: the methods of the bridge's D-Bus interface, each answered through the
// player's main window.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include "platform/win16.h"

namespace qtbackend::peer {

class PeerWindow;

inline constexpr char kService[] = "org.zoetrix.Zoetrix";
inline constexpr char kObjectPath[] = "/org/zoetrix/Zoetrix";
inline constexpr char kInterface[] = "org.zoetrix.Zoetrix";
inline constexpr char kBusyError[] = "org.zoetrix.Zoetrix.Error.Busy";

// The interface as introspection XML (the <interface> element).
QString Introspection();
// Whether `call` is for the bridge's interface (Answer then replies, an error for an unknown
// method).
bool IsOurs(const QDBusMessage& call);
// The reply or the error for `call`; Identify also sends its call back over `bus`.
QDBusMessage Answer(const QDBusMessage& call, HWND main, PeerWindow& window, const QDBusConnection& bus);

}  // namespace qtbackend::peer
