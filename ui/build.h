#pragma once
// The small vocabulary every window and screen builder speaks: place by anchors, stretch,
// paint, write, sliced panel, picture, button and window root. Positions are layout units,
// y up as the anchors model has it, except Place, which measures from the parent's top-left
// corner downwards as screen mock-ups do.

#include <string>
#include <string_view>

#include "engine/alignment.h"
#include "engine/math.h"
#include "ui/skin.h"
#include "ui/theme.h"

namespace folio::Engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Animation {
class AnimatedObject;
}

namespace folio::UI {
class PaidTextButton;
}

namespace folio::UI::Build {

using Engine::Color;
using Engine::Vec2;

// A child whose top-left corner is (x, y) units right of and below the parent's top-left.
Engine::SceneObject& Place(Engine::SceneObject& parent, std::string name, float x, float y, float width, float height);
// A child by anchors, pivot, anchored position and size delta.
Engine::SceneObject& Anchor(Engine::SceneObject& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                            Vec2 position, Vec2 size);
// A child centred on (fx, fy) fractions of the parent, of a fixed size.
Engine::SceneObject& Centre(Engine::SceneObject& parent, std::string name, float fx, float fy, Vec2 size);
// A child covering the parent, inset by `inset`.
Engine::SceneObject& Stretch(Engine::SceneObject& parent, std::string name, Engine::Padding inset = {});

// A plain coloured rectangle that lets the pointer through.
Engine::Image& Paint(Engine::SceneObject& object, Color colour);
// A label that lets the pointer through.
Engine::Label& Write(Engine::SceneObject& object, std::string_view text, float size, Engine::TextAnchor alignment,
                     Color colour = Theme::TEXT);
// The skin's sliced picture `sprite`, or `plain` when the skin lacks it.
Engine::Image& SlicedPanel(Engine::SceneObject& object, const Skin& skin, std::string_view sprite, Color plain);
// The skin's picture `sprite` at its aspect ratio, or `plain` when the skin lacks it.
Engine::Image& Picture(Engine::SceneObject& object, const Skin& skin, std::string_view sprite, Color plain);
// Shows `sprite` of the skin on an image built by the calls above (plain colour when missing).
void SetSkinSprite(Engine::Image& image, const Skin& skin, std::string_view sprite, Color plain);

struct ButtonParts {
    Engine::Button* button = nullptr;
    Engine::Image* image = nullptr;
    Engine::Label* label = nullptr;
};
// A sliced button with a centred label, which looks pressed while held and greyed while it
// cannot be used.
ButtonParts Button(Engine::SceneObject& object, const Skin& skin, std::string_view text,
                   std::string_view sprite = SkinSprites::BUTTON, Color plain = Theme::BUTTON);
// A sliced button whose picture turns to the paid one while it has a price; its label shows
// the caption and, for a price, a gem and the price.
PaidTextButton& PaidButton(Engine::SceneObject& object, const Skin& skin, std::string_view text);
// A button showing only a picture (close, back).
ButtonParts IconButton(Engine::SceneObject& object, const Skin& skin, std::string_view sprite, Color plain = Theme::ICON);

struct WindowParts {
    Engine::SceneObject* root = nullptr;
    Engine::CanvasGroup* group = nullptr;
    Animation::AnimatedObject* animated = nullptr;
    // The sliced panel in the middle, where the content goes.
    Engine::SceneObject* panel = nullptr;
};
// A window's root over the whole parent (inactive until shown), with its control group and
// animated object, a dimmed backdrop that catches the pointer, and a centred sliced panel of
// `panelSize`.
WindowParts Window(Engine::SceneObject& parent, std::string name, const Skin& skin, Vec2 panelSize);

// The height of a window's title row.
inline constexpr float TITLE_HEIGHT = 56;

struct TitleParts {
    Engine::Label* title = nullptr;
    Engine::Button* close = nullptr;
};
// A window panel's one-line title at the top (shrinking to fit) between the close button in the
// top-right corner and the mirror space on the left.
TitleParts TitleRow(Engine::SceneObject& panel, const Skin& skin, float panelWidth, Color titleColour = Theme::TEXT);

struct MessageParts {
    Engine::Label* title = nullptr;
    Engine::Label* text = nullptr;
    Engine::Button* close = nullptr;
    // The row at the bottom of the panel where the buttons go (BUTTON_HEIGHT high).
    Engine::SceneObject* buttons = nullptr;
};
// The layout of a message window's panel: a one-line title at the top between the close button
// and its mirror space, the text below it (wrapped, shrinking to fit) and the button row.
MessageParts MessageLayout(const WindowParts& window, const Skin& skin, Vec2 panelSize,
                           Color titleColour = Theme::TEXT);

}  // namespace folio::UI::Build
