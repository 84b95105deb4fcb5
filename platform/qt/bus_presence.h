// One object of the program on the session bus, under the first of its names that can be had.
// Every call to the object goes to `take`, which answers whether the call was for it.
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>
#include <functional>
#include <string>

namespace qtbackend {

class BusPresence {
public:
    using Take = std::function<bool(const QDBusMessage&)>;
    // `what` names the object in the problems ("MPRIS", "peer").
    BusPresence(QString path, QString introspection, std::string what, Take take);
    ~BusPresence() { Stop(); }
    BusPresence(const BusPresence&) = delete;
    BusPresence& operator=(const BusPresence&) = delete;

    // Puts the object on the bus and owns the first of `names` it can. False when there is no
    // bus, `ready` is false (what the object needs is missing) or no name can be had: then
    // Problem() says why and nothing stays registered.
    bool Start(const QStringList& names, bool ready);
    void Stop();  // gives the name and the object up

    QDBusConnection& Bus() { return bus_; }
    const std::string& Service() const { return service_; }  // empty when not connected
    const std::string& Problem() const { return problem_; }

private:
    class Object : public QDBusVirtualObject {
    public:
        Object(QString introspection, Take take) : introspection_(std::move(introspection)), take_(std::move(take)) {}
        QString introspect(const QString&) const override { return introspection_; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override { return take_(message); }

    private:
        QString introspection_;
        Take take_;
    };

    QDBusConnection bus_;
    QString path_;
    std::string what_;
    Object object_;
    bool registered_ = false;
    std::string service_;
    std::string problem_;
};

}  // namespace qtbackend
