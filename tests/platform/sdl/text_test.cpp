// Labels through the SDL_ttf layout and the renderer: lines break where the width says, and ink
// lands where the layout placed the text.

#include "core/text.h"
#include "engine/image.h"
#include "engine/label.h"
#include "platform/sdl/rich_text.h"
#include "tests/platform/sdl/sdl_fixture.h"

namespace folio::testing {
namespace {

using Engine::TextAnchor;

// Gives the drawing tests a black screen and an empty canvas, so that bright pixels in a captured
// frame come from the labels a test adds. The usual path is AddLabel, then Frame to draw and
// capture, then a comparison of Ink with the label's textInfo.
class TextFrame : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        // Ink tells text from background by brightness alone, so the clear colour has to stay well
        // below its threshold of 60.
        host->renderer().clearColor = {0, 0, 0, 1};
        scene = &world.CreateScene("Text");
        root = &MakeCanvas(*scene);
    }

    // Anchors and pivot at zero make `at` the lower left corner of the box, with y counted upwards
    // from the bottom of the canvas. Pixel rows count downwards, so tests that check rows turn the
    // box's top edge into SCREEN_H - (at.y + box.y).
    Engine::Label& AddLabel(std::string_view text, float size, TextAnchor alignment,
                            Engine::Vec2 at, Engine::Vec2 box) {
        Engine::SceneObject& o = root->CreateChild("Label");
        o.rectTransform().SetAnchors({0, 0}, {0, 0});
        o.rectTransform().SetPivot({0, 0});
        o.rectTransform().SetAnchoredPosition(at);
        o.rectTransform().SetSizeDelta(box);
        auto& label = o.AddComponent<Engine::Label>();
        label.SetText(text);
        label.SetFontSize(size);
        label.alignment = alignment;
        return label;
    }

    // The smallest box holding every pixel brighter than the black background.
    static ScreenBox Ink(const Platform::Pixels& p, int threshold = 60) {
        // The box starts inside out, so the first bright pixel sets all four sides. A frame
        // without ink returns it unchanged, with right and bottom at -1, which fails the tests'
        // lower bounds on size and right edge.
        ScreenBox b{p.width, p.height, -1, -1};
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (Rgb::Of(p.At(x, y)).Brightness() > threshold) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    // Right and bottom are one past the last inked pixel, so right - left is the
                    // width in pixels: ink in columns 10 to 12 gives 10 and 13.
                    b.right = std::max(b.right, x + 1);
                    b.bottom = std::max(b.bottom, y + 1);
                }
            }
        }
        return b;
    }

    Engine::Scene* scene = nullptr;
    Engine::SceneObject* root = nullptr;
};

TEST_F(TextFrame, InkLandsInsideTheBlockTheLayoutGives) {
    struct Case {
        TextAnchor alignment;
        float hf;  // share of the free width left of the text
        float vf;  // share of the free height above it
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},
                          {TextAnchor::MiddleCenter, 0.5f, 0.5f},
                          {TextAnchor::LowerRight, 1, 1}};
    for (const Case& c : cases) {
        const Engine::Vec2 at{100, 300};
        const Engine::Vec2 box{500, 400};
        Engine::Label& label = AddLabel("Folio draws text", 40, c.alignment, at, box);
        const Platform::Pixels p = Frame();
        const Engine::TextMeasurement& m = label.textInfo();
        ASSERT_EQ(m.lines.size(), 1u);
        // The box minus the measured text is the free space, and the alignment decides how much of
        // it goes before the text. With text 300 wide in the 500 box, the left edge is at 100, 200
        // or 300 for the three cases.
        const float left = at.x + (box.x - m.width) * c.hf;
        const float top = SCREEN_H - (at.y + box.y) + (box.y - m.height) * c.vf;
        const ScreenBox ink = Ink(p);
        const auto where = ::testing::Message() << "alignment " << static_cast<int>(c.alignment);
        // Glyphs seldom fill their advance width to the edge, so ink may begin or end up to 6
        // pixels inside the block, but may pass it by no more than a pixel or two of smoothing.
        EXPECT_GE(ink.left, left - 1) << where;
        EXPECT_LE(ink.left, left + 6) << where;
        EXPECT_LE(ink.right, left + m.width + 2) << where;
        EXPECT_GE(ink.right, left + m.width - 6) << where;
        EXPECT_GE(ink.top, top - 1) << where;
        EXPECT_LE(ink.bottom, top + m.height + 1) << where;
        EXPECT_GT(ink.bottom - ink.top, m.height * 0.5f) << where;
        // The label has to be gone before the next case, or Ink would return one box around both
        // texts. `m` refers to the label's own measurement, so it must not be read after this.
        label.sceneObject().Destroy();
        loop.Tick(0);
    }
}

