#pragma once
// Animator state machines. A controller (shared, built once) declares states, parameters and
// transitions; each Animator component runs one on its object in the Animation phase.
//
// A frame of an Animator: enter the default state if none is playing; advance the playing
// state (and the one being cross-faded to) by dt * speed; evaluate their clips; send the state
// update notifications; end a finished cross-fade (exit notification of the old state); then
// take the first transition whose conditions hold (transitions from any state first), which
// enters its target at once (enter notification) and, without a cross-fade, leaves the old state
// (exit notification) at once too. A trigger is consumed by the transition that used it.
//
// Notifications go to the listeners attached to the state and to every enabled component of the
// object that implements IAnimatorStateListener.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace folio::Engine {

class Animator;

struct AnimatorStateInfo {
    // Hash of "Base Layer.<name>", the state's full path.
    int32_t fullPathHash = 0;
    int32_t shortNameHash = 0;
    // Time played in lengths of the state: above 1 once a state has played through (a looping
    // state keeps counting).
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

class IAnimatorStateListener {
public:
    virtual ~IAnimatorStateListener() = default;
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&) {}
};

// What a state plays; evaluated with the normalized time within one length (0 to 1).
class IStateClip {
public:
    virtual ~IStateClip() = default;
    virtual void Init(SceneObject& obj, float length) = 0;
    virtual void Evaluate(float t) = 0;
};

enum class AnimatorParameterType { Bool, Int, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int32_t threshold = 0;
};

struct AnimatorTransition {
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // Cross-fade time in seconds; 0 switches at once.
    float duration = 0;
    // When set, the transition waits for this normalized time of the source state.
    std::optional<float> exitTime;
};

struct AnimatorState {
    std::string name;
    float length = 1;
    bool loop = false;
    float speed = 1;
    std::shared_ptr<IStateClip> clip;
    std::vector<std::shared_ptr<IAnimatorStateListener>> behaviours;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    int32_t defaultValue = 0;
};

class AnimatorController {
public:
    // The first state added is the default state.
    AnimatorState& AddState(std::string name, float length, bool loop);
    void AddParameter(std::string name, AnimatorParameterType type, int32_t defaultValue = 0);
    void AddAnyStateTransition(AnimatorTransition transition) { anyState_.push_back(std::move(transition)); }

    size_t stateCount() const { return states_.size(); }
    const AnimatorState& GetState(size_t index) const { return states_[index]; }
    int FindState(std::string_view name) const;
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorTransition>& anyStateTransitions() const { return anyState_; }

private:
    std::vector<AnimatorState> states_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorTransition> anyState_;
};

class Animator : public Component {
public:
    Animator() : Component(Tick::Animation) {}

    static int32_t StringToHash(std::string_view text);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    float speed = 1;

    // Unknown parameters (or ones of another type) are reported as warnings and ignored.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int32_t value);
    int32_t GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Switches to the state at once (exit, then enter), from `normalizedTime`.
    void Play(std::string_view state, float normalizedTime = 0);
    void CrossFade(std::string_view state, float duration);

    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    std::optional<AnimatorStateInfo> GetNextAnimatorStateInfo() const;
    bool IsInTransition() const { return next_.index >= 0; }

protected:
    void OnEnable() override;
    void AnimationUpdate(float dt) override;

private:
    struct Playing {
        int index = -1;
        float time = 0;
    };
    // The parameter's slot in values_, or none (with a warning naming `operation`).
    std::optional<size_t> FindParameter(std::string_view name, AnimatorParameterType type, const char* operation) const;
    AnimatorStateInfo Info(const Playing& p) const;
    bool Holds(const AnimatorTransition& transition, const Playing& from) const;
    void ConsumeTriggers(const AnimatorTransition& transition);
    bool TryTransitions();
    void Enter(int index, float normalizedTime, float fadeDuration);
    void Evaluate(const Playing& p);
    enum class Note { Enter, Update, Exit };
    void Notify(Note note, const Playing& p);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<int32_t> values_;
    std::vector<int32_t> fullPathHashes_;
    std::vector<int32_t> shortHashes_;
    Playing current_;
    Playing next_;
    float fadeDuration_ = 0;
    float fadeElapsed_ = 0;
};

}  // namespace folio::Engine
