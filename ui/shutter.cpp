/*
 * Covers the screen while something loads, then uncovers it. Close activates the object and sets
 * the animator's "Open" parameter to false; Open sets it to true, and OnAnimationEnd finishes
 * either move by reporting the closed state or deactivating the object. The flags closing_ and
 * opening_ record the latest request, so the end of an animation that has been overtaken is
 * ignored. Pictures from the network pass through LoadBackground and DropBackground, which use a
 * generation number to tell a late result from the current one.
 */
#include "ui/shutter.h"

#include <cmath>

#include "core/format.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "ui/animation_modifiers.h"
#include "ui/build.h"
#include "ui/modifier_clip.h"
#include "ui/spinner.h"

namespace folio::UI {

std::shared_ptr<Engine::AnimatorController> Shutter::MakeController() {
    using Animation::ModifierClip;
    using Animation::Modifiers::DisplayState;
    auto controller = std::make_shared<Engine::AnimatorController>();
    // Starts as true so that Idle stays put until Close sets it to false. Afterwards Close and
    // Open lead to each other on the same parameter, so a request can be reversed without going
    // back to Idle.
    controller->AddParameter("Open", Engine::AnimatorParameterType::Bool, 1);
    const auto closing = Engine::AnimatorCondition{"Open", Engine::AnimatorConditionMode::IfNot, 0};
    const auto opening = Engine::AnimatorCondition{"Open", Engine::AnimatorConditionMode::If, 0};
    // Entered whenever the shutter is activated; it waits for "Open" to go false.
    controller->AddState("Idle", 1, true).transitions.push_back({"Close", {closing}, 0, std::nullopt});
    auto& close = controller->AddState("Close", CLOSE_TIME, false);
    close.clip = std::make_shared<ModifierClip>(Animation::ModifierList{std::make_shared<DisplayState>(true)});
    close.behaviours.push_back(std::make_shared<EndAnimHandler>());
    close.transitions.push_back({"Open", {opening}, 0, std::nullopt});
    auto& open = controller->AddState("Open", OPEN_TIME, false);
    open.clip = std::make_shared<ModifierClip>(Animation::ModifierList{std::make_shared<DisplayState>(false)});
    open.behaviours.push_back(std::make_shared<EndAnimHandler>());
    open.transitions.push_back({"Close", {closing}, 0, std::nullopt});
    return controller;
}

// The other overloads end up here after setting their pictures. The object is activated before the
// parameter is set, so the animator is entered in Idle and leaves it on "Open" being false.
// Progress from an earlier use is reset to 0.
void Shutter::Close(std::string_view tooltip, bool showSpinner) {
    if (tooltipText != nullptr) {
        tooltipText->SetText(tooltip);
    }
    if (loadingSpinner != nullptr) {
        loadingSpinner->SetActive(showSpinner);
    }
    closing_ = true;
    opening_ = false;
    sceneObject().SetActive(true);
    SetProgress(0);
    if (animator != nullptr) {
        animator->SetBool("Open", false);
    }
}

void Shutter::Close(std::string_view tooltip, const std::string& bgUrl) {
    // An empty address leaves the current background as it is, unlike UpdateInfo and SetImage,
    // which drop it.
    if (!bgUrl.empty()) {
        LoadBackground(bgUrl);
    }
    Close(tooltip, false);
}

void Shutter::Close(std::string_view tooltip, std::shared_ptr<const Engine::Sprite> bgVert) {
    if (backVertImg != nullptr) {
        backVertImg->sprite = std::move(bgVert);
        // A null sprite hides the image, so this overload can also take the upright picture away.
        backVertImg->SetEnabled(backVertImg->sprite != nullptr);
    }
    Close(tooltip, false);
}

void Shutter::Close(std::string_view tooltip, const std::string& bgUrl, std::shared_ptr<const Engine::Sprite> bgVert) {
    if (!bgUrl.empty()) {
        LoadBackground(bgUrl);
    }
    Close(tooltip, std::move(bgVert));
}

void Shutter::UpdateInfo(std::string_view tooltip, const std::string& bgUrl,
                         std::shared_ptr<const Engine::Sprite> bgVert) {
    if (backVertImg != nullptr) {
        backVertImg->sprite = std::move(bgVert);
        backVertImg->SetEnabled(backVertImg->sprite != nullptr);
    }
    // Dropped here as well as in LoadBackground, so that an empty address clears the old picture.
    DropBackground();
    if (!bgUrl.empty()) {
        LoadBackground(bgUrl);
    }
    if (tooltipText != nullptr) {
        tooltipText->SetText(tooltip);
    }
}

void Shutter::SetImage(const std::string& bgUrl) {
    // A picture loaded while hidden would stay held until the shutter had been shown and hidden
    // again, since OnDisable is what releases it.
    if (!sceneObject().activeInHierarchy()) {
        return;
    }
    DropBackground();
    if (!bgUrl.empty()) {
        LoadBackground(bgUrl);
    }
}

void Shutter::SetProgress(float value) {
    // NaN is caught first because comparing it with the limits cannot bring it into range.
    // Otherwise -0.2 becomes 0 and 1.7 becomes 1, and the bar and the text share the result.
    value = std::isnan(value) ? 0.0f : Engine::Clamp01(value);
    if (progressBar != nullptr) {
        progressBar->SetFillAmount(value);
    }
    if (progressText != nullptr) {
        progressText->SetText(FormatValue(static_cast<double>(value), "P2"));
    }
}

void Shutter::Open() {
    closing_ = false;
    opening_ = true;
    isClosed_ = false;
    if (animator == nullptr) {
        return;
    }
    animator->SetBool("Open", true);
    // Asked to open before the closing even began: nothing is on screen to fade out.
    const Engine::AnimatorStateInfo playing = animator->GetCurrentAnimatorStateInfo();
    // Idle has no transition for "Open" being true, so the Open state would never run and its end
    // would never deactivate the object. It is done here instead, and closing_ is already false,
    // so onClosed is not raised.
    if (!playing.IsName("Close") && !playing.IsName("Open") && sceneObject().activeSelf()) {
        opening_ = false;
        sceneObject().SetActive(false);
    }
}

void Shutter::OnAnimationEnd(const Engine::AnimatorStateInfo& stateInfo) {
    if (stateInfo.IsName("Close")) {
        if (!closing_) {
            return;  // opened again before the closing ended
        }
        // Both flags are settled before the callbacks run, so a callback may call Open at once
        // without its changes being overwritten here.
        closing_ = false;
        isClosed_ = true;
        onClosed.InvokeOnce();
    } else if (stateInfo.IsName("Open")) {
        if (!opening_) {
            return;  // closed again before the opening ended
        }
        opening_ = false;
        // Deactivating also leads to OnDisable, which lets go of the pictures.
        sceneObject().SetActive(false);
    }
}

void Shutter::OnDisable() {
    DropBackground();
    if (backVertImg != nullptr) {
        backVertImg->sprite = nullptr;
        backVertImg->SetEnabled(false);
    }
}

void Shutter::LoadBackground(const std::string& url) {
    DropBackground();
    if (!pictures) {
        return;
    }
    bgTexture_ = pictures(url);
    if (!bgTexture_) {
        return;
    }
    // Read after DropBackground has raised the counter, so it belongs to this load alone. If A
    // loads under 1 and B replaces it under 2, A's late result finds 2 and is thrown away.
    const uint64_t generation = backgroundGeneration_;
    std::weak_ptr<const void> alive = LivenessToken();
    bgTexture_->Load([this, alive, generation](std::shared_ptr<const Engine::Sprite> sprite) {
        // The liveness check must stay first: once the shutter is gone, reading its members
        // through `this` would be invalid.
        if (alive.expired() || generation != backgroundGeneration_ || backImg == nullptr) {
            return;  // replaced, dropped or gone meanwhile
        }
        backImg->sprite = std::move(sprite);
        backImg->SetEnabled(backImg->sprite != nullptr);
    });
}

void Shutter::DropBackground() {
    // Raised even when nothing is loaded, which makes every earlier load callback out of date.
    ++backgroundGeneration_;
    if (backImg != nullptr) {
        backImg->sprite = nullptr;
        backImg->SetEnabled(false);
    }
    if (bgTexture_) {
        // Moved out first, so bgTexture_ is already empty while Unload runs; the picture is
        // destroyed at the end of this block.
        std::unique_ptr<IUrlPicture> old = std::move(bgTexture_);
        old->Unload();
    }
}

// Builds the whole tree under `parent` and returns the component, which belongs to the new object.
// The shutter is left inactive until the first Close.
Shutter& BuildShutter(Engine::SceneObject& parent, const Skin& skin, UrlPictureFactory pictures) {
    using namespace Build;
    constexpr float SIDE = 80;
    Engine::SceneObject& root = Stretch(parent, "Shutter");
    auto& group = root.AddComponent<Engine::CanvasGroup>();
    // Transparent from the start, so nothing flashes up between activation and the fade of the
    // Close state.
    group.SetAlpha(0);
    auto& shutter = root.AddComponent<Shutter>();
    shutter.pictures = std::move(pictures);
    shutter.animator = &root.AddComponent<Engine::Animator>();
    shutter.animator->SetController(Shutter::MakeController());

    // The skin's backdrop under the picture from the network and the upright one.
    Engine::Image& backdrop = Paint(Stretch(root, "Backdrop"), Theme::SCREEN);
    SetSkinSprite(backdrop, skin, SkinSprites::SHUTTER_BACKGROUND, Theme::SCREEN);
    backdrop.preserveAspect = true;
    backdrop.envelopeAspect = true;
    backdrop.raycastTarget = true;  // the shutter takes every press while it is up
    shutter.backImg = &Paint(Stretch(root, "Background"), Theme::TINT);
    shutter.backImg->preserveAspect = true;
    shutter.backImg->envelopeAspect = true;
    // Both picture layers stay disabled until they have a sprite, leaving the backdrop visible.
    shutter.backImg->SetEnabled(false);
    shutter.backVertImg = &Paint(Stretch(root, "BackgroundVertical"), Theme::TINT);
    shutter.backVertImg->preserveAspect = true;
    shutter.backVertImg->SetEnabled(false);

    Engine::SceneObject& spinner = Centre(root, "Spinner", 0.5f, 0.5f, {Theme::SPINNER_SIZE, Theme::SPINNER_SIZE});
    Picture(spinner, skin, SkinSprites::SPINNER, Theme::SPINNER);
    spinner.AddComponent<Spinner>();
    shutter.loadingSpinner = &spinner;

    // From the bottom: the percentage, the bar, the hint above them.
    shutter.progressText = &Write(Anchor(root, "Progress", {0, 0}, {1, 0}, {0.5f, 0}, {0, 96}, {-2 * SIDE, 44}),
                                  "", Theme::FONT_SMALL, Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_DARK);
    // Anchored across the full width, a width of -2 * SIDE leaves 80 free on each side: 920 in a
    // parent 1080 wide. The percentage takes 96 to 140 from the bottom, the bar starts at 150 and
    // the hint at 200.
    Engine::SceneObject& bar = Anchor(root, "Bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {-2 * SIDE, Theme::PROGRESS_HEIGHT});
    SlicedPanel(bar, skin, SkinSprites::PROGRESS_BACK, Theme::PROGRESS_BACK);
    Engine::Image& fill = SlicedPanel(Stretch(bar, "Fill", {3, 3, 3, 3}), skin, SkinSprites::PROGRESS_FILL, Theme::PROGRESS_FILL);
    // Set after SlicedPanel so that the image ends up as Filled, the type whose visible part
    // follows the amount given by SetProgress.
    fill.type = Engine::ImageType::Filled;
    fill.fillMethod = Engine::FillMethod::Horizontal;
    shutter.progressBar = &fill;
    shutter.tooltipText = &Write(Anchor(root, "Tooltip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 200}, {-2 * SIDE, 120}), "",
                                 Theme::FONT_BODY, Engine::TextAnchor::LowerCenter, Theme::TEXT_ON_DARK);
    shutter.SetProgress(0);
    root.SetActive(false);
    return shutter;
}

}  // namespace folio::UI