TEST_F(TextFrame, WrappedLinesStackAsTheLayoutCounts) {
    Engine::Label& label =
        AddLabel("one two three four five six seven eight nine ten eleven twelve", 32,
                 TextAnchor::UpperLeft, {40, 200}, {300, 900});
    const Platform::Pixels p = Frame();
    const Engine::TextMeasurement& m = label.textInfo();
    ASSERT_GE(m.lines.size(), 3u);
    for (const auto& line : m.lines) {
        EXPECT_LE(line.width, 300.0f);
    }
    // Rows of ink separated by blank rows: one band per line.
    int bands = 0;
    // A band is counted where an inked row follows a blank one, so a line of text adds one however
    // many rows it spans. Two lines whose ink touched would count as one and fail the comparison
    // with the layout.
    bool inBand = false;
    for (int y = 0; y < p.height; ++y) {
        bool ink = false;
        for (int x = 0; x < p.width && !ink; ++x) {
            ink = Rgb::Of(p.At(x, y)).Brightness() > 60;
        }
        bands += ink && !inBand ? 1 : 0;
        inBand = ink;
    }
    EXPECT_EQ(bands, static_cast<int>(m.lines.size()));
    EXPECT_LE(Ink(p).bottom - Ink(p).top, m.height + 1);
}

TEST_F(TextFrame, AWordWiderThanTheLineBreaksInsideTheBox) {
    // With no space to break at, the address has to be split between characters. The checks on the
    // right edge work as a pair: ink stays within the 220 units of the box, yet passes 150 of
    // them, so breaking far too early fails as well.
    Engine::Label& label = AddLabel("https://example.com/a-very-long-address-without-spaces", 32,
                                    TextAnchor::UpperLeft, {40, 400}, {220, 600});
    const Platform::Pixels p = Frame();
    ASSERT_GE(label.lineCount(), 3u);
    const ScreenBox ink = Ink(p);
    EXPECT_GE(ink.left, 40);
    EXPECT_LE(ink.right, 40 + 220 + 2);
    EXPECT_GT(ink.right, 40 + 150) << "each line is filled before breaking";
    EXPECT_LE(ink.bottom - ink.top, label.textInfo().height + 1);
    // The ink must be taller than the block less one line, which shows that the last lines were
    // drawn too. For four lines in a block 160 high, that means more than 120 pixels.
    EXPECT_GT(
        ink.bottom - ink.top,
        label.textInfo().height - label.textInfo().height / static_cast<float>(label.lineCount()));
}

TEST_F(TextFrame, WordsLandWhereLaidOutAtAFractionalScale) {
    // At three quarters a 26-unit font is 19.5 pixels: drawn a whole pixel larger, long words
    // would grow into the spaces after them.
    SDL_SetWindowSize(host->window().window(), 540, 960);
    Engine::Label& label =
        AddLabel("mmmmmmmmmmmm mmmmmmmmmmmm", 26, TextAnchor::UpperLeft, {20, 600}, {680, 100});
    const Platform::Pixels p = Frame();
    ASSERT_EQ(p.width, 540);
    const float scale = 0.75f;
    // Asks for the same text, size and width as the label has, so the word positions found here
    // are the ones the drawn frame should show.
    auto layout = host->text().Layout(label.text(), {26, true}, 680);
    ASSERT_EQ(layout->placed.size(), 1u);
    std::vector<std::pair<float, float>> words;  // layout extents in pixels
    for (const auto& pp : layout->placed[0]) {
        if (layout->parsed.pieces[pp.piece].kind == Platform::PieceKind::Text) {
            // Piece positions are relative to the label's left edge at 20, in canvas units; adding
            // 20 and multiplying by the scale gives window pixels. A word at x 0 therefore starts
            // at pixel 15.
            words.emplace_back((20 + pp.x) * scale, (20 + pp.x + pp.width) * scale);
        }
    }
    ASSERT_EQ(words.size(), 2u);
    // Ink extents of the runs of inked columns.
    std::vector<std::pair<int, int>> ink;
    for (int x = 0; x < p.width; ++x) {
        bool any = false;
        for (int y = 0; y < p.height && !any; ++y) {
            any = Rgb::Of(p.At(x, y)).Brightness() > 60;
        }
        // Small gaps between letters must not split a word, so a new run starts only after at
        // least four blank columns. If the last ink was in column 100, column 104 still extends
        // the run and column 105 opens another.
        if (any && (ink.empty() || x > ink.back().second + 4)) {
            ink.emplace_back(x, x);
        } else if (any) {
            ink.back().second = x;
        }
    }
    ASSERT_EQ(ink.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(ink[i].first, words[i].first, 2.5f) << "word " << i;
        EXPECT_NEAR(ink[i].second, words[i].second, 2.5f) << "word " << i;
    }
}

