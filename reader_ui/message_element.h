#pragma once
// One bubble of the messenger: the message text under an optional speaker name, on a
// background that hugs the text and sits against its speaker's side of the list (left for the
// left-hand speaker, right for the right-hand one), leaving room on the other side. Its animator
// plays "Added" when it gets a message and reports that state's end; it rests (switched off)
// until the next message.
#include <functional>
#include <optional>
#include <string>

#include "ui/end_anim_handler.h"
#include "engine/component.h"

namespace folio::Engine {
class Animator;
class Label;
class RectTransform;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Reader::UI {

class MessageElement : public Engine::Component, public folio::UI::IAnimationEndReceiver {
public:
    static constexpr std::string_view ADDED = "Added";

    MessageElement() : Component(Engine::Tick::None) {}

    // Set in the scene.
    Engine::Label* text = nullptr;
    Engine::Label* label = nullptr;
    Engine::Animator* animator = nullptr;
    Engine::RectTransform* bgRect = nullptr;
    Engine::SceneObject* leftObj = nullptr;
    Engine::SceneObject* rightObj = nullptr;
    Engine::SceneObject* labelObj = nullptr;
    float speakerPadding = 8;
    float oppositePadding = 128;
    float labelHeight = 24;
    std::function<void()> onAnimEnd;

    // `label`: the speaker's name, none for no name row.
    void Init(const std::string& msg, const std::optional<std::string>& labelText, bool isLeft,
              std::function<void()> animEnd);
    void OnAnimationEnd(const Engine::AnimatorStateInfo& stateInfo) override;

    bool isLeft() const { return isLeft_; }

private:
    bool isLeft_ = true;
};

}  // namespace folio::Reader::UI
