#pragma once
// The look every screen's builder takes its numbers from: colours, font sizes and spacing, in
// layout units of the 720 x 1280 reference canvas. Plain colours are what an image shows when
// its skin picture is missing; tints multiply skin pictures (white leaves them as drawn).

#include "engine/math.h"

namespace folio::UI::Theme {

using Engine::Color;

// Surfaces.
inline constexpr Color BACKDROP{0.04f, 0.05f, 0.09f, 0.62f};  // dims the screen behind a window
inline constexpr Color SCREEN{0.10f, 0.12f, 0.19f, 1};
inline constexpr Color VEIL{0, 0, 0, 1};  // behind the reader's pictures and over them in fades
inline constexpr Color PANEL{0.97f, 0.95f, 0.91f, 1};
inline constexpr Color PLATE{0.90f, 0.87f, 0.82f, 1};
inline constexpr Color CARD{1, 1, 1, 1};
inline constexpr Color TINT{1, 1, 1, 1};
inline constexpr Color TOAST{0.12f, 0.13f, 0.18f, 0.92f};  // the short notice at the bottom

// Controls.
inline constexpr Color BUTTON{0.26f, 0.52f, 0.86f, 1};
inline constexpr Color BUTTON_SECONDARY{0.60f, 0.62f, 0.68f, 1};
inline constexpr Color BUTTON_PAID{0.93f, 0.62f, 0.16f, 1};
inline constexpr Color BUTTON_DISABLED{0.70f, 0.70f, 0.72f, 1};
inline constexpr Color TOGGLE_ON{0.30f, 0.70f, 0.42f, 1};
inline constexpr Color TOGGLE_OFF{0.62f, 0.63f, 0.67f, 1};
inline constexpr Color INPUT{1, 1, 1, 1};
inline constexpr Color PROGRESS_BACK{0.18f, 0.20f, 0.28f, 1};
inline constexpr Color PROGRESS_FILL{0.36f, 0.78f, 0.55f, 1};
inline constexpr Color ICON{0.35f, 0.36f, 0.42f, 1};
inline constexpr Color SPINNER{1, 1, 1, 0.9f};

// Text.
inline constexpr Color TEXT{0.14f, 0.15f, 0.20f, 1};
inline constexpr Color TEXT_MUTED{0.38f, 0.40f, 0.47f, 1};
inline constexpr Color TEXT_ON_BUTTON{1, 1, 1, 1};
inline constexpr Color TEXT_ON_DARK{0.96f, 0.96f, 0.98f, 1};
// Secondary text on the dark menu background.
inline constexpr Color TEXT_MUTED_ON_DARK{0.66f, 0.69f, 0.76f, 1};
inline constexpr Color TEXT_ERROR{0.74f, 0.17f, 0.16f, 1};

// Font sizes.
inline constexpr float FONT_HEADLINE = 44;
inline constexpr float FONT_TITLE = 38;
inline constexpr float FONT_BODY = 30;
inline constexpr float FONT_BUTTON = 30;
inline constexpr float FONT_SMALL = 24;
inline constexpr float FONT_MIN = 18;

// Spacing and sizes.
inline constexpr float SPACING = 16;
inline constexpr float PADDING = 36;  // inside a panel, to its text
inline constexpr float MARGIN = 40;   // a window's distance from the screen edges
inline constexpr float BUTTON_HEIGHT = 88;
inline constexpr float BUTTON_MIN_WIDTH = 220;
inline constexpr float ICON_BUTTON = 64;
inline constexpr float WINDOW_WIDTH = 600;
inline constexpr float PROGRESS_HEIGHT = 28;
inline constexpr float SPINNER_SIZE = 96;

}  // namespace folio::UI::Theme
