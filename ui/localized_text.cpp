/*
 * Keeps labels in step with the chosen language: Localize ties a key to a label through a
 * component on the label's own object, which RefreshTexts later finds from any root above it.
 */
#include "ui/localized_text.h"

#include <vector>

#include "engine/label.h"
#include "engine/scene_object.h"
#include "user/local.h"

namespace folio::UI {

void LocalizedText::Refresh() {
    if (label != nullptr) {
        label->SetText(Lang::Local::Tr(key));
    }
}

Engine::Label& Localize(Engine::Label& label, std::string key) {
    auto& text = label.sceneObject().AddComponent<LocalizedText>();
    text.label = &label;
    text.key = std::move(key);
    // Both fields must be set by now, as Refresh does nothing without a label.
    text.Refresh();
    return label;
}

void RefreshTexts(Engine::SceneObject& root) {
    std::vector<LocalizedText*> texts;
    root.GetComponentsInChildren(texts, true);
    for (LocalizedText* text : texts) {
        text->Refresh();
    }
}

}  // namespace folio::UI
