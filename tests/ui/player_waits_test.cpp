/*
 * Tests a stack of waits in which each owner holds at most one. Post puts the owner's wait in
 * front under a new serial, Withdraw removes it, and Top shows the newest one left. The serial
 * tells a player whether a wait is new, so uncovering an old one must not change it.
 */
#include "ui/player_waits.h"

#include <gtest/gtest.h>

namespace folio::UI {
namespace {

PlayerWait Screen(const std::string& name) {
    PlayerWait wait;
    wait.kind = PlayerWait::SCREEN;
    wait.screen = name;
    return wait;
}

TEST(PlayerWaitsTest, TheNewestWaitIsInFrontAndWithdrawingUncoversTheOneBelow) {
    PlayerWaits waits;
    EXPECT_EQ(waits.Top(), nullptr);
    // Owners are told apart by address, so two variables with the same value are still two owners.
    const int menu = 0;
    const int window = 0;
    const uint64_t menuSerial = waits.Post(&menu, Screen("menu"));
    const uint64_t windowSerial = waits.Post(&window, Screen("novel"));
    EXPECT_GT(windowSerial, menuSerial);
    ASSERT_NE(waits.Top(), nullptr);
    EXPECT_EQ(waits.Top()->screen, "novel");
    EXPECT_EQ(waits.Top()->serial, windowSerial);

    waits.Withdraw(&window);
    ASSERT_NE(waits.Top(), nullptr);
    // The uncovered wait keeps its serial: a player that handled it knows it already.
    EXPECT_EQ(waits.Top()->screen, "menu");
    EXPECT_EQ(waits.Top()->serial, menuSerial);
    EXPECT_EQ(waits.Find(&window), nullptr);

    waits.Withdraw(&window);  // nothing up: nothing happens
    waits.Withdraw(&menu);
    EXPECT_TRUE(waits.empty());
}

TEST(PlayerWaitsTest, APostReplacesTheOwnersWaitAndComesToTheFront) {
    PlayerWaits waits;
    const int reader = 0;
    const int dialog = 0;
    const uint64_t first = waits.Post(&reader, Screen("page 1"));
    waits.Post(&dialog, Screen("dialog"));
    const uint64_t second = waits.Post(&reader, Screen("page 2"));
    EXPECT_NE(first, second);
    ASSERT_NE(waits.Top(), nullptr);
    EXPECT_EQ(waits.Top()->screen, "page 2");
    // The dialog comes next, not page 1, which shows that the second post removed the first.
    waits.Withdraw(&reader);
    ASSERT_NE(waits.Top(), nullptr);
    EXPECT_EQ(waits.Top()->screen, "dialog");
    EXPECT_EQ(waits.Find(&reader), nullptr);
}

}  // namespace
}  // namespace folio::UI
