#pragma once
// Lets an animator state play the same modifiers as the code-driven animations.

#include "engine/animator.h"
#include "ui/animation_modifier.h"

namespace folio::Animation {

class ModifierClip : public Engine::IStateClip {
public:
    explicit ModifierClip(ModifierList list) : modifiers(std::move(list)) {}
    void Init(Engine::SceneObject& obj, float length) override {
        for (auto& m : modifiers) {
            m->Init(obj, length);
        }
    }
    void Evaluate(float t) override {
        for (auto& m : modifiers) {
            m->Evaluate(t);
        }
    }
    ModifierList modifiers;
};

}  // namespace folio::Animation
