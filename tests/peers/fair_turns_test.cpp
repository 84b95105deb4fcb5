// The order waiting bus calls are answered in: one caller's flood never holds another's call
// back by more than a turn per caller.
#include <gtest/gtest.h>

#include <deque>

#include "platform/qt/fair_turns.h"

namespace {

// Answers the queue until `who`'s call is answered; how many answers that took.
int AnswersUntil(std::deque<std::string> queue, const std::string& who) {
    qtbackend::FairTurns turns;
    for (int answered = 1; !queue.empty(); ++answered) {
        std::vector<std::string> callers(queue.begin(), queue.end());
        std::size_t next = turns.Next(callers);
        std::string caller = queue[next];
        queue.erase(queue.begin() + static_cast<long>(next));
        if (caller == who) return answered;
        turns.Answered(caller, std::vector<std::string>(queue.begin(), queue.end()));
        queue.push_back(caller);  // a flooder asks again at once
    }
    return -1;
}

TEST(FairTurns, AFloodingCallerNeverHoldsAnotherBack) {
    struct Case {
        const char* why;
        std::deque<std::string> queue;
        int within;
    } cases[] = {
        {"three floods of 16, then one call", {}, 4},
        {"alone", {"me"}, 1},
    };
    for (int i = 0; i < 16; ++i)
        for (const char* f : {"a", "b", "c"}) cases[0].queue.push_back(f);
    cases[0].queue.push_back("me");
    for (const Case& c : cases) EXPECT_LE(AnswersUntil(c.queue, "me"), c.within) << c.why;
}

TEST(FairTurns, OneCallersOwnCallsKeepTheirOrder) {
    qtbackend::FairTurns turns;
    std::vector<std::string> callers = {"a", "b", "a"};
    EXPECT_EQ(turns.Next(callers), 0u);
    turns.Answered("a", {"b", "a"});
    EXPECT_EQ(turns.Next({"b", "a"}), 0u);  // b has waited longer than a's second call
    turns.Answered("b", {"a"});
    EXPECT_EQ(turns.Next({"a"}), 0u);
}

}  // namespace
