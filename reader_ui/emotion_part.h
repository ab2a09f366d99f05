#pragma once
// The face of a figure: one child object per emotion, cross-faded to the emotion the reader's
// "emotion" parameter names. The fade runs on an Animator the part adds to its object the first
// time it is shown: a state per emotion, `changeTime` long, whose clip fades that face in from
// 0 to 1 and holds it. Entering a state puts its face on top and shows it; leaving it hides
// the face, so the old face stays under the new one until the fade ends, and a change during
// a fade drops the face that was fading in.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "engine/component.h"
#include "story/reader.h"
#include "reader_ui/dynamic_part.h"

namespace folio::Engine {
class Animator;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Reader::UI {

class EmotionPart : public Engine::Component, public IDynamicPart {
public:
    static constexpr std::string_view EMOTION_PARAMETER = "emotion";

    struct KeyEmotionPair {
        std::string key;
        Engine::SceneObject* emotion = nullptr;
    };

    EmotionPart() : Engine::Component(Engine::Tick::None) {}

    std::string defaultEmotion;
    std::vector<KeyEmotionPair> emotions;
    float changeTime = 0.2f;

    // On screen or fading in.
    const std::string& curEmotion() const { return curEmotion_; }
    // The face on screen (the one under a fade), or null.
    Engine::SceneObject* curObj() const { return curObj_; }
    bool updateEmotion() const { return updateEmotion_; }
    ::folio::Reader::Reader* reader() const { return reader_; }

    // For authoring a figure: one pair per entry, in the map's order.
    void SetInfo(std::string defaultKey, const std::map<std::string, Engine::SceneObject*>& faces);
    bool HasEmotion(const std::string& key) const;
    // The story reader whose "emotion" parameter the part follows while it is enabled.
    void SetReader(::folio::Reader::Reader* reader);

    // Shows the default emotion at full alpha.
    void OnShow() override;
    // Cross-fades to the reader's emotion when it may have changed. Raises "[Table Error]
    // Emotion `KEY` is not found" for an emotion without a face (the face on screen stays).
    void OnUpdate() override;
    void OnHide() override {}

    // Called by the Animator's states.
    void OnFaceEntered(size_t index, float normalizedTime);
    void OnFaceLeft(size_t index);
    // The Animator was restarted (its object was switched off and on): shows the current face
    // again, alone.
    void OnAnimatorRestarted();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The pair index of the key; raises the not-found error.
    size_t IndexOf(const std::string& key) const;
    Engine::Animator& EnsureAnimator();
    void Listen();
    void StopListening();

    std::string curEmotion_;
    Engine::SceneObject* curObj_ = nullptr;
    bool updateEmotion_ = false;
    ::folio::Reader::Reader* reader_ = nullptr;
    ::folio::Reader::Reader* listening_ = nullptr;
    EventHandle changed_ = 0;
    EventHandle removed_ = 0;
    Engine::Animator* animator_ = nullptr;
};

}  // namespace folio::Reader::UI
