#pragma once
// The face of a figure: one child object per emotion. This holds what the figure's file sets;
// showing and cross-fading the faces is the reader's part.

#include <string>
#include <vector>

#include "engine/component.h"

namespace folio::Engine {
class SceneObject;
}

namespace folio::Reader::UI {

class EmotionPart : public Engine::Component {
public:
    struct KeyEmotionPair {
        std::string key;
        Engine::SceneObject* emotion = nullptr;
    };

    EmotionPart() : Engine::Component(Engine::Tick::None) {}

    std::string defaultEmotion;
    std::vector<KeyEmotionPair> emotions;
    float changeTime = 0.2f;

    bool HasEmotion(const std::string& key) const {
        for (const auto& pair : emotions) {
            if (pair.key == key) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace folio::Reader::UI
