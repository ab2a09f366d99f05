#pragma once
// One group of the novels menu: a heading over a row of covers that scrolls sideways.

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "menu/novel_cover.h"

namespace folio::Menu::UI {

class NovelsGroup : public Engine::Component {
public:
    NovelsGroup() : Component(Engine::Tick::None) {}

    Engine::Label* headText = nullptr;
    // Where the covers go.
    Engine::SceneObject* anchor = nullptr;
    // Makes one cover under the anchor.
    std::function<NovelCover&(Engine::SceneObject& anchor)> coverTemplate;

    // Heading `name`; one cover per key of `novels`, in that order.
    void Init(const std::string& name, NovelList& novelList, const std::vector<std::string>& novels,
              const OnNovelSelect& onSelect);
    const std::vector<NovelCover*>& covers() const { return covers_; }

private:
    std::vector<NovelCover*> covers_;
};

inline constexpr float GROUP_HEADING_HEIGHT = 52;
inline constexpr float GROUP_HEIGHT = GROUP_HEADING_HEIGHT + 8 + COVER_HEIGHT;

// A group under `parent`, GROUP_HEIGHT high and as wide as the parent lays it out, inactive.
NovelsGroup& BuildNovelsGroup(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                              const folio::UI::UrlPictureFactory& pictures);

}  // namespace folio::Menu::UI
