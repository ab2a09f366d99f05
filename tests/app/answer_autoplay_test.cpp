// Autoplay's pick among a dialogue's answers, and its presses and lines over one page's waits.
#include "app/autoplay/answer_autoplay.h"

#include <sstream>

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::testing {
namespace {

using App::AnswerAutoplay;
using App::PickAnswer;
using folio::UI::PlayerWait;
using folio::UI::WaitOption;

// Options on fake controls: {index, price, paid, affordable}.
struct Spec {
    int32_t index;
    int32_t price;
    bool paid;
    bool affordable;
};

// Builds options and waits over real scene objects, so a press can be recognised by the address of
// the control it was given.
class AnswerAutoplayTest : public ::testing::Test {
protected:
    std::vector<WaitOption> Options(std::initializer_list<Spec> specs) {
        std::vector<WaitOption> options;
        for (const Spec& s : specs) {
            WaitOption option;
            // The vector's size before the push is the new option's position, so the first spec
            // sits on button A, the second on B. There are three buttons, so a list may hold at
            // most three specs.
            option.control = &Control(options.size());
            option.index = s.index;
            option.price = s.price;
            option.paid = s.paid;
            option.affordable = s.affordable;
            options.push_back(option);
        }
        return options;
    }
    PlayerWait Wait(int32_t page, uint64_t serial, std::vector<WaitOption> options) {
        PlayerWait wait;
        wait.kind = PlayerWait::CHOOSE;
        wait.type = "DL";
        wait.page = page;
        // The serial tells one wait from the next: repeating it means the same wait is still open,
        // while a new one means the page is asking again.
        wait.serial = serial;
        wait.options = std::move(options);
        return wait;
    }
    const Engine::RectTransform& Control(size_t i) const { return buttons[i]->rectTransform(); }

    // Members are built in the order declared, and each of these needs the one before it: the
    // world takes the loop, the scene comes from the world and the buttons from the scene.
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Answers");
    Engine::SceneObject* buttons[3] = {&scene.CreateObject("A"), &scene.CreateObject("B"), &scene.CreateObject("C")};
};

TEST_F(AnswerAutoplayTest, TheFirstFreeAnswerElseTheFirstAffordable) {
    struct Case {
        const char* name;
        std::vector<WaitOption> options;
        std::set<int32_t> refused;
        std::optional<int32_t> picked;
    };
    // The second case gives its options the indexes 0 and 3, so the expected 3 shows that the pick
    // is judged by the option's own index and not by its position. That option has a price but is
    // not `paid`, and so counts as free.
    const Case cases[] = {
        {"free after paid", Options({{0, 5, true, true}, {1, 0, false, true}, {2, 0, false, true}}), {}, 1},
        {"bought counts as free", Options({{0, 9, true, false}, {3, 9, false, true}}), {}, 3},
        {"affordable paid", Options({{0, 50, true, false}, {1, 5, true, true}}), {}, 1},
        {"refused left out", Options({{0, 0, false, true}, {1, 5, true, true}}), {0}, 1},
        {"nothing affordable", Options({{0, 50, true, false}, {1, 60, true, false}}), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picked = PickAnswer(c.options, c.refused);
        // Stops the test when only one side holds a value, so that `*c.picked` below is never read
        // while empty.
        ASSERT_EQ(picked.has_value(), c.picked.has_value());
        if (picked) {
            EXPECT_EQ(picked->index, *c.picked);
        }
    }
}

TEST_F(AnswerAutoplayTest, PressesOncePerWaitAndNotTheRefusedAnswerAgain) {
    std::ostringstream out;
    App::AutoplayOutput output(out);
    AnswerAutoplay answers;
    std::vector<const Engine::RectTransform*> pressed;
    const auto press = [&pressed](const Engine::RectTransform& control) { pressed.push_back(&control); };
    // The second option has index 2 but sits on control 1, which keeps the pressed control and the
    // reported index apart in the checks below.
    const auto options = Options({{0, 0, false, true}, {2, 5, true, true}});

    PlayerWait tap = Wait(3, 1, {});
    tap.kind = PlayerWait::TAP;
    EXPECT_FALSE(AnswerAutoplay::Handles(tap));
    EXPECT_TRUE(AnswerAutoplay::Handles(Wait(3, 1, options)));
    EXPECT_TRUE(answers.Answer(Wait(3, 1, options), press, output));
    EXPECT_TRUE(answers.Answer(Wait(3, 1, options), press, output));  // the same wait: no second press
    // The page asks again: the free answer was refused, so the paid one goes.
    EXPECT_TRUE(answers.Answer(Wait(3, 2, options), press, output));
    // A later page starts afresh.
    EXPECT_TRUE(answers.Answer(Wait(4, 3, options), press, output));
    // Four calls make three presses. Serial 1 presses control 0 and its repeat presses nothing,
    // serial 2 moves on to control 1, and serial 3 is on page 4, where control 0 is open again.
    EXPECT_EQ(pressed, (std::vector<const Engine::RectTransform*>{&Control(0), &Control(1), &Control(0)}));
    EXPECT_EQ(out.str(),
              "{\"event\":\"choose\",\"page\":3,\"tab\":null,\"index\":0,\"price\":0,\"paid\":false}\n"
              "{\"event\":\"choose\",\"page\":3,\"tab\":null,\"index\":2,\"price\":5,\"paid\":true}\n"
              "{\"event\":\"choose\",\"page\":4,\"tab\":null,\"index\":0,\"price\":0,\"paid\":false}\n");
    // Everything refused: nothing left to afford.
    EXPECT_TRUE(answers.Answer(Wait(4, 4, options), press, output));
    // Serial 3 pressed the free answer on page 4 and serial 4 the paid one, so by serial 5 both
    // count as refused. Answer returns false without pressing, which leaves the total at 3 + 1 =
    // 4.
    EXPECT_FALSE(answers.Answer(Wait(4, 5, options), press, output));
    EXPECT_EQ(pressed.size(), 4u);
}

}  // namespace
}  // namespace folio::testing
