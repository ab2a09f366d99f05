#pragma once
// Shows one interface text: each time it is enabled, its label takes Local.Tr(localKey).
#include <string>

#include "engine/component.h"

namespace folio::Engine {
class Label;
}

namespace folio::Reader::UI {

class TextTranslator : public Engine::Component {
public:
    TextTranslator() : Component(Engine::Tick::None) {}
    Engine::Label* text = nullptr;
    std::string localKey;

protected:
    void OnEnable() override;
};

}  // namespace folio::Reader::UI
