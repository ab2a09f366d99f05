/*
 * Plays the states of a shared controller on one object and keeps what differs per object:
 * parameter values, name hashes and two play positions. current_ is the state playing and next_
 * the one being faded to, with index -1 for none. Play, CrossFade and a transition that holds all
 * go through Enter, which rearranges the two positions and sends the notifications;
 * AnimationUpdate then moves them on and turns next_ into current_ when the fade ends.
 * SetController sizes the arrays that the other methods index by state and parameter, so the
 * controller must be complete by then.
 */
#include "engine/animator.h"

#include <cmath>
#include <string>

#include "core/log.h"
#include "engine/safe_call.h"
#include "engine/scene_object.h"

namespace folio::Engine {

namespace {
constexpr std::string_view LAYER_PREFIX = "Base Layer.";
}

int32_t Animator::StringToHash(std::string_view text) {
    // 32-bit FNV-1a: stable across runs and platforms.
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 16777619u;
    }
    return static_cast<int32_t>(hash);
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
    return Animator::StringToHash(name) == shortNameHash ||
           Animator::StringToHash(std::string(LAYER_PREFIX) + std::string(name)) == fullPathHash;
}

AnimatorState& AnimatorController::AddState(std::string name, float length, bool loop) {
    AnimatorState state;
    state.name = std::move(name);
    state.length = length;
    state.loop = loop;
    states_.push_back(std::move(state));
    // The reference points into states_, so another AddState may move the states and leave it
    // dangling; fill in a state before adding the next.
    return states_.back();
}

void AnimatorController::AddParameter(std::string name, AnimatorParameterType type, int32_t defaultValue) {
    parameters_.push_back({std::move(name), type, defaultValue});
}

// With duplicate names the first state added is found; -1 means no match.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Drops both play positions without exit notifications; the next AnimationUpdate enters the new
// controller's default state. Parameters return to their defaults.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    fullPathHashes_.clear();
    shortHashes_.clear();
    current_ = {};
    next_ = {};
    if (!controller_) {
        return;
    }
    // values_ runs parallel to parameters(), and the two hash arrays below to the states, so one
    // index serves both sides.
    for (const auto& p : controller_->parameters()) {
        values_.push_back(p.defaultValue);
    }
    for (size_t i = 0; i < controller_->stateCount(); ++i) {
        const std::string& name = controller_->GetState(i).name;
        fullPathHashes_.push_back(StringToHash(std::string(LAYER_PREFIX) + name));
        shortHashes_.push_back(StringToHash(name));
    }
}

std::optional<size_t> Animator::FindParameter(std::string_view name, AnimatorParameterType type,
                                             const char* operation) const {
    if (controller_) {
        const auto& params = controller_->parameters();
        for (size_t i = 0; i < params.size(); ++i) {
            if (params[i].name == name && params[i].type == type) {
                return i;
            }
        }
    }
    Log::Warning(std::string("Animator.") + operation + ": parameter '" + std::string(name) + "' does not exist on '" +
                 sceneObject().name() + "'");
    return std::nullopt;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (auto i = FindParameter(name, AnimatorParameterType::Bool, "SetBool")) {
        values_[*i] = value ? 1 : 0;
    }
}

bool Animator::GetBool(std::string_view name) const {
    auto i = FindParameter(name, AnimatorParameterType::Bool, "GetBool");
    return i && values_[*i] != 0;
}

void Animator::SetInteger(std::string_view name, int32_t value) {
    if (auto i = FindParameter(name, AnimatorParameterType::Int, "SetInteger")) {
        values_[*i] = value;
    }
}

int32_t Animator::GetInteger(std::string_view name) const {
    auto i = FindParameter(name, AnimatorParameterType::Int, "GetInteger");
    return i ? values_[*i] : 0;
}