TEST_F(TextFrame, ColourTagsAndSpriteIconsDrawTheirOwnColours) {
    // One green icon cell.
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(sheet, nullptr, 0xFF00FF00);
    // A grid of one by one makes the whole green sheet the cell that <sprite=0> names.
    host->text().SetSymbols(Platform::SymbolSheet::Grid(sheet, 1, 1));
    Engine::Label& label = AddLabel("<color=#FF0000>red</color> <sprite=0> white", 40,
                                    TextAnchor::UpperLeft, {20, 600}, {680, 100});
    const Platform::Pixels p = Frame();
    // Laid out again with the size the label really used, so that the icon's extent can be found
    // among the placed pieces and compared with the pixels.
    auto layout = host->text().Layout(label.text(), {label.fontSizeUsed(), true}, 680);
    ASSERT_EQ(layout->placed.size(), 1u);
    int red = 0, green = 0, white = 0, greenOutsideIcon = 0;
    float iconLeft = 0, iconRight = 0;
    for (const auto& pp : layout->placed[0]) {
        if (layout->parsed.pieces[pp.piece].kind == Platform::PieceKind::Sprite) {
            iconLeft = 20 + pp.x;
            iconRight = iconLeft + pp.width;
        }
    }
    ASSERT_GT(iconRight, iconLeft);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgb c = Rgb::Of(p.At(x, y));
            // The thresholds leave out the blended pixels at glyph edges, so a pixel counts for at
            // most one of the three colours.
            red += c.r > 200 && c.g < 40 && c.b < 40;
            white += c.r > 200 && c.g > 200 && c.b > 200;
            const bool isGreen = c.g > 200 && c.r < 40 && c.b < 40;
            green += isGreen;
            // Green beyond the icon, with one pixel of slack on each side, would mean that the
            // sprite was misplaced or had tinted the words around it.
            greenOutsideIcon += isGreen && (x < iconLeft - 1 || x > iconRight + 1);
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 50);
    // An icon is as wide and high as the font size, here 40 by 40 or 1600 pixels, so 400 asks for
    // a quarter of it in clear green.
    EXPECT_GT(green, 400);
    EXPECT_EQ(greenOutsideIcon, 0);
}

TEST_F(TextFrame, AnUnchangedLabelIsLaidOutAndRenderedOnce) {
    Engine::Label& label = AddLabel("Cached words", 36, TextAnchor::UpperLeft, {20, 20}, {600, 80});
    Frame();
    EXPECT_EQ(host->renderer().lastFrame().labelTexturesBuilt, 1);
    // Read after the first frame, so the layout work of that frame is not counted against the idle
    // ticks that follow.
    const uint64_t computed = host->text().layoutsComputed();
    for (int i = 0; i < 5; ++i) {
        loop.Tick(1.0f / 60.0f);
        EXPECT_EQ(host->renderer().lastFrame().labelTexturesBuilt, 0);
        // The label must still be counted as drawn; otherwise zero textures built could simply
        // mean that nothing was shown.
        EXPECT_EQ(host->renderer().lastFrame().labels, 1);
    }
    EXPECT_EQ(host->text().layoutsComputed(), computed);
    label.SetText("Changed words");
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(host->renderer().lastFrame().labelTexturesBuilt, 1);
    // The number of layouts a change costs is left open; the test asks just that the old result is
    // not reused.
    EXPECT_GT(host->text().layoutsComputed(), computed);
}

TEST_F(TextFrame, AutoSizeShrinksTheTextUntilItFits) {
    Engine::Label& label = AddLabel("A long line that cannot fit at the largest size", 72,
                                    TextAnchor::UpperLeft, {20, 20}, {400, 60});
    // Without wrapping the line cannot get narrower by breaking, so a smaller font is the one way
    // to fit the 400 units.
    label.SetWrapping(false);
    label.SetAutoSize(true, 10, 72);
    const Platform::Pixels p = Frame();
    EXPECT_LT(label.fontSizeUsed(), 40);
    EXPECT_LE(label.textInfo().width, 400);
    const ScreenBox ink = Ink(p);
    EXPECT_LE(ink.right, 20 + 400 + 2);
    // The box begins 20 units above the bottom and is 60 high, so its top edge lies 80 rows above
    // the lower edge of the screen.
    EXPECT_GE(ink.top, SCREEN_H - 80 - 1);
}

// The layout's own contract, without drawing.
class TextLayoutContract : public SdlFixture {};

