/*
 * Builds a panel near the top of a scene layer once, hidden, then refills and resizes it for each
 * list of problems. Show is the one entry that changes it: it joins the messages into a single
 * label, sets the heights to suit and switches the root object on or off. The root's active flag
 * is the shown state, and the label holds the listed text, so no copies are kept here.
 */
#include "tools/preview/problem_overlay.h"

#include <algorithm>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "ui/build.h"
#include "ui/skin.h"
#include "ui/theme.h"

namespace folio::Preview {
namespace {

namespace Build = UI::Build;
namespace Theme = UI::Theme;
constexpr float CANVAS_WIDTH = 720;
constexpr float PANEL_WIDTH = CANVAS_WIDTH - 2 * Theme::MARGIN;
constexpr float PANEL_HEIGHT = 520;
constexpr float TITLE_HEIGHT = 48;
constexpr float BODY_TOP = Theme::PADDING * 0.75f + TITLE_HEIGHT + Theme::SPACING;
// Room for a problem: two lines of small text (most wrap once on this width).
constexpr float PROBLEM_HEIGHT = 70;

}  // namespace

ProblemOverlay::ProblemOverlay(Engine::SceneObject& layer, const UI::Skin& skin) {
    root_ = &Build::Place(layer, "ProblemPanel", Theme::MARGIN, Theme::MARGIN, PANEL_WIDTH,
                          PANEL_HEIGHT);
    // The panel keeps taps on it from turning the page under it.
    Build::SlicedPanel(*root_, skin, UI::SkinSprites::PANEL, Theme::PANEL).raycastTarget = true;
    const float inner = PANEL_WIDTH - 2 * Theme::PADDING;
    title_ = &Build::Write(
        Build::Place(*root_, "Title", Theme::PADDING, Theme::PADDING * 0.75f, inner, TITLE_HEIGHT),
        "", Theme::FONT_BODY, Engine::TextAnchor::MiddleLeft, Theme::TEXT_ERROR);
    body_ = &Build::Write(Build::Place(*root_, "Problems", Theme::PADDING, BODY_TOP, inner,
                                       PANEL_HEIGHT - BODY_TOP - Theme::PADDING),
                          "", Theme::FONT_SMALL, Engine::TextAnchor::UpperLeft, Theme::TEXT);
    body_->SetWrapping(true);
    body_->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    root_->SetActive(false);
}

void ProblemOverlay::Show(const std::string& title, const std::vector<std::string>& problems) {
    // Hiding leaves the old strings in the labels, so text() still returns the last list while
    // shown() is false.
    if (problems.empty()) {
        root_->SetActive(false);
        return;
    }
    std::string text;
    for (size_t i = 0; i < problems.size() && i < MAX_LINES; ++i) {
        text += (i == 0 ? "" : "\n") + problems[i];
    }
    if (problems.size() > MAX_LINES) {
        // With 11 problems the body lists eight and ends with "... and 3 more".
        text += "\n... and " + std::to_string(problems.size() - MAX_LINES) + " more";
    }
    // The panel grows with the problems it lists, up to its full height.
    const size_t rows = std::min(problems.size(), MAX_LINES + 1);
    // Three problems ask for 210 units of body. Nine rows, the most counted, ask for 630, so the
    // height stops at 520 and the body's auto-size has to fit the text.
    const float height = std::min(
        PANEL_HEIGHT, BODY_TOP + Theme::PADDING + PROBLEM_HEIGHT * static_cast<float>(rows));
    root_->rectTransform().SetSizeDelta({PANEL_WIDTH, height});
    // The body has a size of its own, so it must be set again whenever the panel's height changes.
    body_->sceneObject().rectTransform().SetSizeDelta(
        {PANEL_WIDTH - 2 * Theme::PADDING, height - BODY_TOP - Theme::PADDING});
    title_->SetText(title);
    body_->SetText(text);
    root_->SetActive(true);
}

bool ProblemOverlay::shown() const {
    return root_->activeSelf();
}

const std::string& ProblemOverlay::text() const {
    return body_->text();
}

}  // namespace folio::Preview
