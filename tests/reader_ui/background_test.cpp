// The background's picture slots, effect holders, animations and shifter, over the real
// resource container and an in-memory pack.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/canvas_group.h"
#include "reader_ui/novel_back_shifter.h"
#include "tests/reader_ui/background_scene.h"
#include "tests/support/log_capture.h"

namespace folio::testing {
namespace {

using Reader::UI::NovelBackUI;

// The pack files pictures under these full names and counts loads and releases by them, while the
// tests ask the background for the last segment alone, such as "harbor".
constexpr const char* HARBOR = "novel/backgrounds/harbor";
constexpr const char* TOWER = "novel/backgrounds/tower";

// An effect template of the given size with one child.
std::string EffectPrefab(const std::string& name, float width, float height) {
    return R"({"name": ")" + name + R"(", "rect": {"size": [)" + std::to_string(width) + ", " +
           std::to_string(height) + R"(]}, "children": [{"name": "layer"}]})";
}

// The constructor fills the pack but builds nothing: each test calls bg.Build() itself, which
// collects the pack's locations first. bg keeps references to pack and canvas, so both must be
// declared before it and are destroyed after it.
class BackgroundTest : public ::testing::Test {
protected:
    BackgroundTest() {
        bg.catalog.AddSprite(HARBOR, NamedSprite("harbor"));
        bg.catalog.AddSprite(TOWER, NamedSprite("tower"));
        bg.catalog.Add("common/effects/rain", EffectPrefab("rain", 960, 1280));
        bg.catalog.Add("common/effects/mist", EffectPrefab("mist", 540, 640));
        bg.catalog.Add("common/effects/flat", EffectPrefab("flat", 540, 0));
    }
    NovelBackUI& back() { return *bg.parts.backUI; }
    Reader::UI::NovelBackEffect& effect() { return *bg.parts.backEffect; }
    // Walks a slash path down from the holder: "Pictures/Picture" finds "Pictures", then "Picture"
    // inside it. With no slash left, substr(0, npos) takes the whole rest and the loop ends on an
    // empty one.
    Engine::SceneObject& Child(const char* path) {
        Engine::SceneObject* at = bg.parts.holder;
        for (std::string rest = path; at != nullptr && !rest.empty();) {
            const size_t slash = rest.find('/');
            at = at->FindChild(rest.substr(0, slash));
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        EXPECT_NE(at, nullptr) << path;
        return *at;
    }
    float AlphaOf(const char* path) { return Child(path).GetComponent<Engine::CanvasGroup>()->alpha(); }
    // A disabled slot reads as empty even if it still has a sprite, so comparing with "" covers
    // both ways of showing nothing.
    static std::string Shown(const Engine::Image* slot) {
        return slot->enabled() && slot->sprite ? slot->sprite->name : std::string();
    }

    PrefabCatalog pack;
    HeadlessCanvas canvas;
    BackgroundScene bg{pack, canvas.loop, canvas.root};
    LogCapture log;
};

// Page() would skip LoadImage for a picture that is already current, so the second request calls
// the background directly. A load count still at 1 and a release count at 0 show that the held
// picture is reused.
TEST_F(BackgroundTest, TheSamePictureTwiceLoadsNothingAndReleasesNothing) {
    bg.Build();
    ASSERT_TRUE(bg.Page("harbor", "", "fade_in"));
    EXPECT_EQ(Shown(back().bgImage), "harbor");
    // Asked for again while it is held (a page that names it once more): nothing changes.
    ASSERT_TRUE(bg.Run(back().LoadImage("harbor")));
    back().ShowImage();
    back().UnloadPrev();
    EXPECT_EQ(bg.catalog.loads[HARBOR], 1);
    EXPECT_EQ(bg.catalog.releases[HARBOR], 0);
    EXPECT_EQ(Shown(back().bgImage), "harbor");
    EXPECT_EQ(Shown(back().prevBgImage), "");
}

// Drives the change step by step instead of through Page(), which would run the animation to its
// end and release the old picture before anything in between could be checked.
TEST_F(BackgroundTest, AChangeKeepsTheOldPictureUntilBothStatesHaveEndedThenReleasesIt) {
    bg.Build();
    ASSERT_TRUE(bg.Page("harbor", "", "fade_in"));
    ASSERT_TRUE(bg.Run(back().LoadImage("tower")));
    back().ShowImage();
    EXPECT_EQ(Shown(back().prevBgImage), "harbor");
    EXPECT_EQ(Shown(back().bgImage), "tower");
    bool ended = false;
    back().Play("fade_out", [&] { ended = true; });
    // The veil darkens over the old picture: the new one is held hidden.
    bg.Tick(6);  // 0.3 s
    EXPECT_NEAR(AlphaOf("Veil"), 0.5f, 0.1f);
    EXPECT_EQ(AlphaOf("Pictures/Picture"), 0);
    bg.Tick(7);  // the first state has ended, the second begins
    EXPECT_FALSE(ended);
    EXPECT_EQ(back().curStateIndex(), 1);
    EXPECT_EQ(AlphaOf("Pictures/Picture"), 1);
    EXPECT_GT(AlphaOf("Veil"), 0.7f);
    EXPECT_EQ(Shown(back().prevBgImage), "harbor");
    EXPECT_EQ(bg.catalog.releases[HARBOR], 0);
    // At most 40 more ticks, or 2 s, so a callback that never comes fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 40 && !ended; ++i) {
        bg.Tick();
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(AlphaOf("Veil"), 0);
    EXPECT_EQ(bg.catalog.releases[HARBOR], 0);  // the coordinator lets it go at the end
    back().UnloadPrev();
    EXPECT_EQ(bg.catalog.releases[HARBOR], 1);
    EXPECT_EQ(Shown(back().prevBgImage), "");
    EXPECT_EQ(Shown(back().bgImage), "tower");
    back().UnloadAll();
    EXPECT_EQ(bg.catalog.releases[TOWER], 1);
    EXPECT_EQ(back().key(), "");
}

TEST_F(BackgroundTest, PicturesCoverTheHolderWhichStartsAtTheRightPosition) {
    bg.Build();
    ASSERT_TRUE(bg.Page("harbor", "", ""));
    const Engine::RectTransform& holder = bg.parts.holder->rectTransform();
    EXPECT_FLOAT_EQ(holder.size().x, 720 * 1.2f);
    EXPECT_FLOAT_EQ(holder.size().y, 1280);
    // The right edge on the screen's right edge.
    Engine::Vec3 corners[4];
    Engine::Vec3 screen[4];
    holder.GetWorldCorners(corners);
    bg.root.rectTransform().GetWorldCorners(screen);
    // Corner 2 is on the right and corner 0 on the left. With the right edges together, the extra
    // width of 864 - 720 = 144 hangs out on the left.
    EXPECT_FLOAT_EQ(corners[2].x, screen[2].x);
    EXPECT_FLOAT_EQ(corners[0].x, screen[0].x - 144);
    // A 960 x 1280 picture takes the holder's height, keeps its aspect and is wider than it.
    const Engine::Rect drawn = back().bgImage->drawRect();
    EXPECT_FLOAT_EQ(drawn.size.y, 1280);
    EXPECT_FLOAT_EQ(drawn.size.x, 960);
    // A picture narrower than the holder is widened to it (never narrower), aspect kept.
    back().bgImage->sprite = NamedSprite("narrow", 400, 1000);
    // At the holder's height of 1280 this picture would be 512 wide, too narrow, so the width of
    // 864 decides and the height follows as 864 * 1000 / 400 = 2160, more than the holder's.
    EXPECT_FLOAT_EQ(back().bgImage->drawRect().size.x, 864);
    EXPECT_FLOAT_EQ(back().bgImage->drawRect().size.y, 864 * 2.5f);
}

TEST_F(BackgroundTest, EffectsScaleToTheHolderAndNoneMovesTheEffectOutToBeReleased) {
    bg.Build();
    ASSERT_TRUE(bg.Page("harbor", "mist", "fade_in"));
    Engine::SceneObject* mist = effect().effectObj();
    ASSERT_NE(mist, nullptr);
    EXPECT_TRUE(mist->activeInHierarchy());
    // A 540 x 640 template in a 1280-high holder: scale 2, the holder 1080 wide.
    EXPECT_FLOAT_EQ(mist->rectTransform().localScale().x, 2);
    EXPECT_FLOAT_EQ(mist->rectTransform().localScale().y, 2);
    EXPECT_FLOAT_EQ(effect().bgRoot->rectTransform().size().x, 1080);
    EXPECT_FLOAT_EQ(effect().bgRoot->rectTransform().size().y, 1280);

    // Run directly, since Page() would go on to UnloadPrev(). After loading, mist is already the
    // previous effect; ShowEffect() then puts it under prevBgRoot, which takes over its width of
    // 1080, and the release waits for UnloadPrev().
    ASSERT_TRUE(bg.Run(effect().LoadEffect("none")));
    EXPECT_EQ(effect().effectObj(), nullptr);
    EXPECT_EQ(effect().prevEffectObj(), mist);
    effect().ShowEffect();
    EXPECT_EQ(mist->parent(), effect().prevBgRoot);
    EXPECT_FLOAT_EQ(effect().prevBgRoot->rectTransform().size().x, 1080);
    EXPECT_TRUE(bg.catalog.released.empty());
    effect().UnloadPrev();
    EXPECT_EQ(bg.catalog.released, (std::vector<std::string>{"mist"}));
    EXPECT_EQ(effect().key(), "none");
    EXPECT_TRUE(bg.catalog.live.empty());

    // A new effect after "none" builds; the end of the reader releases it.
    ASSERT_TRUE(bg.Page("", "rain", ""));
    // Rain is 1280 high like the holder, so its scale is 1 and the root goes to 960 wide; it must
    // not keep the 1080 of mist.
    EXPECT_FLOAT_EQ(effect().effectObj()->rectTransform().localScale().x, 1);
    EXPECT_FLOAT_EQ(effect().bgRoot->rectTransform().size().x, 960);
    effect().UnloadAll();
    EXPECT_TRUE(bg.catalog.live.empty());
}

TEST_F(BackgroundTest, WhatTheChapterLacksIsLoggedAndTheBackgroundKeepsWhatItShowed) {
    bg.Build();
    ASSERT_TRUE(bg.Page("harbor", "rain", "fade_in"));
    Engine::SceneObject* rain = effect().effectObj();
    struct Case {
        const char* what;
        // A function rather than a ready routine, so that each load is made in its own turn, after
        // the log has been cleared.
        std::function<Engine::Routine()> load;
        const char* logged;
    };
    const Case cases[] = {
        {"picture", [&] { return back().LoadImage("nowhere"); },
         "Resource not found: `nowhere`. Possibly missing alias, or alias parameters."},
        {"effect", [&] { return effect().LoadEffect("smoke"); },
         "Resource not found: `smoke`. Possibly missing alias, or alias parameters."},
        // A template of no height would scale without end: refused, naming effect and size.
        {"flat effect", [&] { return effect().LoadEffect("flat"); }, "Effect `flat`: its template has no size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        // A failed load still ends its routine, so Run() returns true and the failure shows in the
        // log. Neither part may stay in the loading state, or the next Page() would go on to show
        // it.
        ASSERT_TRUE(bg.Run(c.load()));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(back().isLoading());
        EXPECT_FALSE(effect().isLoading());
        EXPECT_EQ(back().key(), "harbor");
        EXPECT_EQ(effect().key(), "rain");
        EXPECT_EQ(effect().effectObj(), rain);
        EXPECT_TRUE(rain->activeInHierarchy());
        EXPECT_EQ(Shown(back().bgImage), "harbor");
    }
    EXPECT_EQ(bg.catalog.live.size(), 1u);  // the refused flat one went back
    // A later page tries again and gets its picture.
    bg.catalog.AddSprite("novel/backgrounds/nowhere", NamedSprite("nowhere"));
    bg.container.Collect(bg.catalog.locations);
    ASSERT_TRUE(bg.Page("nowhere", "", ""));
    EXPECT_EQ(Shown(back().bgImage), "nowhere");
}

TEST_F(BackgroundTest, AnUnknownAnimationIsATableErrorAndEndsAtOnce) {
    bg.Build();
    bool ended = false;
    // No tick follows, so the callback has to run inside Play() itself. The unknown name still
    // becomes the current animation, so Page() would treat a repeat of it as already ended.
    back().Play("spin", [&] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(log.Contains("[Table Error] Animation `spin` not found"));
    EXPECT_TRUE(back().IsCurrentAnimation("spin"));
    EXPECT_TRUE(back().HasAnimation("slow_pan"));
    EXPECT_FALSE(back().HasAnimation("spin"));
}

TEST_F(BackgroundTest, StatesPlayInOrderAtTheirSpeedsWithTheirCrossFadesAndLateEndsAreIgnored) {
    bg.Build();
    Engine::Animator& animator = *back().animator;
    // Each state gives its name, its speed and the cross-fade time into it. The totals below
    // follow from states of 0.6 s: "two" takes 0.6 / 2 = 0.3 s, then 0.6 / 0.5 = 1.2 s with the
    // fade running inside it; "direct" takes 0.6 + 0.6 = 1.2 s.
    back().animations = {{"two", {{"fade_out_dark", 2.0f, 0}, {"fade_out_lift", 0.5f, 0.3f}}},
                         {"direct", {{"fade_out_dark", 1, 0}, {"fade_out_lift", 1, 0}}}};
    struct Case {
        const char* animation;
        float firstSpeed;
        float secondSpeed;
        bool crossFades;
        float total;  // seconds until the callback
    };
    const Case cases[] = {
        {"two", 2.0f, 0.5f, true, 0.3f + 1.2f},
        {"direct", 1, 1, false, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        int calls = 0;
        back().Play(c.animation, [&] { ++calls; });
        EXPECT_FLOAT_EQ(animator.speed, c.firstSpeed);
        EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo().IsName("fade_out_dark"));
        float elapsed = 0;
        bool second = false;
        // Steps of 0.02 s, finer than the usual tick, suit the 0.05 s tolerance on the measured
        // time. The limit of 5 s ends the loop if the callback never comes.
        while (calls == 0 && elapsed < 5) {
            bg.Tick(1, 0.02f);
            elapsed += 0.02f;
            // Checked once, on the first tick that reports the second state, while its cross-fade
            // is still running. During the fade the animator counts the old state as current and
            // the new one as next; without a fade the new one is current at once.
            if (!second && back().curStateIndex() == 1) {
                second = true;
                EXPECT_FLOAT_EQ(animator.speed, c.secondSpeed);
                EXPECT_EQ(animator.IsInTransition(), c.crossFades);
                const auto playing = c.crossFades ? *animator.GetNextAnimatorStateInfo()
                                                  : animator.GetCurrentAnimatorStateInfo();
                EXPECT_TRUE(playing.IsName("fade_out_lift"));
            }
        }
        EXPECT_TRUE(second);
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(elapsed, c.total, 0.05f);
        // A state end that comes after the animation (or from another state) does nothing.
        back().OnAnimationEnd(animator.GetCurrentAnimatorStateInfo());
        bg.Tick(20);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(BackgroundTest, SlowPanDriftsBackFromLargerAndShakeComesBackToPlace) {
    bg.Build();
    ASSERT_TRUE(bg.Page("harbor", "", ""));
    const Engine::RectTransform& pictures = Child("Pictures").rectTransform();
    bool ended = false;
    back().Play("slow_pan", [&] { ended = true; });
    // A step of 1 ms samples the start of the pan, before the scale has moved noticeably from 1.1.
    bg.Tick(1, 0.001f);
    EXPECT_NEAR(pictures.localScale().x, 1.1f, 0.01f);
    bg.Tick(20);  // 1 s: the ease has done most of the way
    EXPECT_LT(pictures.localScale().x, 1.02f);
    EXPECT_GT(pictures.localScale().x, 1.0f);
    bg.Tick(22);
    EXPECT_TRUE(ended);
    EXPECT_FLOAT_EQ(pictures.localScale().x, 1);

    ended = false;
    const Engine::RectTransform& holder = bg.parts.holder->rectTransform();
    back().Play("shake", [&] { ended = true; });
    float widest = 0;
    for (int i = 0; i < 30 && !ended; ++i) {
        bg.Tick(1, 0.02f);
        widest = std::max(widest, std::fabs(holder.anchoredPosition().x));
    }
    EXPECT_TRUE(ended);
    EXPECT_GT(widest, 5);
    EXPECT_EQ(holder.anchoredPosition(), (Engine::Vec2{0, 0}));
}

TEST_F(BackgroundTest, TheShifterSlidesOnlyToTheOtherSide) {
    bg.Build();
    Reader::UI::NovelBackShifter& shifter = *bg.parts.shifter;
    const Engine::RectTransform& holder = bg.parts.holder->rectTransform();
    // The holder starts on the right, so a shift to the right is refused. The second shift to the
    // left is refused with no tick in between: the side counts as changed from the moment a slide
    // starts, not when it ends.
    EXPECT_FALSE(shifter.ShiftOffset(true, 0.4f));
    EXPECT_TRUE(shifter.ShiftOffset(false, 0.4f));
    EXPECT_FALSE(shifter.ShiftOffset(false, 0.4f));
    // 10 ticks are 0.5 s, enough for the 0.4 s slide. The anchors span 1.2 parent widths on either
    // side: 0 to 1.2 after a shift to the left, -0.2 to 1 after one to the right.
    bg.Tick(10);
    EXPECT_EQ(holder.anchorMin(), (Engine::Vec2{0, 0}));
    EXPECT_NEAR(holder.anchorMax().x, 1.2f, 1e-5);
    EXPECT_TRUE(shifter.ShiftOffset(true, 0.4f));
    bg.Tick(10);
    EXPECT_NEAR(holder.anchorMin().x, -0.2f, 1e-5);
    EXPECT_EQ(holder.anchorMax(), (Engine::Vec2{1, 1}));
}

}  // namespace
}  // namespace folio::testing
