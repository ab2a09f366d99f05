/*
 * Builds the messenger page: a phone-like panel with a header, a scrolling chat and a bottom panel
 * holding a message bar and the answers. BuildMessengerView lays out the fixed parts and gives the
 * view and its answer panel pointers to them. Bubbles are not built up front: the view gets a
 * template that runs DressBubble on a new object, and each bubble brings its own animator from
 * BubbleController. The answers come from the caller's builder, so their look is decided outside.
 * The page is returned inactive and transparent.
 */
#include "app/gameplay_scene/messenger_builder.h"

#include <memory>

#include "engine/animator.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/layout_group.h"
#include "engine/object_template.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "reader_ui/dialogue_variant.h"
#include "reader_ui/message_element.h"
#include "reader_ui/messenger_variants.h"
#include "reader_ui/messenger_view.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"
#include "ui/build.h"
#include "ui/end_anim_handler.h"
#include "ui/modifier_clip.h"
#include "ui/skin.h"
#include "ui/theme.h"
#include "user/local.h"

namespace folio::App {
namespace {

using namespace UI::Build;
using namespace MessengerLayout;
namespace Theme = UI::Theme;
namespace Sprites = UI::SkinSprites;
using Engine::TextAnchor;

// The right-hand speaker's bubbles, and the names above the left-hand ones.
constexpr Engine::Color OWN_BUBBLE{0.84f, 0.93f, 1.0f, 1};
constexpr Engine::Color NAME{0.20f, 0.42f, 0.72f, 1};

// "Added": the bubble fades in and grows from nine tenths of its size; then it rests.
std::shared_ptr<const Engine::AnimatorController> BubbleController() {
    using namespace Animation::Modifiers;
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->AddParameter(std::string(Reader::UI::MessageElement::ADDED), Engine::AnimatorParameterType::Trigger);
    // Idle has no clip of its own, so it animates nothing while the bubble rests.
    controller->AddState("Idle", 1, true);
    // One name serves three things: the trigger parameter, this state and the target of the
    // transition below. They must stay equal for the trigger to lead here.
    Engine::AnimatorState& added = controller->AddState(std::string(Reader::UI::MessageElement::ADDED), ADDED_TIME, false);
    added.clip = std::make_shared<Animation::ModifierClip>(
        Animation::ModifierList{std::make_shared<DisplayState>(true), std::make_shared<Scaling>(0.9f, 0.9f, 1, 1, 1, 1)});
    added.behaviours.push_back(std::make_shared<UI::EndAnimHandler>());
    // This transition has no condition, only an exit time of 1, which means the state has played
    // through once.
    Engine::AnimatorTransition rest;
    rest.to = "Idle";
    rest.exitTime = 1;
    added.transitions.push_back(rest);
    // Starting from any state, the trigger works without a separate transition out of Idle. The 0
    // is only a threshold, which a trigger condition does not use.
    Engine::AnimatorTransition trigger;
    trigger.to = std::string(Reader::UI::MessageElement::ADDED);
    trigger.conditions.push_back({std::string(Reader::UI::MessageElement::ADDED), Engine::AnimatorConditionMode::If, 0});
    controller->AddAnyStateTransition(trigger);
    return controller;
}

// Turns an empty object into a complete bubble with both speakers' looks; texts are left empty for
// whoever shows the message.
void DressBubble(Engine::SceneObject& object, const UI::Skin& skin) {
    // Its own controller: a clip's modifiers hold the object they animate, so bubbles that
    // appear at the same time cannot share them.
    const std::shared_ptr<const Engine::AnimatorController> controller = BubbleController();
    Engine::RectTransform& rt = object.rectTransform();
    // Full width, hung from the top left corner of the message list. The height of 100 is just a
    // starting size.
    rt.SetAnchors({0, 1}, {1, 1});
    rt.SetPivot({0, 1});
    rt.SetSizeDelta({0, 100});
    // Invisible from the start, so the bubble does not flash at full size before the Added state
    // fades it in.
    object.AddComponent<Engine::CanvasGroup>().SetAlpha(0);
    auto& message = object.AddComponent<Reader::UI::MessageElement>();
    message.labelHeight = NAME_HEIGHT;
    message.speakerPadding = SPEAKER_PADDING;
    message.animator = &object.AddComponent<Engine::Animator>();
    message.animator->SetController(controller);

    // Stretches over the object's height but has a starting width of 200, so the bubble can be
    // narrower than the row it stands in.
    Engine::SceneObject& bg = Anchor(object, "Bubble", {0, 0}, {0, 1}, {0, 0}, {0, 0}, {200, 0});
    message.bgRect = &bg.rectTransform();
    // Both panels fill the same rectangle, because one template has to serve either speaker.
    message.leftObj = &Stretch(bg, "Left");
    SlicedPanel(*message.leftObj, skin, Sprites::BUBBLE_LEFT, Theme::CARD);
    message.rightObj = &Stretch(bg, "Right");
    // The tint is set again on the returned image, so it holds whatever colour SlicedPanel chose
    // for the sprite.
    SlicedPanel(*message.rightObj, skin, Sprites::BUBBLE_RIGHT, OWN_BUBBLE).color = OWN_BUBBLE;

    message.labelObj = &Anchor(bg, "Name", {0, 1}, {1, 1}, {0.5f, 1}, {0, -BUBBLE_TOP / 2}, {0, NAME_HEIGHT});
    message.label = &Write(Stretch(*message.labelObj, "Text"), "",
                           Theme::FONT_SMALL, TextAnchor::MiddleLeft, NAME);
    message.label->SetWrapping(false);
    // Margins go left, right, top, bottom. Name and text share the same left margin and so start
    // on one line; the text also keeps BUBBLE_TOP free, where the name stands.
    message.label->SetMargins({BUBBLE_TAIL_SIDE, BUBBLE_TAIL_SIDE, 0, 0});
    message.text = &Write(Stretch(bg, "Text"), "", Theme::FONT_BODY, TextAnchor::MiddleLeft, Theme::TEXT);
    message.text->SetMargins({BUBBLE_TAIL_SIDE, BUBBLE_OTHER_SIDE, BUBBLE_TOP, BUBBLE_BOTTOM});
}

}  // namespace

Reader::UI::MessengerView& BuildMessengerView(Engine::SceneObject& parent, const UI::Skin& skin,
                                              const AnswerBuilder& buildAnswer) {
    Engine::SceneObject& root = Stretch(parent, "MessengerView");
    root.AddComponent<Engine::CanvasGroup>().SetAlpha(0);
    auto& animated = root.AddComponent<Animation::AnimatedObject>();
    auto& view = root.AddComponent<Reader::UI::MessengerView>();
    view.rootAO = &animated;

    Engine::SceneObject& phone =
        Stretch(root, "Phone", {PHONE_MARGIN, PHONE_MARGIN, PHONE_TOP, PHONE_BOTTOM});
    SlicedPanel(phone, skin, Sprites::PANEL, Theme::PANEL);
    Engine::SceneObject& header = Anchor(phone, "Header", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, HEADER_HEIGHT});
    Write(Stretch(header, "Title", {Theme::PADDING, Theme::PADDING, Theme::SPACING, 0}), Lang::Local::Tr("Messages"),
          Theme::FONT_TITLE, TextAnchor::MiddleCenter, Theme::TEXT);
    // A line two units high on the header's lower edge, shortened by SPACING at each end.
    Paint(Anchor(header, "Rule", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-2 * Theme::SPACING, 2}), Theme::TEXT_MUTED);

    // Inside the phone's frame: the chat and the panel keep clear of its rounded bottom edge.
    Engine::SceneObject& inside = Stretch(phone, "Inside", {0, 0, 0, FRAME_BOTTOM});

    // The chat: everything between the header and the panel, tapped anywhere to go on.
    Engine::SceneObject& chat = Stretch(inside, "Chat", {0, 0, HEADER_HEIGHT, BAR_HEIGHT});
    // Transparent, but still a target, so taps and drags that land between bubbles reach the chat.
    Paint(chat, {0, 0, 0, 0}).raycastTarget = true;
    view.scroll = &chat.AddComponent<Engine::ScrollRect>();
    view.tapArea = &chat.rectTransform();
    // Starts with no height and its pivot on the top edge, so it grows downwards as messages are
    // added.
    Engine::SceneObject& messages = Anchor(chat, "Messages", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    view.messagesAnchor = &messages;
    view.scroll->content = &messages.rectTransform();
    // The function runs for each bubble made later, long after this call has returned. It keeps
    // the skin by address, so the skin must outlive the view.
    view.messageTemplate = std::make_shared<Engine::ObjectTemplate>(
        "Message", [skin = &skin](Engine::SceneObject& o) { DressBubble(o, *skin); });

    // The panel stands on the phone's bottom edge: the message bar, with the answers above it.
    Engine::SceneObject& panelObject = Anchor(inside, "Answers", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, BAR_HEIGHT});
    auto& panel = panelObject.AddComponent<Reader::UI::MessengerVariants>();
    panel.variantsAnchor = &panelObject.rectTransform();
    panel.messagesAnchor = &chat.rectTransform();
    // The bar's height appears in three places that must agree: here, as the panel's starting
    // height and as the chat's bottom margin. If they differ, the chat and the bar overlap or
    // leave a gap. The panel also holds the chat's rectangle, so both can be resized together.
    panel.baseHeight = BAR_HEIGHT;
    Engine::SceneObject& bar = Anchor(panelObject, "Bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, BAR_HEIGHT});
    // The bar and the answer column have separate groups, so one can fade without the other.
    panel.decoGroup = &bar.AddComponent<Engine::CanvasGroup>();
    // Only a picture of an input field: it gets a frame and a hint but no input component, as
    // replies are given with the answer buttons.
    Engine::SceneObject& field = Stretch(bar, "Field", {Theme::SPACING, Theme::SPACING, 8, 10});
    SlicedPanel(field, skin, Sprites::INPUT_FRAME, Theme::INPUT);
    Write(Stretch(field, "Hint", {Theme::SPACING, Theme::SPACING, 0, 0}), Lang::Local::Tr("Message"), Theme::FONT_SMALL,
          TextAnchor::MiddleLeft, Theme::TEXT_MUTED)
        .SetWrapping(false);

    // Hangs SPACING below the panel's top edge, so it moves up with that edge when the panel
    // grows; the layout's bottom padding keeps the same gap under the last answer.
    Engine::SceneObject& column = Anchor(panelObject, "Column", {0, 1}, {1, 1}, {0.5f, 1}, {0, -Theme::SPACING},
                                         {-2 * Theme::SPACING, 0});
    panel.group = &column.AddComponent<Engine::CanvasGroup>();
    auto& layout = column.AddComponent<Engine::VerticalLayoutGroup>();
    layout.childControlWidth = true;
    layout.childForceExpandWidth = true;
    layout.SetSpacing(ANSWER_SPACING);
    layout.padding = {0, 0, 0, Theme::SPACING};
    panel.variantsGroup = &layout;
    for (int i = 0; i < ANSWER_BUTTONS; ++i) {
        // The panel keeps the address of each answer, so the builder must return a component that
        // lives in the column and not a temporary.
        panel.variants.push_back(&buildAnswer(column, i));
    }
    view.variantsView = &panel;

    root.SetActive(false);
    return view;
}

}  // namespace folio::App
