/*
 * Builds the background as a tree of engine objects and connects the components that drive it.
 * BuildBackground creates the objects, takes the picture slots and effect holders from two
 * helpers, and hands the animator to AddAnimations, which defines the states and gives NovelBackUI
 * a table from animation names to state sequences. The animator sits on the holder while its clips
 * act on other objects, so each modifier is wrapped to redirect it. The components and the
 * returned parts refer to each other by plain pointers, so they hold only as long as the layer's
 * objects do.
 */
#include "reader_ui/background_scene.h"

#include <memory>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/scene_object.h"
#include "reader_ui/novel_back_effect.h"
#include "reader_ui/novel_back_shifter.h"
#include "reader_ui/novel_back_ui.h"
#include "reader_ui/sound_transition.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"
#include "ui/build.h"
#include "ui/end_anim_handler.h"
#include "ui/modifier_clip.h"

namespace folio::Reader::UI {

namespace {

namespace M = Animation::Modifiers;
using Engine::Vec2;

// The shake: its swing in units, how many times it goes back and forth, how fast it dies away.
constexpr Vec2 SHAKE_SWING{18, 6};
constexpr float SHAKE_SWINGS = 5;
constexpr float SHAKE_DAMPING = 4;

// Plays a modifier on another object than the animator's.
class OnObject final : public Animation::IAnimationModifier {
public:
    // The target is kept as a pointer and not owned, so it must outlive every clip that holds this
    // modifier.
    OnObject(Engine::SceneObject& target, std::shared_ptr<Animation::IAnimationModifier> inner)
        : target_(&target), inner_(std::move(inner)) {}
    // The object passed in is the animator's own and is ignored; the inner modifier is bound to
    // the target instead, with the time unchanged.
    void Init(Engine::SceneObject&, float time) override { inner_->Init(*target_, time); }
    void Evaluate(float t) override { inner_->Evaluate(t); }

private:
    Engine::SceneObject* target_;
    std::shared_ptr<Animation::IAnimationModifier> inner_;
};

std::shared_ptr<Animation::IAnimationModifier> On(Engine::SceneObject& target,
                                                  std::shared_ptr<Animation::IAnimationModifier> inner) {
    return std::make_shared<OnObject>(target, std::move(inner));
}

// A control group held at `alpha`, or fading from it by `change`.
std::shared_ptr<Animation::IAnimationModifier> Alpha(Engine::SceneObject& target, float alpha, float change) {
    // The first argument is true only for a rise: (0, 1) passes true, while a hold such as (1, 0)
    // and a fall such as (1, -1) pass false.
    return On(target, std::make_shared<M::DisplayState>(change > 0, alpha, change));
}

Engine::Image& PictureSlot(Engine::SceneObject& parent, std::string name) {
    Engine::SceneObject& slot = ::folio::UI::Build::Stretch(parent, std::move(name));
    // The fades work through this group's alpha, so each slot needs one of its own.
    slot.AddComponent<Engine::CanvasGroup>();
    auto& image = slot.AddComponent<Engine::Image>();
    image.raycastTarget = false;
    // Pictures cover the holder: its height and the picture's aspect, never narrower.
    image.preserveAspect = true;
    image.envelopeAspect = true;
    // The image starts switched off, so a slot without a picture draws nothing.
    image.SetEnabled(false);
    return image;
}

Engine::SceneObject& EffectHolder(Engine::SceneObject& parent, std::string name) {
    Engine::SceneObject& holder = parent.CreateChild(std::move(name));
    // Both x anchors at 0.5 and y from 0 to 1, with no extra size, give a rect of zero width in
    // the middle of the parent and as tall as it; effects are placed around that centre line.
    holder.rectTransform().SetAnchors({0.5f, 0}, {0.5f, 1});
    holder.rectTransform().SetSizeDelta({0, 0});
    return holder;
}

void AddAnimations(NovelBackUI& backUI, Engine::Animator& animator, Engine::SceneObject& pictures,
                   Engine::SceneObject& picture, Engine::SceneObject& veil, Engine::SceneObject& holder) {
    auto controller = std::make_shared<Engine::AnimatorController>();
    // The animator rests here between animations; every animation leaves things in place.
    controller->AddState("idle", 1, false);
    // One end handler is shared by all the animations below; "idle" gets none, so resting there
    // reports no end.
    auto ends = std::make_shared<::folio::UI::EndAnimHandler>();
    auto state = [&](const char* name, float length, Animation::ModifierList clip) {
        Engine::AnimatorState& s = controller->AddState(name, length, false);
        s.clip = std::make_shared<Animation::ModifierClip>(std::move(clip));
        s.behaviours.push_back(ends);
    };
    // Each fade also sets the object it does not fade, so the result does not depend on what
    // played before: here a veil left dark is cleared while the picture rises from 0 to 1.
    state("fade_in", FADE_IN_TIME, {Alpha(picture, 0, 1), Alpha(veil, 0, 0)});
    // The new picture is held at 0 while the veil covers the old one; the next state holds it at 1
    // under the full veil, so the swap is not seen.
    state("fade_out_dark", FADE_OUT_STEP_TIME, {Alpha(veil, 0, 1), Alpha(picture, 0, 0)});
    state("fade_out_lift", FADE_OUT_STEP_TIME, {Alpha(veil, 1, -1), Alpha(picture, 1, 0)});
    // The scaling acts on the parent of both slots, so the previous and current pictures move
    // together and the effects stay as they are.
    state("slow_pan", SLOW_PAN_TIME,
          {On(pictures, std::make_shared<M::FadingAnimation>(std::make_shared<M::Scaling>(
                            SLOW_PAN_SCALE, SLOW_PAN_SCALE, 1, 1, 1, 1)))});
    // The shake swings the whole holder, so pictures, effects and veil move as one.
    state("shake", SHAKE_TIME, {On(holder, std::make_shared<M::Shake>(SHAKE_SWING, SHAKE_SWINGS, SHAKE_DAMPING))});
    animator.SetController(std::move(controller));
    backUI.animator = &animator;
    // Keys are the names a caller plays, values the states run in turn: "fade_out" is two states
    // of 0.6 s, 1.2 s in all. The state names must match those added above.
    backUI.animations = {
        {"fade_in", {{"fade_in"}}},
        {"fade_out", {{"fade_out_dark"}, {"fade_out_lift"}}},
        {"slow_pan", {{"slow_pan"}}},
        {"shake", {{"shake"}}},
    };
}

}  // namespace

BackgroundParts BuildBackground(Engine::SceneObject& layer, const BackgroundServices& services) {
    BackgroundParts parts;
    Engine::SceneObject& holder = layer.CreateChild("BackgroundHolder");
    parts.holder = &holder;
    // The right position: the holder's right edge on the screen's right edge.
    const float extra = BACKGROUND_HOLDER_WIDTH - 1;
    // With a width of 1.2, extra is 0.2 and the x anchors run from -0.2 to 1, which leaves the
    // spare 0.2 beyond the left edge.
    holder.rectTransform().SetAnchors({-extra, 0}, {1, 1});
    holder.rectTransform().SetSizeDelta({0, 0});
    ::folio::UI::Build::Paint(holder, ::folio::UI::Theme::VEIL);

    // Siblings are created from back to front: pictures, then effects, then the veil, which has to
    // cover them all when it darkens.
    Engine::SceneObject& pictures = ::folio::UI::Build::Stretch(holder, "Pictures");
    Engine::Image& prevPicture = PictureSlot(pictures, "PrevPicture");
    Engine::Image& picture = PictureSlot(pictures, "Picture");
    Engine::SceneObject& prevEffect = EffectHolder(holder, "PrevEffect");
    Engine::SceneObject& effect = EffectHolder(holder, "Effect");
    Engine::SceneObject& veil = ::folio::UI::Build::Stretch(holder, "Veil");
    ::folio::UI::Build::Paint(veil, ::folio::UI::Theme::VEIL);
    // The veil starts clear; at full alpha it would hide the scene until the first fade.
    veil.AddComponent<Engine::CanvasGroup>().SetAlpha(0);
    parts.veil = &veil;

    auto& backUI = holder.AddComponent<NovelBackUI>();
    backUI.resources = services.resources;
    backUI.bgImage = &picture;
    backUI.prevBgImage = &prevPicture;
    AddAnimations(backUI, holder.AddComponent<Engine::Animator>(), pictures, picture.sceneObject(), veil, holder);
    parts.backUI = &backUI;

    auto& backEffect = holder.AddComponent<NovelBackEffect>();
    backEffect.resources = services.resources;
    backEffect.bgRoot = &effect;
    backEffect.prevBgRoot = &prevEffect;
    parts.backEffect = &backEffect;

    auto& shifter = holder.AddComponent<NovelBackShifter>();
    shifter.shiftObj = &holder.AddComponent<Animation::AnimatedObject>();
    // Arguments are the starting min and max anchors, then the final ones. This one takes x from
    // -0.2..1 to 0..1.2, and the next one goes back, so each starts where the other ends.
    shifter.shiftLeftOffset = std::make_shared<M::RTAnchorOffset>(-extra, 0, 1, 1, 0, 0, 1 + extra, 1);
    shifter.shiftRightOffset = std::make_shared<M::RTAnchorOffset>(0, 0, 1 + extra, 1, -extra, 0, 1, 1);
    parts.shifter = &shifter;

    Engine::SceneObject& music = layer.CreateChild("Music");
    auto& sound = music.AddComponent<SoundTransition>();
    sound.resources = services.resources;
    // Both sources start at volume 0 and are heard only once their volume is raised.
    for (int i = 0; i < 2; ++i) {
        auto& source = music.AddComponent<Engine::AudioSource>();
        source.loop = true;
        source.mixer = services.mixer;
        source.outputGroup = MUSIC_GROUP;
        source.backend = services.audio;
        source.SetVolume(0);
        sound.sources.push_back(&source);
    }
    parts.sound = &sound;
    return parts;
}

}  // namespace folio::Reader::UI
