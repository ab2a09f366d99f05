/*
 * Builds the scene objects of windows and screens in layers, each made from the one below. A
 * rectangle comes first, an image or label is added to it, a click control with its pressed and
 * disabled look turns that into a button, and windows, title rows and message panels are put
 * together from these. Images and labels start out letting the pointer through, and the functions
 * that need presses switch it back on. Siblings made later lie in front, so the order of creation
 * matters.
 */
#include "ui/build.h"

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "ui/animated_object.h"
#include "ui/button_look.h"
#include "ui/paid_button.h"

namespace folio::UI::Build {

Engine::SceneObject& Place(Engine::SceneObject& parent, std::string name, float x, float y, float width, float height) {
    // Anchors and pivot all sit at the top-left corner, and y changes sign because the anchors
    // model counts upwards: a y of 24 becomes -24, which is 24 units below the parent's top.
    return Anchor(parent, std::move(name), {0, 1}, {0, 1}, {0, 1}, {x, -y}, {width, height});
}

Engine::SceneObject& Anchor(Engine::SceneObject& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                            Vec2 position, Vec2 size) {
    Engine::SceneObject& o = parent.CreateChild(std::move(name));
    auto& rt = o.rectTransform();
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetPivot(pivot);
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta(size);
    return o;
}

Engine::SceneObject& Centre(Engine::SceneObject& parent, std::string name, float fx, float fy, Vec2 size) {
    return Anchor(parent, std::move(name), {fx, fy}, {fx, fy}, {0.5f, 0.5f}, {}, size);
}

Engine::SceneObject& Stretch(Engine::SceneObject& parent, std::string name, Engine::Padding inset) {
    Engine::SceneObject& o = parent.CreateChild(std::move(name));
    auto& rt = o.rectTransform();
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetOffsetMin({inset.left, inset.bottom});
    // Offsets count from the anchors, here the parent's corners, so the right and top insets are
    // negated to point inwards: a right inset of 8 gives -8.
    rt.SetOffsetMax({-inset.right, -inset.top});
    return o;
}

Engine::Image& Paint(Engine::SceneObject& object, Color colour) {
    auto& image = object.AddComponent<Engine::Image>();
    image.color = colour;
    image.raycastTarget = false;
    return image;
}

Engine::Label& Write(Engine::SceneObject& object, std::string_view text, float size, Engine::TextAnchor alignment,
                     Color colour) {
    auto& label = object.AddComponent<Engine::Label>();
    label.SetText(text);
    label.SetFontSize(size);
    label.alignment = alignment;
    label.color = colour;
    label.raycastTarget = false;
    return label;
}

void SetSkinSprite(Engine::Image& image, const Skin& skin, std::string_view sprite, Color plain) {
    // The colour follows from the result of the lookup, so a repeated call with another skin
    // corrects both.
    image.sprite = skin.Get(sprite);
    image.color = image.sprite ? Theme::TINT : plain;
}

Engine::Image& SlicedPanel(Engine::SceneObject& object, const Skin& skin, std::string_view sprite, Color plain) {
    Engine::Image& image = Paint(object, plain);
    image.type = Engine::ImageType::Sliced;
    SetSkinSprite(image, skin, sprite, plain);
    return image;
}

Engine::Image& Picture(Engine::SceneObject& object, const Skin& skin, std::string_view sprite, Color plain) {
    Engine::Image& image = Paint(object, plain);
    image.preserveAspect = true;
    SetSkinSprite(image, skin, sprite, plain);
    return image;
}

namespace {

ButtonParts Clickable(Engine::SceneObject& object, Engine::Image& image, const Skin& skin, std::string_view pressed,
                      std::string_view disabled) {
    // Undoes what Paint set. A label over the image still lets the pointer through, so a press on
    // the text reaches this image.
    image.raycastTarget = true;
    ButtonParts parts;
    parts.image = &image;
    parts.button = &object.AddComponent<Engine::Button>();
    auto& look = object.AddComponent<ButtonLook>();
    look.image = &image;
    look.control = parts.button;
    look.pressedSprite = skin.Get(pressed);
    look.disabledSprite = skin.Get(disabled);
    return parts;
}

}  // namespace

ButtonParts Button(Engine::SceneObject& object, const Skin& skin, std::string_view text, std::string_view sprite,
                   Color plain) {
    Engine::Image& image = SlicedPanel(object, skin, sprite, plain);
    ButtonParts parts = Clickable(object, image, skin, SkinSprites::BUTTON_PRESSED, SkinSprites::BUTTON_DISABLED);
    parts.label = &Write(Stretch(object, "Text", {Theme::SPACING, Theme::SPACING, 4, 8}), text, Theme::FONT_BUTTON,
                         Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_BUTTON);
    // One line, smaller when the text is long (translations often are).
    parts.label->SetWrapping(false);
    parts.label->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_BUTTON);
    return parts;
}

