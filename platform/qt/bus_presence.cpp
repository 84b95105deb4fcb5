/*
 * Puts one object on the session bus, then tries the names in order and keeps the first one
 * granted. The object is registered before any name, so whoever finds the name finds the object
 * too. Stop undoes only what `service_` and `registered_` record, which lets Start use it after a
 * partial success and makes a second call do nothing.
 */
#include "platform/qt/bus_presence.h"

#include <QDBusError>

namespace qtbackend {

BusPresence::BusPresence(QString path, QString introspection, std::string what, Take take)
    : bus_(QDBusConnection::sessionBus()), path_(std::move(path)), what_(std::move(what)),
      object_(std::move(introspection), std::move(take)) {}

bool BusPresence::Start(const QStringList& names, bool ready) {
    if (!bus_.isConnected()) {
        problem_ = "no D-Bus session bus (" + bus_.lastError().message().toStdString() + ")";
        return false;
    }
    if (!ready || !bus_.registerVirtualObject(path_, &object_)) {
        problem_ = "the " + what_ + " object could not be made";
        return false;
    }
    registered_ = true;
    for (const QString& name : names) {
        if (!bus_.registerService(name)) continue;
        service_ = name.toStdString();
        return true;
    }
    problem_ = "no " + what_ + " bus name could be had (" + bus_.lastError().message().toStdString() + ")";
    Stop();
    return false;
}

void BusPresence::Stop() {
    if (!service_.empty()) bus_.unregisterService(QString::fromStdString(service_));
    service_.clear();
    if (registered_) bus_.unregisterObject(path_);
    registered_ = false;
}

}  // namespace qtbackend
