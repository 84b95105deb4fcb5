// Inside platform/qt/: which waiting bus call is answered next. Calls are taken one per message
// of the program's loop; in arrival order, three callers flooding the queue would hold another
// caller's one call behind all of theirs. Instead the caller answered longest ago goes first
// (one who has never been answered, or not for a while, at once), its oldest call first; so
// with k callers waiting, a call waits at most k answers for its turn.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qtbackend {

class FairTurns {
public:
    // The index in `callers` (the caller of each waiting call, oldest call first) of the call to
    // answer now; callers must not be empty.
    std::size_t Next(const std::vector<std::string>& callers) const {
        std::size_t best = 0;
        std::uint64_t bestTurn = TurnOf(callers[0]);
        for (std::size_t i = 1; i < callers.size(); ++i) {
            std::uint64_t turn = TurnOf(callers[i]);
            if (turn < bestTurn) {
                best = i;
                bestTurn = turn;
            }
        }
        return best;
    }
    // `caller` was answered; `stillWaiting` are the callers with calls left, so that those who
    // have none are forgotten and the record stays as small as the queue.
    void Answered(const std::string& caller, const std::vector<std::string>& stillWaiting) {
        last_[caller] = ++turn_;
        for (auto it = last_.begin(); it != last_.end();) {
            bool waiting = false;
            for (const std::string& c : stillWaiting) waiting = waiting || c == it->first;
            it = waiting ? std::next(it) : last_.erase(it);
        }
    }

private:
    std::uint64_t TurnOf(const std::string& caller) const {
        auto it = last_.find(caller);
        return it == last_.end() ? 0 : it->second;
    }
    std::map<std::string, std::uint64_t> last_;
    std::uint64_t turn_ = 0;
};

}  // namespace qtbackend
