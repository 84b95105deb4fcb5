// The MPRIS object's answers to calls built without a bus: which calls it takes, the commands
// they queue, and the change signal. Properties and argument checks need calls that carry
// their signatures, which only a bus gives: the bus tests check those.
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/qt/mpris_calls.h"

namespace {

using namespace qtbackend::mpris;

// Holds all that an answer depends on: a player that is playing a file, its track, and a queue
// that only notes method names. No player acts on what is queued, so the view stays as it is
// between calls.
class MprisCalls : public ::testing::Test {
  protected:
    QDBusMessage Call(const QString& interface, const QString& method,
                      const QVariantList& args = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.zoetrix",
                                                           kObjectPath, interface, method);
        call.setArguments(args);
        return call;
    }
    // The qualified name is needed, as a plain Answer here would find this method itself. The
    // context is put together anew for each call from the fixture's members.
    QDBusMessage Answer(const QDBusMessage& call) {
        return qtbackend::mpris::Answer(call, Context{view_, track_, queue_});
    }
    PlayerView view_ = [] {
        PlayerView view;
        view.playing = true;
        view.file = "/a.fli";
        return view;
    }();
    Track track_;
    QStringList queued_;
    // Notes the method and drops the request's value, which the methods tested here do not have.
    std::function<void(const Request&)> queue_ = [this](const Request& request) {
        queued_ << request.method;
    };
};

TEST_F(MprisCalls, ControllingMethodsAreQueuedOthersNot) {
    for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"})
        EXPECT_EQ(Answer(Call(kPlayerInterface, method)).type(), QDBusMessage::ReplyMessage)
            << method;
    // Quit gets an ordinary reply, but the list below lacks it: it is accepted and then ignored.
    EXPECT_EQ(Answer(Call(kRootInterface, "Quit")).type(), QDBusMessage::ReplyMessage);
    // Comparing the whole list checks the order too, and that each call was queued exactly once.
    EXPECT_EQ(queued_, (QStringList{"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"}));
}

TEST_F(MprisCalls, UnknownMethodsQueueNothing) {
    EXPECT_EQ(Answer(Call(kPlayerInterface, "Rewind")).errorName(),
              "org.freedesktop.DBus.Error.UnknownMethod");
    // Play exists, but on the player interface. A method is looked up within the interface the
    // call names.
    EXPECT_EQ(Answer(Call(kRootInterface, "Play")).errorName(),
              "org.freedesktop.DBus.Error.UnknownMethod");
    EXPECT_TRUE(queued_.isEmpty());
}

TEST_F(MprisCalls, OnlyOurInterfacesAreTaken) {
    EXPECT_TRUE(IsOurs(Call(kPlayerInterface, "Play")));
    EXPECT_TRUE(IsOurs(Call("org.freedesktop.DBus.Properties", "Get")));
    // D-Bus lets a call leave out its interface. The method's name then decides, so PlayPause is
    // taken and Introspect is not.
    EXPECT_TRUE(IsOurs(Call("", "PlayPause")));
    EXPECT_FALSE(IsOurs(Call("org.freedesktop.DBus.Introspectable", "Introspect")));
    EXPECT_FALSE(IsOurs(Call("", "Introspect")));
}

TEST_F(MprisCalls, ChangeSignalCarriesTheInterfaceAndValues) {
    QDBusMessage signal = Changed(kPlayerInterface, {{"PlaybackStatus", QString("Paused")}});
    EXPECT_EQ(signal.type(), QDBusMessage::SignalMessage);
    EXPECT_EQ(signal.path(), kObjectPath);
    EXPECT_EQ(signal.interface(), "org.freedesktop.DBus.Properties");
    EXPECT_EQ(signal.member(), "PropertiesChanged");
    // PropertiesChanged has three arguments: the interface, the new values, and the names of
    // properties that changed without a value. The last is empty, as the value is sent along.
    ASSERT_EQ(signal.arguments().size(), 3);
    EXPECT_TRUE(signal.arguments().value(2).toStringList().isEmpty());
    EXPECT_EQ(signal.arguments().value(0).toString(), kPlayerInterface);
    EXPECT_EQ(signal.arguments().value(1).toMap().value("PlaybackStatus").toString(), "Paused");
}

}  // namespace
