/*
 * Builds the selector: a card with tabs, a framed picture area that zooms, arrows, a caption and a
 * paid select button, plus a confirmation dialog under a separate parent. BuildSelectorWindow
 * makes the tree and stores the parts in the window component, then calls Connect once they are
 * all set. The zoom is run by an animator: ZoomController makes one state per look, each with a
 * ZoomTo clip, and an integer parameter picks the state. Variants are not made here; the window
 * gets a template whose copies DressVariant fits out.
 */
#include "app/gameplay_scene/selector_builder.h"

#include <memory>

#include "engine/animator.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/object_template.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "engine/toggle.h"
#include "reader_ui/selector_tabs.h"
#include "reader_ui/selector_variant.h"
#include "reader_ui/selector_window.h"
#include "ui/animated_object.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/paid_button.h"
#include "ui/skin.h"
#include "ui/theme.h"
#include "user/local.h"

namespace folio::App {
namespace {

using namespace UI::Build;
using namespace SelectorLayout;
namespace Theme = UI::Theme;
namespace Sprites = UI::SkinSprites;
using Engine::TextAnchor;
using Reader::UI::SelectorShowType::BODY;
using Reader::UI::SelectorShowType::FIGURE;
using Reader::UI::SelectorShowType::HEAD;

// Eases the frame's zoom from wherever it is to one look: a scale about a pivot.
class ZoomTo final : public Engine::IStateClip {
public:
    // Takes the target look only; the starting look is read in Init. A clip remembers the object
    // and start values of its latest Init, so one instance can serve only one object at a time.
    ZoomTo(float scale, float pivotY) : scale_(scale), pivotY_(pivotY) {}
    void Init(Engine::SceneObject& obj, float) override {
        // Starting from the current values lets a zoom that is cut short turn towards the new look
        // without a jump. Only the x scale is read, as Evaluate keeps x and y equal.
        rect_ = &obj.rectTransform();
        fromScale_ = rect_->localScale().x;
        fromPivotY_ = rect_->pivot().y;
    }
    void Evaluate(float t) override {
        // Before Init there is no object to move, so the call does nothing.
        if (rect_ == nullptr) {
            return;
        }
        // Smoothstep: slow at both ends, exact at 0 and 1. Going from scale 1 to 2, t = 0.25 gives
        // 0.15625 and so a scale of about 1.16, and t = 0.5 gives 1.5. The value is not clamped,
        // so t must stay within 0 to 1.
        const float eased = t * t * (3 - 2 * t);
        const float scale = fromScale_ + (scale_ - fromScale_) * eased;
        rect_->SetLocalScale({scale, scale, 1});
        rect_->SetPivot({0.5f, fromPivotY_ + (pivotY_ - fromPivotY_) * eased});
    }

private:
    float scale_;
    float pivotY_;
    // Not owned; set by Init.
    Engine::RectTransform* rect_ = nullptr;
    float fromScale_ = 1;
    float fromPivotY_ = 0.5f;
};

// Makes a new controller on each call, since its ZoomTo clips hold the state of the object they
// move. The parameter starts at FIGURE, which is also the first state added: scale 1 about the
// centre.
std::shared_ptr<const Engine::AnimatorController> ZoomController() {
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->AddParameter(std::string(Reader::UI::SelectorWindow::SHOW_TYPE),
                             Engine::AnimatorParameterType::Int, FIGURE);
    struct Look {
        const char* name;
        int32_t key;
        float scale;
        float pivotY;
    };
    // Each row gives one state and the parameter value that leads to it. A new look needs a row
    // here, as a value without one matches no transition and leaves the zoom where it is.
    for (const Look& look : {Look{"Figure", FIGURE, 1, 0.5f}, Look{"Head", HEAD, HEAD_ZOOM, HEAD_PIVOT_Y},
                             Look{"Body", BODY, BODY_ZOOM, BODY_PIVOT_Y}}) {
        controller->AddState(look.name, ZOOM_TIME, false).clip = std::make_shared<ZoomTo>(look.scale, look.pivotY);
        Engine::AnimatorTransition to;
        to.to = look.name;
        to.conditions.push_back({std::string(Reader::UI::SelectorWindow::SHOW_TYPE),
                                 Engine::AnimatorConditionMode::Equals, look.key});
        // Transitions from any state let one look change straight to another, without a path for
        // each pair.
        controller->AddAnyStateTransition(std::move(to));
    }
    return controller;
}

// Fits out a bare copy of the variant template: it fills its parent and gets a group, an animated
// object and the variant component. It takes no skin or other context, so it can be used as a
// plain function.
void DressVariant(Engine::SceneObject& copy) {
    copy.rectTransform().SetAnchors({0, 0}, {1, 1});
    copy.rectTransform().SetSizeDelta({0, 0});
    copy.AddComponent<Engine::CanvasGroup>();
    auto& animated = copy.AddComponent<Animation::AnimatedObject>();
    auto& variant = copy.AddComponent<Reader::UI::SelectorVariant>();
    variant.rootAO = &animated;
    // The bottom inset is 0, so the picture area reaches down to the variant's lower edge while
    // the other sides keep a gap.
    variant.imageAnchor = &Stretch(copy, "Image", {Theme::SPACING, Theme::SPACING, Theme::SPACING, 0});
}

// The caption is used twice: as it is for the object's name and translated for the label, so the
// name does not depend on the language.
Engine::Toggle& Tab(Engine::SceneObject& strip, const UI::Skin& skin, float x, std::string_view caption) {
    Engine::SceneObject& object = Place(strip, std::string(caption), x, 0, TAB_WIDTH, TAB_HEIGHT);
    // A tab is a flat button: greyed while another tab is open, coloured while it is.
    SlicedPanel(object, skin, Sprites::BUTTON_DISABLED, Theme::BUTTON_SECONDARY).raycastTarget = true;
    auto& toggle = object.AddComponent<Engine::Toggle>();
    toggle.graphic = &SlicedPanel(Stretch(object, "On"), skin, Sprites::BUTTON, Theme::BUTTON);
    Engine::Label& label = Write(Stretch(object, "Text", {8, 8, 4, 4}), Lang::Local::Tr(caption),
                                 Theme::FONT_BUTTON, TextAnchor::MiddleCenter, Theme::TEXT_ON_BUTTON);
    label.SetWrapping(false);
    label.SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_BUTTON);
    return toggle;
}

}  // namespace

