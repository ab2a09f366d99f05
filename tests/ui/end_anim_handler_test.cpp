/*
 * Checks that a handler attached to an animator state tells a receiver on the same object when
 * that state ends. A report is due once per entry, either when the state reaches its length or
 * when it is left before that. The fixture builds a controller with a 0.3 s state that carries the
 * handler and a second state that does not, and the tests step time in frames of 0.1 s.
 */
#include "ui/end_anim_handler.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/animator.h"
#include "tests/ui/scene_fixture.h"

namespace folio::UI {
namespace {

class Receiver : public Engine::Component, public IAnimationEndReceiver {
public:
    Receiver() : Component(Engine::Tick::None) {}
    void OnAnimationEnd(const Engine::AnimatorStateInfo& info) override {
        ends.push_back(info.IsName("Shot") ? "Shot" : "Other");
    }
    std::vector<std::string> ends;
};

class Bystander : public Engine::Component {
public:
    Bystander() : Component(Engine::Tick::None) {}
};

class EndAnimHandlerTest : public testing::SceneFixture {
protected:
    Engine::SceneObject& obj = scene.CreateObject("background");
    Engine::Animator& animator = obj.AddComponent<Engine::Animator>();
    Receiver& receiver = obj.AddComponent<Receiver>();

    std::shared_ptr<Engine::AnimatorController> controller = std::make_shared<Engine::AnimatorController>();

    EndAnimHandlerTest() {
        obj.AddComponent<Bystander>();  // has no OnAnimationEnd: passed over
        controller->AddState("Other", 1.0f, true);
        // Only this state carries the handler, so entering or leaving the other one reports
        // nothing by itself.
        controller->AddState("Shot", 0.3f, false).behaviours.push_back(std::make_shared<EndAnimHandler>());
        animator.SetController(controller);
    }
};

TEST_F(EndAnimHandlerTest, EachEntryReportsItsEndOnce) {
    animator.Play("Shot");
    Frames(2, 0.1f);
    EXPECT_TRUE(receiver.ends.empty());
    Frames(5, 0.1f);  // reaches its end at 0.3 s and stays there
    EXPECT_EQ(receiver.ends, (std::vector<std::string>{"Shot"}));

    animator.Play("Shot");  // entered again: reports again
    Frames(4, 0.1f);
    EXPECT_EQ(receiver.ends, (std::vector<std::string>{"Shot", "Shot"}));

    animator.Play("Other");  // leaving an ended state does not report a third time
    EXPECT_EQ(receiver.ends.size(), 2u);
}

TEST_F(EndAnimHandlerTest, AStateLeftEarlyReportsWhenLeft) {
    animator.Play("Shot");
    Frames(1, 0.1f);
    animator.Play("Other");
    // The report comes during the Play call, before any frame, and names the state being left, not
    // the one entered. The frames below pass the 0.3 s mark to show that no second report follows.
    EXPECT_EQ(receiver.ends, (std::vector<std::string>{"Shot"}));
    Frames(3, 0.1f);
    EXPECT_EQ(receiver.ends.size(), 1u);
}

TEST_F(EndAnimHandlerTest, AnimatorsSharingAControllerReportEachTheirOwnEnds) {
    Engine::SceneObject& twin = scene.CreateObject("twin");
    auto& twinAnimator = twin.AddComponent<Engine::Animator>();
    auto& twinReceiver = twin.AddComponent<Receiver>();
    // Both animators now use the same handler object, so whether an end was already reported has
    // to be tracked for each animator, not in one shared flag.
    twinAnimator.SetController(controller);
    // Both play the state at once; one ending must not silence the other.
    animator.Play("Shot");
    twinAnimator.Play("Shot");
    Frames(4, 0.1f);
    EXPECT_EQ(receiver.ends, (std::vector<std::string>{"Shot"}));
    EXPECT_EQ(twinReceiver.ends, (std::vector<std::string>{"Shot"}));
}

}  // namespace
}  // namespace folio::UI
