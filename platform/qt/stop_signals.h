// The signals that ask a program to end (SIGTERM from a session's logout, SIGINT from a
// terminal's Ctrl+C, SIGHUP when the terminal goes) become an ordinary event of the Qt loop, so
// the program ends the way it chooses from its own message loop, never from a signal handler.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace qtbackend {

// While one lives, each of the three signals calls `onSignal` from Qt's event delivery, which
// also wakes a wait for input. Needs the QApplication of a QtSession; one at a time.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace qtbackend
