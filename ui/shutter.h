#pragma once
// The loading shutter: a full-screen cover with a background picture, a hint, a progress bar
// with its percentage and an optional spinner. Closing plays the animator's "Close" state,
// opening its "Open" state (bool parameter "Open"); their ends arrive through
// OnAnimationEnd. Stale ends are ignored: a "Close" end after Open() marks nothing closed, an
// "Open" end after a new Close() leaves the shutter up.

#include <memory>
#include <string>
#include <string_view>

#include "core/event.h"
#include "engine/animator.h"
#include "engine/component.h"
#include "ui/end_anim_handler.h"
#include "ui/url_picture.h"

namespace folio::Engine {
class Image;
class Label;
class SceneObject;
struct Sprite;
}  // namespace folio::Engine

namespace folio::UI {

class Skin;

class Shutter : public Engine::Component, public IAnimationEndReceiver {
public:
    Shutter() : Component(Engine::Tick::None) {}

    Engine::Animator* animator = nullptr;
    Engine::Label* progressText = nullptr;
    Engine::Image* progressBar = nullptr;
    Engine::Label* tooltipText = nullptr;
    Engine::Image* backImg = nullptr;
    Engine::Image* backVertImg = nullptr;
    Engine::SceneObject* loadingSpinner = nullptr;
    // Makes the background pictures for URLs (none: URL backgrounds are not shown).
    UrlPictureFactory pictures;

    bool isClosed() const { return isClosed_; }
    // One-shot: fired once when a closing ends; listeners added later wait for the next one.
    folio::Event<> onClosed;
    const IUrlPicture* bgTexture() const { return bgTexture_.get(); }

    void Close(std::string_view tooltip, bool showSpinner);
    void Close(std::string_view tooltip, const std::string& bgUrl);
    void Close(std::string_view tooltip, const char* bgUrl) { Close(tooltip, std::string(bgUrl)); }
    void Close(std::string_view tooltip, std::shared_ptr<const Engine::Sprite> bgVert);
    void Close(std::string_view tooltip, const std::string& bgUrl, std::shared_ptr<const Engine::Sprite> bgVert);
    void UpdateInfo(std::string_view tooltip, const std::string& bgUrl, std::shared_ptr<const Engine::Sprite> bgVert);
    // Only while the shutter is up.
    void SetImage(const std::string& bgUrl);
    // Clamped to 0..1 (NaN is 0); the text shows it as "42.00 %".
    void SetProgress(float value);
    void Open();
    void OnAnimationEnd(const Engine::AnimatorStateInfo& stateInfo) override;

    static constexpr float CLOSE_TIME = 0.35f;
    static constexpr float OPEN_TIME = 0.35f;
    // The animator states and parameter a shutter's controller must have.
    static std::shared_ptr<Engine::AnimatorController> MakeController();

protected:
    void OnDisable() override;

private:
    void LoadBackground(const std::string& url);
    void DropBackground();

    bool isClosed_ = false;
    // Which end is awaited: the last call was a Close (closing) or an Open (opening).
    bool closing_ = false;
    bool opening_ = false;
    std::unique_ptr<IUrlPicture> bgTexture_;
    // Changes with every background asked for, so a late arrival knows it was replaced.
    uint64_t backgroundGeneration_ = 0;
};

// Builds the shutter over the whole of `parent`, inactive (open).
Shutter& BuildShutter(Engine::SceneObject& parent, const Skin& skin, UrlPictureFactory pictures);

}  // namespace folio::UI