// Repeats the steps of Clickable instead of calling it, because the control here is a
// PaidTextButton and Clickable would add an Engine::Button.
PaidTextButton& PaidButton(Engine::SceneObject& object, const Skin& skin, std::string_view text) {
    Engine::Image& image = SlicedPanel(object, skin, SkinSprites::BUTTON, Theme::BUTTON);
    image.raycastTarget = true;
    auto& button = object.AddComponent<PaidTextButton>();
    auto& look = object.AddComponent<ButtonLook>();
    look.image = &image;
    look.control = &button;
    look.pressedSprite = skin.Get(SkinSprites::BUTTON_PRESSED);
    look.disabledSprite = skin.Get(SkinSprites::BUTTON_DISABLED);
    // The paid button changes the image's own sprite while ButtonLook sets only the override, so
    // the two can share one image.
    button.targetImage = &image;
    button.normalSprite = skin.Get(SkinSprites::BUTTON);
    button.paidSprite = skin.Get(SkinSprites::BUTTON_PAID);
    // {0} is the caption and {1} the price. The sprite tag between them needs the rich text
    // switched on below, or it would show as plain characters.
    button.format = "{0}  <sprite=" + std::to_string(SYMBOL_GEM) + "> {1}";
    Engine::Label& label = Write(Stretch(object, "Text", {Theme::SPACING, Theme::SPACING, 4, 8}), text,
                                 Theme::FONT_BUTTON, Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_BUTTON);
    label.SetWrapping(false);
    label.SetRichText(true);
    label.SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_BUTTON);
    button.text = &label;
    return button;
}

ButtonParts IconButton(Engine::SceneObject& object, const Skin& skin, std::string_view sprite, Color plain) {
    Engine::Image& image = Picture(object, skin, sprite, plain);
    return Clickable(object, image, skin, "", "");
}

WindowParts Window(Engine::SceneObject& parent, std::string name, const Skin& skin, Vec2 panelSize) {
    WindowParts parts;
    Engine::SceneObject& root = Stretch(parent, std::move(name));
    parts.root = &root;
    parts.group = &root.AddComponent<Engine::CanvasGroup>();
    parts.animated = &root.AddComponent<Animation::AnimatedObject>();
    // The backdrop takes the presses meant for the screen behind.
    Paint(Stretch(root, "Backdrop"), Theme::BACKDROP).raycastTarget = true;
    // Made after the backdrop so that it lies in front; the other way round the backdrop would
    // cover it and take its presses.
    Engine::SceneObject& panel = Centre(root, "Panel", 0.5f, 0.5f, panelSize);
    SlicedPanel(panel, skin, SkinSprites::PANEL, Theme::PANEL).raycastTarget = true;
    parts.panel = &panel;
    root.SetActive(false);
    return parts;
}

TitleParts TitleRow(Engine::SceneObject& panel, const Skin& skin, float panelWidth, Color titleColour) {
    TitleParts parts;
    // The same width is kept free on both sides, so the title is centred on the panel and not on
    // the space beside the close button. With a padding of 20 and an icon of 60, a 600 wide panel
    // gives a title from 80 to 520.
    parts.title = &Write(Place(panel, "Title", Theme::PADDING + Theme::ICON_BUTTON, Theme::PADDING,
                               panelWidth - 2 * (Theme::PADDING + Theme::ICON_BUTTON), TITLE_HEIGHT),
                         "", Theme::FONT_TITLE, Engine::TextAnchor::MiddleCenter, titleColour);
    parts.title->SetAutoSize(true, Theme::FONT_BODY, Theme::FONT_TITLE);
    parts.title->SetWrapping(false);
    parts.close = IconButton(Place(panel, "Close", panelWidth - Theme::SPACING - Theme::ICON_BUTTON, Theme::SPACING,
                                   Theme::ICON_BUTTON, Theme::ICON_BUTTON),
                             skin, SkinSprites::CLOSE)
                      .button;
    return parts;
}

// panelSize must be the size given to Window, because the layout is computed from it and not read
// from the panel.
MessageParts MessageLayout(const WindowParts& window, const Skin& skin, Vec2 panelSize, Color titleColour) {
    Engine::SceneObject& panel = *window.panel;
    const float width = panelSize.x;
    MessageParts parts;
    const TitleParts title = TitleRow(panel, skin, width, titleColour);
    parts.title = title.title;
    const float textTop = Theme::PADDING + TITLE_HEIGHT + Theme::SPACING;
    // Both tops are measured downwards from the panel's top, and the text gets what remains
    // between them. In a 520 high panel with a padding of 20, a spacing of 10 and buttons 60 high,
    // the text starts at 20 + 56 + 10 = 86, the buttons at 440, and the text is 440 - 10 - 86 =
    // 344 high.
    const float buttonsTop = panelSize.y - Theme::PADDING - Theme::BUTTON_HEIGHT;
    parts.text = &Write(Place(panel, "Text", Theme::PADDING, textTop, width - 2 * Theme::PADDING,
                              buttonsTop - Theme::SPACING - textTop),
                        "", Theme::FONT_BODY, Engine::TextAnchor::MiddleCenter);
    parts.text->SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_BODY);
    parts.buttons =
        &Place(panel, "Buttons", Theme::PADDING, buttonsTop, width - 2 * Theme::PADDING, Theme::BUTTON_HEIGHT);
    // Made after the text, so the close button stays in front of it.
    title.close->sceneObject().SetAsLastSibling();
    parts.close = title.close;
    return parts;
}

}  // namespace folio::UI::Build