// Neither `resources` nor the parents are owned here; the window keeps the raw `resources`
// pointer, which must stay valid for as long as the window uses it.
Reader::UI::SelectorWindow& BuildSelectorWindow(Engine::SceneObject& parent, Engine::SceneObject& dialogParent,
                                                const UI::Skin& skin,
                                                Reader::UI::IResourceInstantiateProvider* resources) {
    WindowParts parts = Window(parent, "SelectorWindow", skin, {CARD_WIDTH, CARD_HEIGHT});
    Engine::SceneObject& panel = *parts.panel;
    auto& window = parts.root->AddComponent<Reader::UI::SelectorWindow>();
    window.windowAO = parts.animated;
    window.interactableGroup = parts.group;
    window.resources = resources;

    const float pad = Theme::PADDING;
    const float inner = CARD_WIDTH - 2 * pad;
    const auto tabCount = static_cast<float>(Reader::UI::SELECTOR_TABS.size());
    // One gap fewer than there are tabs: three tabs take three widths and two gaps. The strip is
    // then centred on the card.
    const float stripWidth = tabCount * TAB_WIDTH + (tabCount - 1) * Theme::SPACING;
    Engine::SceneObject& strip = Place(panel, "Tabs", (CARD_WIDTH - stripWidth) / 2, pad, stripWidth, TAB_HEIGHT);
    // The group lets the strip be shown or hidden as a whole. The title below takes the same band
    // of the card, so showing both would lay one over the other.
    window.tabsAnchor = &strip.AddComponent<Engine::CanvasGroup>();
    float x = 0;
    for (const auto& info : Reader::UI::SELECTOR_TABS) {
        Reader::UI::SelectorWindow::TypeIcon tab;
        tab.type = std::string(info.type);
        tab.animKey = info.animKey;
        tab.toggle = &Tab(strip, skin, x, info.caption);
        window.tabs.push_back(std::move(tab));
        x += TAB_WIDTH + Theme::SPACING;
    }

    window.title = &Write(Place(panel, "Title", pad, pad, inner, TAB_HEIGHT), "", Theme::FONT_TITLE,
                          TextAnchor::MiddleCenter, Theme::TEXT);
    window.title->SetWrapping(false);
    window.title->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_TITLE);

    // The frame shows the picture area only inside itself, however far it zooms.
    const float frameTop = pad + TAB_HEIGHT + Theme::SPACING;
    Engine::SceneObject& frame = Place(panel, "Frame", pad, frameTop, inner, FRAME_HEIGHT);
    SlicedPanel(frame, skin, Sprites::CARD, Theme::CARD);
    // Inside the card's drawn edge (its picture has a margin for the shadow).
    Engine::SceneObject& visible = Stretch(frame, "Window", {FRAME_INSET, FRAME_INSET, FRAME_INSET, FRAME_INSET});
    // Used to clip its content: with both directions off, a drag cannot move the picture.
    auto& clip = visible.AddComponent<Engine::ScrollRect>();
    clip.vertical = false;
    clip.horizontal = false;
    Engine::SceneObject& zoom = Stretch(visible, "Zoom");
    // The animator is on the object that holds the variants, so the zoom scales them all. The
    // arrows and caption are children of the frame and keep their size.
    window.anchorAnimator = &zoom.AddComponent<Engine::Animator>();
    window.anchorAnimator->SetController(ZoomController());
    window.variantsAnchor = &Stretch(zoom, "Variants");
    clip.content = &zoom.rectTransform();
    // Static because the window keeps only a pointer to it; the one template lasts until the
    // program ends and serves every selector built.
    static const Engine::ObjectTemplate variantTemplate("Variant", DressVariant);
    window.variantTemplate = &variantTemplate;

    // Anchor and pivot share the same x, 0 or 1, so each arrow sits inside its own edge of the
    // frame; only the sign of the gap differs.
    for (const bool left : {true, false}) {
        Engine::SceneObject& arrow = Anchor(frame, left ? "Left" : "Right", {left ? 0.0f : 1.0f, 0.5f},
                                            {left ? 0.0f : 1.0f, 0.5f}, {left ? 0.0f : 1.0f, 0.5f},
                                            {left ? Theme::SPACING : -Theme::SPACING, 0}, {ARROW_SIZE, ARROW_SIZE});
        ButtonParts button = Button(arrow, skin, left ? "<" : ">");
        // The captions are "<" and ">", which rich text could take for the start or end of a tag.
        button.label->SetRichText(false);
        (left ? window.leftBtn : window.rightBtn) = button.button;
    }

    Engine::SceneObject& plate = Anchor(frame, "Caption", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, Theme::SPACING},
                                        {CAPTION_WIDTH, CAPTION_HEIGHT});
    SlicedPanel(plate, skin, Sprites::PLATE, Theme::PLATE);
    window.caption = &Write(Stretch(plate, "Text", {Theme::SPACING, Theme::SPACING, 4, 4}), "", Theme::FONT_BODY,
                            TextAnchor::MiddleCenter, Theme::TEXT_ON_DARK);
    window.caption->SetWrapping(false);
    window.caption->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_BODY);

    Engine::SceneObject& select = Anchor(panel, "Select", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, pad},
                                         {SELECT_WIDTH, Theme::BUTTON_HEIGHT});
    window.selectBtn = &PaidButton(select, skin, Lang::Local::Tr("Select"));

    // Built under its own parent, so the dialog is not tied to the selector card's place in the
    // tree.
    window.confirmWindow = &UI::BuildDialogueWindow(dialogParent, skin);
    // Comes last, when the tabs, arrows, select button and dialog are all in place; a part set
    // after this call would not be there for it.
    window.Connect();
    return window;
}

}  // namespace folio::App
