/*
 * Shows a banner for one novel from the list, with its picture, texts and a button to start or
 * continue it. Show finds the novel by key, copies its record and subscribes to the list's
 * updates, so the texts follow later changes. Hide ends the subscription and drops the record,
 * callback and picture. BuildLastNovel lays out the banner and leaves it hidden until Show
 * succeeds.
 */
#include "menu/last_novel.h"

#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/layout_element.h"
#include "engine/scene_object.h"
#include "menu/novel_list.h"
#include "ui/build.h"
#include "user/local.h"

namespace folio::Menu::UI {

using folio::UI::Build::Anchor;
using folio::UI::Build::Paint;
using folio::UI::Build::SlicedPanel;
using folio::UI::Build::Write;
namespace Theme = folio::UI::Theme;
namespace SkinSprites = folio::UI::SkinSprites;

// Returns false, with the banner hidden, when there is no list, the key is empty or the list does
// not know the key.
bool LastNovel::Show(const std::string& key, OnNovelSelect click) {
    const Server::NovelInfo* record = novelList != nullptr && !key.empty() ? novelList->FindNovel(key) : nullptr;
    if (record == nullptr) {
        Hide();
        return false;
    }
    // A copy, so later clicks and updates do not rely on the list's record staying where it is.
    info = *record;
    onClick = std::move(click);
    ShowTexts(*record);
    sceneObject().SetActive(true);
    if (image != nullptr) {
        texture_.Bind(*image, Theme::PLATE);
    }
    texture_.Load(pictures, record->headerImage);
    // A repeated Show without a Hide would otherwise leave the earlier handler in place and run
    // both on each update.
    Unsubscribe();
    listAlive_ = novelList->LivenessToken();
    updateHandle_ = novelList->onNovelUpdate.Add([this](const Server::NovelInfo& update) {
        // The list reports updates for any novel; only the one on show matters. Its texts are
        // rewritten and the picture is left alone.
        if (info && update.key == info->key) {
            info = update;
            ShowTexts(update);
        }
    });
    return true;
}

void LastNovel::Hide() {
    Unsubscribe();
    sceneObject().SetActive(false);
    onClick = nullptr;
    info.reset();
    texture_.Unload();
    texture_.Clear();
}

void LastNovel::OnClick() {
    if (onClick && info) {
        onClick(info->key.value_or(""));
    }
}

void LastNovel::ShowTexts(const Server::NovelInfo& record) {
    if (title != nullptr) {
        title->SetText(Lang::Local::Tr(record.name));
    }
    if (text != nullptr) {
        text->SetText(Lang::Local::Tr(record.chapterInfo));
    }
    if (continueText != nullptr) {
        continueText->SetText(Lang::Local::Tr(record.isStarted ? "Continue" : "Start"));
    }
}

void LastNovel::Unsubscribe() {
    // A handle of 0 means there is no subscription. If the list has gone, its event went with it,
    // so the handle is just forgotten.
    if (updateHandle_ != 0 && novelList != nullptr && !listAlive_.expired()) {
        novelList->onNovelUpdate.Remove(updateHandle_);
    }
    updateHandle_ = 0;
}

// Lets go of the picture but keeps the record, callback and subscription, which are Hide's to
// clear.
void LastNovel::OnDisable() { texture_.Unload(); }

LastNovel& BuildLastNovel(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                          folio::UI::UrlPictureFactory pictures) {
    constexpr float INSET = 12;
    // The header pictures are 960 x 400.
    constexpr float PICTURE_HEIGHT = 270;
    constexpr float BUTTON_WIDTH = Theme::BUTTON_MIN_WIDTH;
    constexpr float BUTTON_HEIGHT = 76;
    // 12 + 270 + 8 = 290: the texts start 8 below the picture.
    constexpr float TEXT_TOP = INSET + PICTURE_HEIGHT + 8;

    Engine::SceneObject& root = Anchor(parent, "LastNovel", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, BANNER_HEIGHT});
    // As wide as the menu's layout makes it.
    auto& element = root.AddComponent<Engine::LayoutElement>();
    element.preferredWidth = 0;
    // Repeats the object's own height for the menu's layout, which goes by this component.
    element.preferredHeight = BANNER_HEIGHT;
    SlicedPanel(root, skin, SkinSprites::CARD, Theme::CARD);
    Engine::SceneObject& frame =
        Anchor(root, "Picture", {0, 1}, {1, 1}, {0.5f, 1}, {0, -INSET}, {-2 * INSET, PICTURE_HEIGHT});
    Engine::Image& picture = Paint(frame, Theme::PLATE);

    // The negative width ends the title one spacing short of the button: the button takes its
    // width, a spacing and the inset from the right edge, and the title gives up one spacing more.
    Engine::SceneObject& titleObject = Anchor(root, "Title", {0, 1}, {1, 1}, {0, 1}, {Theme::PADDING - INSET, -TEXT_TOP},
                                              {-(Theme::PADDING - INSET) - BUTTON_WIDTH - 2 * Theme::SPACING - INSET, 48});
    Engine::Label& title = Write(titleObject, "", Theme::FONT_BODY, Engine::TextAnchor::MiddleLeft);
    title.SetWrapping(false);
    title.SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_BODY);
    // Starts under the 48-high title, at 338, and runs to one inset above the bottom, with the
    // title's width.
    Engine::SceneObject& textObject =
        Anchor(root, "Text", {0, 1}, {1, 1}, {0, 1}, {Theme::PADDING - INSET, -(TEXT_TOP + 48)},
               {-(Theme::PADDING - INSET) - BUTTON_WIDTH - 2 * Theme::SPACING - INSET,
                BANNER_HEIGHT - TEXT_TOP - 48 - INSET});
    Engine::Label& text = Write(textObject, "", Theme::FONT_SMALL, Engine::TextAnchor::UpperLeft, Theme::TEXT_MUTED);
    text.SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);

    // Pivoted on its middle and placed halfway up the strip below the picture, so it stays centred
    // there if the banner's height changes.
    Engine::SceneObject& buttonObject =
        Anchor(root, "Continue", {1, 0}, {1, 0}, {1, 0.5f},
               {-INSET - Theme::SPACING, (BANNER_HEIGHT - TEXT_TOP) / 2}, {BUTTON_WIDTH, BUTTON_HEIGHT});
    // The label is empty because ShowTexts writes "Continue" or "Start" by whether the novel has
    // been started.
    folio::UI::Build::ButtonParts button = folio::UI::Build::Button(buttonObject, skin, "");

    auto& banner = root.AddComponent<LastNovel>();
    banner.pictures = std::move(pictures);
    banner.image = &picture;
    banner.title = &title;
    banner.text = &text;
    banner.btn = button.button;
    banner.continueText = button.label;
    banner.btn->onClick.Add([&banner] { banner.OnClick(); });
    root.SetActive(false);
    return banner;
}

}  // namespace folio::Menu::UI
