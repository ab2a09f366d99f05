/*
 * Checks where layout groups place their children and which sizes groups, labels and images
 * report. The fixture makes a group of 200 x 300 in a world whose text is measured by a fake with
 * fixed character widths, so expected numbers can be worked out by hand. Group tests add children,
 * tick the loop once to run the layout and compare corners; label and image tests read their
 * results directly.
 */
#include "engine/layout_group.h"

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "tests/support/fake_text_layout.h"

namespace folio::Engine {
namespace {

class LayoutTest : public ::testing::Test {
protected:
    // Declared before the world, which is given a pointer to it, so that it outlives the world.
    testing::FakeTextLayout text;
    FrameLoop loop;
    World world{loop};
    SceneObject& group = world.CreateScene("Test").CreateObject("group");

    LayoutTest() {
        world.SetTextLayout(&text);
        group.rectTransform().SetSizeDelta({200, 300});
    }
    SceneObject& Child(const char* name, Vec2 size) {
        SceneObject& c = group.CreateChild(name);
        c.rectTransform().SetSizeDelta(size);
        return c;
    }
    // The child's top-left corner relative to the group's top-left corner, y down.
    static Vec2 TopLeft(SceneObject& o) {
        Vec3 c[4];
        // Corner 1 is the top left. World y grows upwards, so the child's y is subtracted from the
        // group's to get a distance downwards.
        o.rectTransform().GetWorldCorners(c);
        Vec3 g[4];
        o.parent()->rectTransform().GetWorldCorners(g);
        return {c[1].x - g[1].x, g[1].y - c[1].y};
    }
};

TEST_F(LayoutTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
    auto& layout = group.AddComponent<VerticalLayoutGroup>();
    // The first two values pad the sides, the last two the top and bottom.
    layout.padding = {10, 10, 5, 5};
    layout.SetSpacing(4);
    SceneObject& a = Child("a", {50, 20});
    SceneObject& hidden = Child("hidden", {50, 1000});
    hidden.SetActive(false);  // inactive children take no room
    SceneObject& b = Child("b", {80, 30});
    b.rectTransform().SetPivot({0, 0});  // the pivot does not change where a child goes
    loop.Tick(0.016f);
    EXPECT_EQ(TopLeft(a), (Vec2{10, 5}));
    // 5 of padding, 20 for the first child and 4 of spacing make 29; the hidden child adds neither
    // height nor a gap.
    EXPECT_EQ(TopLeft(b), (Vec2{10, 29}));
    EXPECT_FLOAT_EQ(layout.preferredHeight(), 5 + 20 + 4 + 30 + 5);
    EXPECT_FLOAT_EQ(layout.preferredWidth(), 10 + 80 + 10);
}

TEST_F(LayoutTest, AlignmentForcedExpansionAndControlledSizes) {
    auto& layout = group.AddComponent<HorizontalLayoutGroup>();
    layout.childAlignment = TextAnchor::LowerRight;
    SceneObject& a = Child("a", {50, 20});
    SceneObject& b = Child("b", {30, 40});
    loop.Tick(0.016f);
    // 80 wide in 200: pushed right by 120; each bottom-aligned in 300.
    EXPECT_EQ(TopLeft(a), (Vec2{120, 280}));
    EXPECT_EQ(TopLeft(b), (Vec2{170, 260}));

    layout.childForceExpandWidth = true;
    layout.childForceExpandHeight = true;
    loop.Tick(0.016f);
    // The 120 left over are shared equally: 50 + 60 gives 110, which is also where the second
    // child begins. Both take the full height, so the alignment has no room to act.
    EXPECT_EQ(a.rectTransform().size(), (Vec2{110, 300}));
    EXPECT_EQ(TopLeft(b), (Vec2{110, 0}));
}

TEST_F(LayoutTest, NestedGroupsAndLabelsReportPreferredSizes) {
    auto& outer = group.AddComponent<VerticalLayoutGroup>();
    outer.childControlWidth = true;
    outer.childControlHeight = true;
    outer.SetSpacing(10);
    SceneObject& row = group.CreateChild("row");
    auto& rowLayout = row.AddComponent<HorizontalLayoutGroup>();
    rowLayout.SetSpacing(5);
    rowLayout.childControlWidth = true;
    rowLayout.childControlHeight = true;
    for (const char* word : {"ab", "cdef"}) {
        auto& label = row.CreateChild(word).AddComponent<Label>();
        label.SetFontSize(10);  // characters 5 wide, lines 12.5 high
        label.SetWrapping(false);
        label.SetText(word);
    }
    SceneObject& fixed = group.CreateChild("fixed");
    fixed.AddComponent<LayoutElement>().preferredHeight = 40;
    // One tick settles both levels, although the outer group needs the row's preferred size, which
    // in turn depends on the labels.
    loop.Tick(0.016f);
    EXPECT_FLOAT_EQ(rowLayout.preferredWidth(), 10 + 5 + 20);
    // Two and four characters at 5 each plus the gap of 5 make 35; the height is that of one line.
    EXPECT_EQ(row.rectTransform().size(), (Vec2{35, 12.5f}));
    EXPECT_EQ(row.GetChild(1).rectTransform().size(), (Vec2{20, 12.5f}));
    EXPECT_EQ(TopLeft(row.GetChild(1)), (Vec2{15, 0}));
    // The row's 12.5 plus the spacing of 10.
    EXPECT_EQ(TopLeft(fixed), (Vec2{0, 22.5f}));
    EXPECT_FLOAT_EQ(fixed.rectTransform().size().y, 40);
}

TEST_F(LayoutTest, LabelMeasuresLinesAndCachesUntilSomethingChanges) {
    auto& label = group.AddComponent<Label>();
    label.SetFontSize(10);
    label.SetMargins({5, 5, 2, 2});
    group.rectTransform().SetSizeDelta({60, 100});  // 50 inside the margins: ten characters
    label.SetText("hello brave new world");
    // "hello brave" would need eleven characters, so the line breaks after "hello "; "brave new "
    // fills exactly ten.
    EXPECT_EQ(label.lineCount(), 3u);  // "hello " "brave new " "world"
    EXPECT_FLOAT_EQ(label.preferredHeight(), 3 * 12.5f + 4);
    // The preferred width ignores wrapping: all 21 characters on one line, plus 5 of margin on
    // each side.
    EXPECT_FLOAT_EQ(label.preferredWidth(), 21 * 5 + 10);
    EXPECT_EQ(label.textInfo().lines[1].firstCharacter, 6u);
    const int measured = text.measureCount;
    (void)label.lineCount();
    (void)label.preferredHeight();
    // Reading the same values again must not measure the text anew.
    EXPECT_EQ(text.measureCount, measured);
    label.SetText("hi <sprite=3>");
    // Three characters, 10 for the sprite and 10 of margins; the letters of the tag itself do not
    // count.
    EXPECT_FLOAT_EQ(label.preferredWidth(), 3 * 5 + 10 + 10);

    label.SetAutoSize(true, 4, 40);
    label.SetText("abcd");  // four characters in 50 x 96: width limits the size to 25
    // A quarter of 50 is 12.5 per character, and a character is half as wide as the font size. At
    // 25 a line is 31.25 high, well within 96.
    EXPECT_FLOAT_EQ(label.fontSizeUsed(), 25);
}

TEST_F(LayoutTest, ImagesPreferTheirSpriteSizeAndCanKeepItsAspect) {
    auto& image = group.AddComponent<Image>();
    image.sprite = std::make_shared<Sprite>(Sprite{"gem", {100, 50}, nullptr});
    EXPECT_FLOAT_EQ(image.preferredWidth(), 100);
    EXPECT_EQ(image.drawRect(), (Rect{{-100, -150}, {200, 300}}));  // the whole 200 x 300 rectangle
    image.preserveAspect = true;
    // The sprite is twice as wide as high, so 200 wide gives 100 high, centred in the rectangle.
    EXPECT_EQ(image.drawRect(), (Rect{{-100, -50}, {200, 100}}));
    image.overrideSprite = std::make_shared<Sprite>(Sprite{"tall", {50, 100}, nullptr});
    // The override decides the aspect: 1 to 2 at a height of 300 gives a width of 150.
    EXPECT_EQ(image.drawRect(), (Rect{{-75, -150}, {150, 300}}));
    // Enveloping covers the rectangle instead: 300 high gives 150 wide, too narrow, so 400 high.
    image.envelopeAspect = true;
    EXPECT_EQ(image.drawRect(), (Rect{{-100, -200}, {200, 400}}));
    image.overrideSprite = nullptr;
    // Without the override the first sprite counts again: 200 wide would be only 100 high, so the
    // height of 300 sets a width of 600.
    EXPECT_EQ(image.drawRect(), (Rect{{-300, -150}, {600, 300}}));
    image.overrideSprite = std::make_shared<Sprite>(Sprite{"tall", {50, 100}, nullptr});
    // The preferred size follows the override too; the first sprite would give 50.
    EXPECT_FLOAT_EQ(image.preferredHeight(), 100);
    // Fill amounts above 1 are cut to 1.
    image.SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image.fillAmount(), 1);
}

}  // namespace
}  // namespace folio::Engine