TEST_F(TextLayoutContract, LinesCoverEveryCharacterAndKeepToTheWidth) {
    const Platform::TtfTextLayout& layout = host->text();
    struct Case {
        const char* text;
        float maxWidth;
        size_t minLines;
    };
    // A maxWidth of 0 means no limit, so those texts break at newlines alone. Empty text still has
    // one line with a height, and the blank line between two newlines counts as a line of its own.
    const Case cases[] = {
        {"", 0, 1},
        {"single", 0, 1},
        {"first\nsecond\n\nfourth", 0, 4},
        {"the quick brown fox jumps over the lazy dog again and again", 200, 3},
        {"<b>bold</b> and <color=red>red</color> words wrap like plain ones do here", 180, 3},
        {"gems <sprite=1> keys <sprite=0>", 0, 1},
        {"déjà vu — ünïcödé wörds", 150, 2},
        {"https://example.com/a-very-long-address-without-any-spaces-in-it", 200, 3},
        {"short thenaverylongwordthatcannotfitonanylineatall end", 150, 4},
    };
    for (const Case& c : cases) {
        const Engine::TextMeasurement m = layout.Measure(c.text, {30, true}, c.maxWidth);
        EXPECT_GE(m.lines.size(), c.minLines) << c.text;
        // Lines must join without gap or overlap: each one starts where the one before ended, and
        // the last ends at the text's length. That length is in code points and includes markup,
        // newlines and the spaces at breaks, so "é" counts once although it takes two bytes in
        // UTF-8.
        size_t next = 0;
        for (const auto& line : m.lines) {
            EXPECT_EQ(line.firstCharacter, next) << c.text;
            next = line.firstCharacter + line.characterCount;
            if (c.maxWidth > 0) {
                EXPECT_LE(line.width, c.maxWidth) << c.text;
            }
            EXPECT_LE(line.width, m.width) << c.text;
        }
        EXPECT_EQ(next, folio::text::CodePointCount(c.text)) << c.text;
        EXPECT_GT(m.height, 0) << c.text;
    }
}

TEST_F(TextLayoutContract, WidthsScaleWithTheFontAndMarkupHasNone) {
    const Platform::TtfTextLayout& layout = host->text();
    const float small = layout.Measure("Measure me", {20, true}, 0).width;
    const float large = layout.Measure("Measure me", {40, true}, 0).width;
    EXPECT_GT(small, 0);
    EXPECT_NEAR(large, 2 * small, 0.01f * large);
    EXPECT_FLOAT_EQ(layout.Measure("<color=#00FF00>Measure</color> me", {20, true}, 0).width,
                    small);
    // With rich text off, and for tags it does not know, the markup is text.
    EXPECT_GT(layout.Measure("<color=#00FF00>Measure</color> me", {20, false}, 0).width,
              small * 1.5f);
    EXPECT_GT(layout.Measure("<unknown>Measure me", {20, true}, 0).width, small * 1.3f);
    // An icon is as wide as the font is large (square cells).
    EXPECT_NEAR(layout.Measure("<sprite=0>", {50, true}, 0).width, 50, 0.01f);
}

TEST_F(TextLayoutContract, ATagBeingTypedStaysHidden) {
    const Platform::TtfTextLayout& layout = host->text();
    const float plain = layout.Measure("Hello", {30, true}, 0).width;
    // An unfinished tag at the end takes no width, so text revealed letter by letter does not
    // flash its markup. The expected width is that of "Hello" without a space, so the space left
    // at the end must add nothing either.
    for (const char* partial : {"Hello <", "Hello <c", "Hello <colo", "Hello <color=#FF",
                                "Hello <sprite=1", "Hello </b"}) {
        EXPECT_FLOAT_EQ(layout.Measure(partial, {30, true}, 0).width, plain) << partial;
    }
    // Text that only looks like the start of a tag shows.
    for (const char* shown : {"Hello <3", "Hello <colour me", "Hello <color=red and more"}) {
        EXPECT_GT(layout.Measure(shown, {30, true}, 0).width, plain * 1.2f) << shown;
    }
}

TEST(RichText, ColoursParseInEveryWrittenForm) {
    struct Case {
        const char* text;
        std::optional<Engine::Color> expected;
    };
    // Short forms double their digits, so "#00F" reads as 0000FF, and a fourth pair is the alpha:
    // 80 in hex is 128, giving 128/255. Letter case does not matter. A wrong digit count, a digit
    // that is not hex or an unknown name gives no colour rather than a default.
    const Case cases[] = {
        {"#FF0000", Engine::Color{1, 0, 0, 1}},
        {"#00ff0080", Engine::Color{0, 1, 0, 128.0f / 255}},
        {"#00F", Engine::Color{0, 0, 1, 1}},
        {"red", Engine::Color{1, 0, 0, 1}},
        {"WHITE", Engine::Color{1, 1, 1, 1}},
        {"#12345", std::nullopt},
        {"#GG0000", std::nullopt},
        {"chartreuse-ish", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::ParseColor(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace folio::testing
