#include "core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folio {
namespace {

TEST(Event, RemoveTakesExactlyThatSubscriber) {
    Event<int> event;
    std::vector<int> calls;
    EventHandle a = event.Add([&](int v) { calls.push_back(v); });
    event.Add([&](int v) { calls.push_back(v * 10); });
    event.Remove(a);
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<int>{20}));
}

TEST(Event, SubscribersMayChangeTheListWhileInvoked) {
    Event<> event;
    std::vector<char> calls;
    EventHandle self = 0;
    EventHandle other = 0;
    self = event.Add([&] {
        calls.push_back('a');
        event.Remove(self);   // remove itself while running
        event.Remove(other);  // and a later one: it must not run
        event.Add([&] { calls.push_back('c'); });
    });
    other = event.Add([&] { calls.push_back('b'); });
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<char>{'a'}));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'c'}));
}

TEST(Event, OneShotClearsBeforeCalling) {
    Event<> event;
    int calls = 0;
    event.Add([&] {
        ++calls;
        event.InvokeOnce();  // the list is already empty: no recursion
    });
    event.InvokeOnce();
    event.InvokeOnce();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.Empty());
}

TEST(Event, AOneShotCallFromInsideAnInvocationKeepsTheRunningCallbackAlive) {
    Event<> event;
    std::vector<std::string> calls;
    bool fired = false;
    event.Add([&, tag = std::string(64, 'x')] {
        if (!fired) {
            fired = true;
            event.InvokeOnce();  // takes this very callback out of the list and calls all once
        }
        calls.push_back(tag.substr(0, 1));  // its captures must still be alive afterwards
    });
    event.Add([&] { calls.push_back("b"); });
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"x", "b", "x"}));
}

}  // namespace
}  // namespace folio
