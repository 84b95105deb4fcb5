// The headless clock and script.
#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless_backend.h"
#include "platform/kernel/host.h"

namespace headless {
namespace {

// Ticks wrap: `a` is at or before `b` when the way from a to b is under half the circle.
bool AtOrBefore(DWORD a, DWORD b) { return static_cast<std::int32_t>(b - a) >= 0; }

}  // namespace

void HeadlessBackend::UseRealClock(bool real) { realClock_ = real; }

void HeadlessBackend::SetTickCount(DWORD now) { now_ = now; }

DWORD HeadlessBackend::TickCount() { return realClock_ ? platform::MonotonicTickCount() : now_; }

HeadlessBackend::EventId HeadlessBackend::At(DWORD tick, std::function<void()> action) {
    events_.push_back({nextId_, tick, std::move(action)});
    return nextId_++;
}

HeadlessBackend::EventId HeadlessBackend::After(DWORD ms, std::function<void()> action) {
    return At(TickCount() + ms, std::move(action));
}

void HeadlessBackend::Cancel(EventId id) {
    std::erase_if(events_, [id](const Event& e) { return e.id == id; });
}

std::optional<std::size_t> HeadlessBackend::NextEventIndex() const {
    std::optional<std::size_t> next;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (!next || !AtOrBefore(events_[*next].tick, events_[i].tick)) next = i;
    }
    return next;
}

bool HeadlessBackend::TakeDueEvent(DWORD now, Event& out) {
    auto next = NextEventIndex();
    if (!next || !AtOrBefore(events_[*next].tick, now)) return false;
    out = std::move(events_[*next]);
    events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(*next));
    return true;
}

void HeadlessBackend::PumpInput() {
    // An action may run a modal loop that pumps again; each event is taken before it runs.
    Event event;
    while (TakeDueEvent(TickCount(), event)) event.action();
}

void HeadlessBackend::Advance(DWORD ms) {
    if (realClock_) {
        platform::SleepMilliseconds(ms);
        return;
    }
    now_ += ms;
    waited_ += ms;
    if (waited_ > stuckAfterMs) Stuck("waited " + std::to_string(waited_) + " virtual ms");
}

void HeadlessBackend::Stuck(const std::string& how) {
    std::fprintf(stderr, "headless: the program %s without its script ending it\n", how.c_str());
    std::abort();
}

void HeadlessBackend::WaitForInput(DWORD maxMs) {
    auto next = NextEventIndex();
    DWORD now = TickCount();
    if (maxMs == platform::kWaitForever && !next) {
        // Nothing could ever arrive: end the program's loop instead of hanging the test. A
        // loop that takes no notice of the quit and waits again and again is stuck.
        scriptRanOut = true;
        if (++runOutsInARow_ > kRunOutsWhenStuck) Stuck("kept waiting for input that could never come");
        PostQuitMessage(0);
        return;
    }
    runOutsInARow_ = 0;
    DWORD wait = maxMs;
    if (next) {
        DWORD tick = events_[*next].tick;
        DWORD untilNext = AtOrBefore(tick, now) ? 0 : tick - now;
        if (untilNext < wait) wait = untilNext;
    }
    Advance(wait);
    if (wait != 0) NoteWakeUp();
    PumpInput();
}

void HeadlessBackend::Reset() {
    events_.clear();
    sound.Clear();
    soundDevice = true;
    pendingModals_.clear();
    drags.clear();
    messageBoxes.clear();
    messageBoxAnswers.clear();
    messageBoxAnswer = IDOK;
    dialogs.clear();
    dialogAnswers.clear();
    fileDialogs.clear();
    controlTexts.clear();
    fileAnswers.clear();
    helps.clear();
    popups.clear();
    clipboard = {};
    clipboardChanges = 0;
    scriptRanOut = false;
    runOutsInARow_ = 0;
    waited_ = 0;
}

}  // namespace headless
