// Inside platform/qt/: the answers to calls on the MPRIS object, and the change signal.
#pragma once

#include <QDBusMessage>
#include <functional>

#include "platform/qt/mpris_model.h"

namespace qtbackend::mpris {

inline constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";

struct Context {
    const PlayerView& view;
    const Track& track;
    // Queues a request that changes the player; what it does is chosen when the message loop
    // runs it.
    const std::function<void(const Request& request)>& queue;
};

QString Introspection();
// Whether `call` is for our interfaces or for their properties (Qt answers the rest).
bool IsOurs(const QDBusMessage& call);
QDBusMessage Answer(const QDBusMessage& call, const Context& context);
// org.freedesktop.DBus.Properties.PropertiesChanged for `interface`.
QDBusMessage Changed(const QString& interface, const QVariantMap& properties);

}  // namespace qtbackend::mpris
