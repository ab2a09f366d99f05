/*
 * Builds a cover's objects and fills them from the catalog. BuildNovelCover makes the pieces and
 * wires the button; Init then looks the novel up, shows its title, bar and picture, and subscribes
 * to pushed records, which move only the bar. OnDisable drops the subscription, so a cover enabled
 * again follows its novel only after another Init.
 */
#include "menu/novel_cover.h"

#include <algorithm>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/layout_element.h"
#include "engine/scene_object.h"
#include "menu/novel_list.h"
#include "ui/build.h"
#include "user/local.h"

namespace folio::Menu::UI {

using folio::UI::Build::Paint;
using folio::UI::Build::Place;
using folio::UI::Build::SlicedPanel;
using folio::UI::Build::Write;
namespace Theme = folio::UI::Theme;
namespace SkinSprites = folio::UI::SkinSprites;

// The current chapter counts as unread: chapter 3 of 8 gives (3 - 1) / 8 = 0.25. Chapter 0 would
// give a negative share and chapter 10 of 8 would give 9/8; the clamp turns them into 0 and 1.
// Completion is tested first, so it wins even when the chapter count is 0.
float CoverFill(const Server::NovelInfo& info) {
    if (info.isNovelComplete) {
        return 1;
    }
    if (info.chaptersCount <= 0) {
        return 0;
    }
    // In floating point from the start: any chapter number the server sends is safe.
    const float fill = (static_cast<float>(info.chapter) - 1) / static_cast<float>(info.chaptersCount);
    return std::clamp(fill, 0.0f, 1.0f);
}

void NovelCover::Init(const std::string& novelKey, NovelList& list, OnNovelSelect select) {
    novelList = &list;
    key = novelKey;
    onSelect = std::move(select);
    listAlive_ = list.LivenessToken();
    const Server::NovelInfo* info = list.FindNovel(key);
    // With an unknown key no picture is loaded and no subscription added, but the key and callback
    // are already stored, so a tap still reports the key.
    if (info == nullptr) {
        return;
    }
    if (headText != nullptr) {
        headText->SetText(Lang::Local::Tr(info->name));
    }
    ShowFill(*info);
    if (image != nullptr) {
        texture_.Bind(*image, Theme::PLATE);
    }
    texture_.Load(pictures, info->coverImage);
    // A repeated Init drops the earlier subscription first, or each record would be handled twice.
    // The handle is removed from `list`, so the same list has to be passed again.
    if (updateHandle_ != 0) {
        list.onNovelUpdate.Remove(updateHandle_);
    }
    updateHandle_ = list.onNovelUpdate.Add([this](const Server::NovelInfo& record) {
        // Records of every novel arrive here; one without a key is compared as "".
        if (record.key.value_or("") == key) {
            ShowFill(record);
        }
    });
}

void NovelCover::Select() {
    if (onSelect) {
        onSelect(key);
    }
}

void NovelCover::ShowFill(const Server::NovelInfo& info) {
    if (progress != nullptr) {
        progress->SetFillAmount(CoverFill(info));
    }
}

void NovelCover::OnDisable() {
    // The list may be destroyed before the cover, so the token is checked before the raw pointer
    // is used.
    if (updateHandle_ != 0 && novelList != nullptr && !listAlive_.expired()) {
        novelList->onNovelUpdate.Remove(updateHandle_);
    }
    updateHandle_ = 0;
    texture_.Unload();
}

NovelCover& BuildNovelCover(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                            folio::UI::UrlPictureFactory pictures) {
    // With a width of 156 the picture is 208 high, the bar starts at 218 and the title at 236,
    // which leaves the title 56 of the cover's 292.
    constexpr float PICTURE_HEIGHT = COVER_WIDTH * 4 / 3;
    constexpr float BAR_TOP = PICTURE_HEIGHT + 10;
    constexpr float BAR_HEIGHT = 12;
    constexpr float TITLE_TOP = BAR_TOP + BAR_HEIGHT + 6;

    Engine::SceneObject& root = Place(parent, "NovelCover", 0, 0, COVER_WIDTH, COVER_HEIGHT);
    // The whole cover takes the tap.
    Paint(root, {0, 0, 0, 0}).raycastTarget = true;
    // Its size, for the row that lines the covers up and scrolls them.
    auto& element = root.AddComponent<Engine::LayoutElement>();
    element.preferredWidth = COVER_WIDTH;
    element.preferredHeight = COVER_HEIGHT;
    auto& cover = root.AddComponent<NovelCover>();
    cover.pictures = std::move(pictures);
    Engine::SceneObject& frame = Place(root, "Picture", 0, 0, COVER_WIDTH, PICTURE_HEIGHT);
    SlicedPanel(frame, skin, SkinSprites::CARD, Theme::PLATE);
    cover.image = &Paint(Place(frame, "Image", 0, 0, COVER_WIDTH, PICTURE_HEIGHT), Theme::PLATE);
    Engine::SceneObject& bar = Place(root, "Progress", 0, BAR_TOP, COVER_WIDTH, BAR_HEIGHT);
    SlicedPanel(bar, skin, SkinSprites::PROGRESS_BACK, Theme::PROGRESS_BACK);
    Engine::Image& fill = SlicedPanel(Place(bar, "Fill", 0, 0, COVER_WIDTH, BAR_HEIGHT), skin,
                                      SkinSprites::PROGRESS_FILL, Theme::PROGRESS_FILL);
    fill.type = Engine::ImageType::Filled;
    fill.fillMethod = Engine::FillMethod::Horizontal;
    fill.SetFillAmount(0);
    cover.progress = &fill;
    cover.headText = &Write(Place(root, "Title", 0, TITLE_TOP, COVER_WIDTH, COVER_HEIGHT - TITLE_TOP), "",
                            Theme::FONT_SMALL, Engine::TextAnchor::UpperCenter, Theme::TEXT_ON_DARK);
    cover.headText->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    cover.button = &root.AddComponent<Engine::Button>();
    cover.button->onClick.Add([&cover] { cover.Select(); });
    return cover;
}

}  // namespace folio::Menu::UI
