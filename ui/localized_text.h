#pragma once
// A label whose text is an interface text by key. The texts change when the player picks
// another language and the menu reloads while the screens stay built, so a window refreshes
// its labels (RefreshTexts) each time it shows.

#include <string>

#include "engine/component.h"

namespace folio::Engine {
class Label;
class SceneObject;
}  // namespace folio::Engine

namespace folio::UI {

class LocalizedText : public Engine::Component {
public:
    LocalizedText() : Component(Engine::Tick::None) {}
    Engine::Label* label = nullptr;
    std::string key;
    void Refresh();
};

// Shows `key` through the interface texts on `label`, now and at every refresh.
Engine::Label& Localize(Engine::Label& label, std::string key);
// Refreshes every localized label under `root`, inactive ones too.
void RefreshTexts(Engine::SceneObject& root);

}  // namespace folio::UI