void Animator::SetTrigger(std::string_view name) {
    if (auto i = FindParameter(name, AnimatorParameterType::Trigger, "SetTrigger")) {
        values_[*i] = 1;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto i = FindParameter(name, AnimatorParameterType::Trigger, "ResetTrigger")) {
        values_[*i] = 0;
    }
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
    AnimatorStateInfo info;
    if (!controller_ || p.index < 0) {
        return info;
    }
    const AnimatorState& state = controller_->GetState(static_cast<size_t>(p.index));
    info.fullPathHash = fullPathHashes_[static_cast<size_t>(p.index)];
    info.shortNameHash = shortHashes_[static_cast<size_t>(p.index)];
    info.length = state.length;
    info.loop = state.loop;
    // Three seconds into a two-second state gives 1.5. A state without length counts as played
    // through, which also avoids dividing by zero.
    info.normalizedTime = state.length > 0 ? p.time / state.length : 1.0f;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const { return Info(current_); }

std::optional<AnimatorStateInfo> Animator::GetNextAnimatorStateInfo() const {
    if (next_.index < 0) {
        return std::nullopt;
    }
    return Info(next_);
}

void Animator::Notify(Note note, const Playing& p) {
    // Taken before any listener runs: p may refer to current_ or next_, and a listener that calls
    // Play changes those while the rest still need the same values.
    const AnimatorStateInfo info = Info(p);
    auto send = [&](IAnimatorStateListener& listener) {
        SafeCall([&] {
            switch (note) {
                case Note::Enter: listener.OnStateEnter(*this, info); break;
                case Note::Update: listener.OnStateUpdate(*this, info); break;
                case Note::Exit: listener.OnStateExit(*this, info); break;
            }
        });
    };
    const AnimatorState& state = controller_->GetState(static_cast<size_t>(p.index));
    for (const auto& behaviour : state.behaviours) {
        send(*behaviour);
    }
    sceneObject().ForEachComponent<IAnimatorStateListener>([&](IAnimatorStateListener& listener) {
        const auto* component = dynamic_cast<const Component*>(&listener);
        if (component == nullptr || component->isActiveAndEnabled()) {
            send(listener);
        }
    });
}

void Animator::Evaluate(const Playing& p) {
    const AnimatorState& state = controller_->GetState(static_cast<size_t>(p.index));
    if (!state.clip) {
        return;
    }
    const float normalized = state.length > 0 ? p.time / state.length : 1.0f;
    // Time 4.5 in a looping state of length 2 is 2.25 laps and gives t 0.25; without loop the clip
    // holds at 1.
    const float t = state.loop ? normalized - std::floor(normalized) : std::min(normalized, 1.0f);
    // A looping state that has just completed a lap shows its end, not its start.
    state.clip->Evaluate(state.loop && t == 0 && normalized > 0 ? 1.0f : t);
}

// Starts over from the default state at the next AnimationUpdate, while parameter values survive.
void Animator::OnEnable() {
    current_ = {};
    next_ = {};
}

void Animator::Enter(int index, float normalizedTime, float fadeDuration) {
    const AnimatorState& state = controller_->GetState(static_cast<size_t>(index));
    Playing entering{index, normalizedTime * state.length};
    // Init runs on every entry, also on a repeated one, before any listener hears of the entry and
    // before the clip is next evaluated.
    if (state.clip) {
        SafeCall([&] { state.clip->Init(sceneObject(), state.length); });
    }
    // A fade needs a state to fade from; with none playing, even a CrossFade switches at once.
    if (fadeDuration > 0 && current_.index >= 0) {
        // A cross-fade interrupting another: the state it was fading to leaves unfinished.
        if (next_.index >= 0) {
            const Playing dropped = next_;
            next_ = {};
            Notify(Note::Exit, dropped);
        }
        // current_ stays in place and keeps playing; AnimationUpdate replaces it when the fade
        // time is up.
        next_ = entering;
        fadeDuration_ = fadeDuration;
        fadeElapsed_ = 0;
        Notify(Note::Enter, next_);
        return;
    }
    // An instant switch: the old state (and any state being faded to) leaves first.
    const Playing leaving = current_;
    const Playing fading = next_;
    // Both positions change before the first notification, so a listener that asks for the current
    // state during an exit already gets the new one. Playing the state already current restarts
    // it, with an exit and an enter.
    current_ = entering;
    next_ = {};
    if (fading.index >= 0) {
        Notify(Note::Exit, fading);
    }
    if (leaving.index >= 0) {
        Notify(Note::Exit, leaving);
    }
    Notify(Note::Enter, current_);
}

void Animator::Play(std::string_view state, float normalizedTime) {
    const int index = controller_ ? controller_->FindState(state) : -1;
    if (index < 0) {
        Log::Warning("Animator.Play: no state '" + std::string(state) + "' on '" + sceneObject().name() + "'");
        return;
    }
    Enter(index, normalizedTime, 0);
}

void Animator::CrossFade(std::string_view state, float duration) {
    const int index = controller_ ? controller_->FindState(state) : -1;
    if (index < 0) {
        Log::Warning("Animator.CrossFade: no state '" + std::string(state) + "' on '" + sceneObject().name() + "'");
        return;
    }
    Enter(index, 0, duration);
}

bool Animator::Holds(const AnimatorTransition& transition, const Playing& from) const {
    // Without conditions a transition needs an exit time, or it would fire every frame.
    if (transition.conditions.empty() && !transition.exitTime) {
        return false;
    }
    // normalizedTime keeps counting over laps, so an exit time of 0.9 holds back a looping state
    // only in its first lap: at 1.2 it passes.
    if (transition.exitTime && Info(from).normalizedTime < *transition.exitTime) {
        return false;
    }
    const auto& params = controller_->parameters();
    for (const AnimatorCondition& c : transition.conditions) {
        size_t i = 0;
        while (i < params.size() && params[i].name != c.parameter) {
            ++i;
        }
        // An unknown parameter blocks the transition, without a warning.
        if (i == params.size()) {
            return false;
        }
        const int32_t v = values_[i];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v != 0; break;
            case AnimatorConditionMode::IfNot: ok = v == 0; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& transition) {
    const auto& params = controller_->parameters();
    for (const AnimatorCondition& c : transition.conditions) {
        for (size_t i = 0; i < params.size(); ++i) {
            if (params[i].name == c.parameter && params[i].type == AnimatorParameterType::Trigger) {
                values_[i] = 0;
            }
        }
    }
}

// Needs a playing state in current_. Takes at most one transition per call, so the order in which
// they are listed is their priority.
bool Animator::TryTransitions() {
    const AnimatorState& state = controller_->GetState(static_cast<size_t>(current_.index));
    auto attempt = [&](const AnimatorTransition& transition, bool fromAnyState) {
        const int target = controller_->FindState(transition.to);
        // From any state, a transition into the state already playing would restart it forever.
        if (target < 0 || (fromAnyState && target == current_.index) || !Holds(transition, current_)) {
            return false;
        }
        // Triggers are cleared before Enter notifies listeners, so one that a listener sets again
        // survives for a later transition.
        ConsumeTriggers(transition);
        Enter(target, 0, transition.duration);
        return true;
    };
    for (const auto& transition : controller_->anyStateTransitions()) {
        if (attempt(transition, true)) {
            return true;
        }
    }
    for (const auto& transition : state.transitions) {
        if (attempt(transition, false)) {
            return true;
        }
    }
    return false;
}

void Animator::AnimationUpdate(float dt) {
    if (!controller_ || controller_->stateCount() == 0) {
        return;
    }
    if (current_.index < 0) {
        Enter(0, 0, 0);
    }
    // speed scales the play positions but not the fade, which counts dt: with speed 2 and dt 0.1,
    // a state of speed 1 moves on 0.2 while the fade moves on 0.1.
    const float step = dt * speed;
    auto advance = [&](Playing& p) {
        p.time += step * controller_->GetState(static_cast<size_t>(p.index)).speed;
    };
    advance(current_);
    if (next_.index >= 0) {
        advance(next_);
        fadeElapsed_ += dt;
    }
    // Both clips are evaluated in full, with no weight for the fade; the incoming one comes last.
    Evaluate(current_);
    if (next_.index >= 0) {
        Evaluate(next_);
    }
    Notify(Note::Update, current_);
    // Checked again because a listener of the update above may have started or dropped a fade.
    if (next_.index >= 0) {
        Notify(Note::Update, next_);
        if (fadeElapsed_ >= fadeDuration_) {
            const Playing leaving = current_;
            // The incoming state keeps the time it gathered during the fade, and gets no second
            // enter notification.
            current_ = next_;
            next_ = {};
            Notify(Note::Exit, leaving);
        }
    }
    // Transitions wait while a fade runs; after one that ended just above, they are tried in the
    // same frame.
    if (next_.index < 0 && current_.index >= 0) {
        TryTransitions();
    }
}

}  // namespace folio::Engine
