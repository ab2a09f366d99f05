// The dialogue window on its own, at fixed 1/60 s steps: the character's three ways in, the
// background shift, the text box, typing and pause, taps, answers and their results, the end of
// the window.
#include <list>

#include <gtest/gtest.h>

#include "story/record.h"
#include "tests/reader_ui/dialogue_fixture.h"
#include "tests/reader_ui/figure_scene.h"
#include "tests/support/log_capture.h"

namespace folio::testing {
namespace {

using Reader::UseVariantResult;
using Window = Reader::UI::CharacterDialogueWindow;

// Drives the window without coordinator or reader. Figures come from a recorder that counts
// releases, and the result of an answer is held back in `pendingResult` until the test passes it
// on, so the state in between can be checked.
class DialogueWindowTest : public DialogueTest {
protected:
    // At 20 characters a second the 40-character text used below takes 2 s to type.
    DialogueWindowTest() { settings.SetTextSpeed(20); }
    // The windows point at `figures`, which is a member, so they are destroyed in this body,
    // before the members go.
    ~DialogueWindowTest() override {
        root.Destroy();
        world.FlushDestroyed();
    }

    Window& Make(const std::string& name = "Left", bool shiftToRight = true) {
        Window& window = MakeDialogue(name, shiftToRight);
        window.resources = &figures;
        // The counter is shared by all windows of a test; a test that makes several sets it back
        // itself.
        window.onWaiting.Add([this] { ++waits; });
        return window;
    }
    // Loads the character (the page's resources) and shows the page.
    void Page(Window& window, const std::string& character, const std::string& value,
              const std::string& speaker = "Anna", std::optional<Reader::UI::VariantChoices> choices = std::nullopt) {
        bool loaded = false;
        host.StartRoutine(Load(window.Init(character), loaded));
        // Show must not run before Init has finished, since Init brings in the figure. A failed
        // ASSERT returns from Page alone; the calling test carries on after it.
        ASSERT_TRUE(RunUntil([&loaded] { return loaded; }));
        window.Show(value, speaker, std::move(choices), saved,
                    [this](int32_t key, Reader::UI::ReaderUI::OnUseVariantResult onResult) {
                        accepted.push_back(key);
                        // The result function is kept and not called, so the window stays in its
                        // state of waiting for an answer.
                        pendingResult = std::move(onResult);
                    },
                    [this] { ++nexts; });
    }
    // The routine is taken by value so that this one owns it while awaiting it. `loaded` is a
    // reference and has to outlive the routine.
    static Engine::Routine Load(Engine::Routine init, bool& loaded) {
        co_await std::move(init);
        loaded = true;
    }
    // Frames of 1/60 s until `done`; the frame time it took.
    template <class Done>
    float TimeUntil(Done done, float limit = 10) {
        // `done` is asked before each tick, so a condition that already holds gives 0. One that
        // never holds gives about `limit`, which the caller's EXPECT_NEAR then rejects.
        float t = 0;
        while (!done() && t < limit) {
            loop.Tick(FRAME);
            t += FRAME;
        }
        return t;
    }
    // Needs an object with a CanvasGroup of its own; the result is not tested for null.
    static float Alpha(const Animation::AnimatedObject* object) {
        return object->sceneObject().GetComponent<Engine::CanvasGroup>()->alpha();
    }
    CountingPart& Part(const Window& window) { return *window.curObject()->GetComponent<CountingPart>(); }
    Reader::Variant MakeVariant(const std::string& value, int32_t price = 0, const std::string& priceKey = "") {
        // The strings go into lists because push_back on a list leaves the earlier elements where
        // they are. What a variant refers to stays valid while more variants are made, which a
        // vector would not ensure.
        texts.push_back(value);
        keys.push_back(priceKey);
        Reader::Variant variant;
        variant.text = texts.back();
        variant.price = price;
        // Without a key the field stays unset instead of holding an empty string. With one, it is
        // taken from the list and not from the parameter, which may be a temporary that ends with
        // the call.
        if (!priceKey.empty()) {
            variant.priceKey = keys.back();
        }
        return variant;
    }

    RoutineHost& host = root.AddComponent<RoutineHost>();
    RecordingFigures figures{scene};
    Reader::UI::SavedVariants saved;
    std::vector<int32_t> accepted;
    Reader::UI::ReaderUI::OnUseVariantResult pendingResult;
    int nexts = 0;
    int waits = 0;
    std::list<std::string> texts;
    std::list<std::string> keys;
};

// Two and a half frames, about 0.042 s. Phases begin and end on whole frames, so measured times
// differ a little from the sums of the constants.
constexpr float TOLERANCE = 2.5f / 60;

TEST_F(DialogueWindowTest, TapsDoNothingDuringTypingAndThePauseAfterIt) {
    Window& window = Make();
    const std::string forty(40, 'a');
    Page(window, "anna", forty);
    ASSERT_NE(window.curObject(), nullptr);
    EXPECT_EQ(window.title->text(), "Anna");
    // A new character comes in (1/6 s), the text box shows (0.15 s), 40 characters at 20 a
    // second take 2 s, then 0.5 s of pause: a tap each frame goes through only after that.
    float halfway = -1;
    const float t = TimeUntil([&] {
        // TimeUntil calls this once before each frame, so the window is tapped throughout the
        // show, the typing and the pause.
        window.OnPointerClick({});
        if (halfway < 0 && window.text->text().size() >= 20) {
            halfway = 0;
        }
        return nexts > 0;
    });
    // With the times named above this is 1/6 + 0.15 + 2 + 0.5, about 2.82 s. Were a tap to get
    // through during typing, the measured time would fall short of it.
    const float expected = Window::SHOW_TIME + Window::TEXT_SHOW_TIME + 2.0f + Window::PAUSE_AFTER_TYPING;
    EXPECT_NEAR(t, expected, TOLERANCE);
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(window.text->text(), forty);
    // The taps made too early neither posted a wait nor repeated one.
    EXPECT_EQ(waits, 1);
    // The text box fits the text: outer height plus at least the minimum.
    EXPECT_FLOAT_EQ(window.windowRect->sizeDelta().y, 40 + std::max(50.0f, window.text->preferredHeight()));
    window.OnPointerClick({});
    EXPECT_EQ(nexts, 1);  // one tap, one page
}

// The long show is for a window on the other side than the background: the character stays unseen
// for the first half. With both on the same side the short show is enough.
TEST_F(DialogueWindowTest, TheShowLastsLongerWhileTheBackgroundShifts) {
    struct Case {
        bool windowSide;
        bool backgroundSide;
        float showTime;
        bool unseenFirstHalf;
    };
    const Case cases[] = {
        {false, true, Window::SHOW_LONG_TIME, true},
        {true, true, Window::SHOW_TIME, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The side is set before the page is shown, because the window compares it with its own to
        // choose the show time.
        shifter.isRight = c.backgroundSide;
        shifter.calls.clear();
        Window& window = Make("W" + std::to_string(n++), c.windowSide);
        Page(window, "anna", "Hello there");
        // The shift is asked for once in both cases and with the long time, even where the
        // background is already on the right side; just the character's own show differs.
        ASSERT_EQ(shifter.calls.size(), 1u);
        EXPECT_EQ(shifter.calls[0].first, c.windowSide);
        EXPECT_FLOAT_EQ(shifter.calls[0].second, Window::SHOW_LONG_TIME);
        // 0.15 s still lies in the unseen half of the long show. Of the short one, 1/6 s, it is
        // nine tenths, so the alpha is expected above 0.8.
        Run(0.15f);
        if (c.unseenFirstHalf) {
            EXPECT_FLOAT_EQ(Alpha(window.characterObj), 0);
        } else {
            EXPECT_GT(Alpha(window.characterObj), 0.8f);
        }
        // The 0.15 s already run is added, as TimeUntil counts from its own start.
        const float t = 0.15f + TimeUntil([&] { return !window.isCharacterAnimating(); });
        EXPECT_NEAR(t, c.showTime, TOLERANCE);
        EXPECT_FLOAT_EQ(Alpha(window.characterObj), 1);
    }
}

// A page with the same character updates the figure in place; a page with another one first hides
// the old figure, releases it, and then brings in the new.
TEST_F(DialogueWindowTest, TheSameCharacterStaysAndAnotherReplacesIt) {
    Window& window = Make();
    Page(window, "anna", "One");
    ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
    Engine::SceneObject* anna = window.curObject();
    EXPECT_EQ(Part(window).shows, 1);
    EXPECT_EQ(Part(window).updates, 1);  // after its show animation

    // Two pages in a row show that an update leaves the window ready for the next update.
    for (const char* value : {"Two", "Three"}) {
        SCOPED_TRACE(value);
        Page(window, "anna", value);
        EXPECT_EQ(window.charAction(), Window::CharacterAction::Update);
        EXPECT_EQ(window.curObject(), anna);
        // The text box hides for 0.033 s and shows again for 0.15 s with the new text.
        const float hidden = TimeUntil([&] { return Alpha(window.textBoxObj) == 0; });
        EXPECT_NEAR(hidden, Window::TEXT_HIDE_TIME, TOLERANCE);
        // This count starts where the hiding ended, so it measures the second phase alone.
        const float shown = TimeUntil([&] { return Alpha(window.textBoxObj) == 1; });
        EXPECT_NEAR(shown, Window::TEXT_SHOW_TIME, TOLERANCE);
        ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
        EXPECT_EQ(window.text->text(), value);
    }
    // One update followed the first show and one came with each of the two later pages, which
    // makes 3; the show itself was not repeated.
    EXPECT_EQ(Part(window).updates, 3);
    EXPECT_EQ(Part(window).shows, 1);
    EXPECT_TRUE(figures.releases.empty());

    Page(window, "bob", "Hi", "Bob");
    EXPECT_EQ(window.charAction(), Window::CharacterAction::Change);
    // The old figure is told to hide as soon as the page is shown, though its release comes
    // HIDE_TIME later.
    EXPECT_EQ(anna->GetComponent<CountingPart>()->hides, 1);
    EXPECT_EQ(window.title->text(), "Anna");  // until Bob comes in
    const float gone = TimeUntil([&] { return figures.releases["anna"] > 0; });
    EXPECT_NEAR(gone, Window::HIDE_TIME, TOLERANCE);
    // By the frame of the release the title is already Bob's and the old text is cleared, so
    // Anna's words do not stand under his name. His own text is typed after this.
    EXPECT_EQ(window.title->text(), "Bob");
    EXPECT_EQ(window.text->text(), "");
    ASSERT_NE(window.curObject(), nullptr);
    EXPECT_EQ(window.curObject()->name(), "bob");
    ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
    EXPECT_EQ(window.text->text(), "Hi");
    EXPECT_EQ(figures.releases["anna"], 1);
}

// Covers the price label, the background, the margin and the height of the answer buttons, then
// the moment from which they can be chosen.
TEST_F(DialogueWindowTest, AnswersShowTheirPricesAndTakeNoTap) {
    Window& window = Make();
    // A priced answer whose key is in the saved set counts as bought: its label says so in place
    // of the price.
    saved.insert("bought_key");
    const Reader::Variant free = MakeVariant("Stay");
    const Reader::Variant paid = MakeVariant("Pay", 15, "paid_key");
    const Reader::Variant bought = MakeVariant("Again", 10, "bought_key");
    const Reader::Variant longer = MakeVariant(std::string(120, 'x') + " and a little more besides");
    // The keys 0, 2, 3 and 5 have gaps on purpose, so that a button's position cannot be mistaken
    // for its key. The choices hold pointers, so the variants must outlive the page.
    Page(window, "anna", "Choose", "Anna", Reader::UI::VariantChoices{{0, &free}, {2, &paid}, {3, &bought}, {5, &longer}});
    ASSERT_EQ(window.varsCount(), 4);
    struct Expect {
        std::string price;
        float rightMargin;
        bool oneLine;
    };
    // The right margin of 100 keeps the text clear of the price label; answers without a price use
    // the full width.
    const Expect expected[] = {{"", 0, true}, {"15 gems", 100, true}, {"bought", 100, true}, {"", 0, false}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Reader::UI::DialogueVariant& button = *window.variants[static_cast<size_t>(i)];
        EXPECT_TRUE(button.sceneObject().activeSelf());
        EXPECT_EQ(button.priceText->text(), expected[i].price);
        // Answers with a price (bought or not) have the paid background.
        const bool priced = i == 1 || i == 2;
        EXPECT_EQ(button.sceneObject().GetComponent<Engine::Image>()->sprite, priced ? paidSprite : normalSprite);
        EXPECT_FLOAT_EQ(button.text->margins().right, expected[i].rightMargin);
        if (expected[i].oneLine) {
            EXPECT_FLOAT_EQ(button.rectTransform().sizeDelta().y, 60);
        } else {
            EXPECT_GT(button.text->preferredHeight(), 20 * FakeTextLayout::LINE_HEIGHT);  // measured at 20
            EXPECT_FLOAT_EQ(button.rectTransform().sizeDelta().y,
                            std::max(60.0f, button.text->preferredHeight() + 8));
        }
    }
    // Two lines that would make a lower button than one line keep the one-line height.
    Reader::UI::DialogueVariant& spare = *window.variants[3];
    std::string twoLines;
    for (int i = 0; i < 14; ++i) {
        // 14 times five characters makes 70, enough for a second line at font size 20 but still
        // lower than a 60-high button once the 8 of padding is added.
        twoLines += "yyyy ";
    }
    spare.Show(twoLines, 0, false, 9, 3, nullptr);
    // A preferred height above one line at size 20 proves that the text did wrap; without this the
    // height check below would say nothing about two lines.
    ASSERT_GT(spare.text->preferredHeight(), 20 * FakeTextLayout::LINE_HEIGHT);
    EXPECT_LT(spare.text->preferredHeight() + 8, 60);
    EXPECT_FLOAT_EQ(spare.rectTransform().sizeDelta().y, 60);
    // An answer that fits one line at the smallest font stays on one line, at the size its label
    // picks, instead of wrapping into a second line the one-line button has no room for.
    spare.minFontSize = 10;
    std::string fitsSmall;
    // Adds a word at a time until the text just breaks into two lines at size 20. That is the
    // shortest such text, so it has the best chance of fitting one line at a smaller size.
    for (bool wrapsAtMax = false; !wrapsAtMax;) {
        fitsSmall += "zzz ";
        spare.text->SetWrapping(true);
        // Automatic sizing is off while measuring, or the label could shrink the text and hide the
        // break being looked for.
        spare.text->SetAutoSize(false, 10, 20);
        spare.text->SetFontSize(20);
        spare.text->SetText(fitsSmall);
        wrapsAtMax = spare.text->lineCount() > 1;
    }
    spare.Show(fitsSmall, 0, false, 9, 3, nullptr);
    EXPECT_EQ(spare.text->lineCount(), 1u);
    EXPECT_FALSE(spare.text->wrapping());
    EXPECT_FLOAT_EQ(spare.rectTransform().sizeDelta().y, 60);
    // With the smallest font back at 20 there is no room to shrink, so the long text has to wrap.
    // The Show before this had turned wrapping off, and this one must turn it on again.
    spare.minFontSize = 20;
    spare.Show(longer.text->data(), 0, false, 5, 3, nullptr);
    EXPECT_TRUE(spare.text->wrapping());

    // Answers are taken only once the text is typed out and the pause is over.
    window.variants[0]->Click();
    // The click came while the text was not yet typed out, so it is dropped and not kept for
    // later.
    EXPECT_TRUE(accepted.empty());
    ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
    window.OnPointerClick({});
    Run(0.5f);
    // A page with answers does not go on by a tap on the window, even after the pause; one of the
    // answers has to be chosen.
    EXPECT_EQ(nexts, 0);
    const auto options = window.WaitOptions();
    ASSERT_EQ(options.size(), 4u);
    // The option carries the key of the choice, 2, and not the button's position, 1; it is the key
    // that is handed back when the answer is accepted.
    EXPECT_EQ(options[1].index, 2);
    EXPECT_TRUE(options[1].paid);
    EXPECT_FALSE(options[2].paid);  // bought already
    EXPECT_EQ(options[1].control, &window.variants[1]->rectTransform());
}

// Each row pairs a result with the presence of a gem panel. A gem flies just where the answer was
// paid now and a panel exists; without a panel a paid answer goes on at once, and a refusal keeps
// the page.
TEST_F(DialogueWindowTest, ResultsOfAnAnswerWithAndWithoutAPanel) {
    struct Case {
        const char* name;
        UseVariantResult result;
        bool panel;
        bool flies;
        bool goesOn;
    };
    const Case cases[] = {
        {"free", UseVariantResult::Success, true, false, true},
        {"bought now", UseVariantResult::Success | UseVariantResult::Paid, true, true, true},
        {"bought now, no panel", UseVariantResult::Success | UseVariantResult::Paid, false, false, true},
        {"not enough gems", UseVariantResult::NotPaid, true, false, false},
        {"not enough gems, no panel", UseVariantResult::NotPaid, false, false, false},
        {"purchase failed", UseVariantResult::None, true, false, false},
        {"purchase failed, no panel", UseVariantResult::None, false, false, false},
    };
    // Made outside the loop, since the choices of each case's page point at them.
    const Reader::Variant first = MakeVariant("First");
    const Reader::Variant second = MakeVariant("Second", 5, "k");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGems gems;
        Window& window = Make("W" + std::to_string(n++));
        if (c.panel) {
            window.findResourcesPanel = [&gems] { return &gems; };
        }
        // The windows of all cases report to the same counters, so these start anew for each case.
        nexts = 0;
        waits = 0;
        accepted.clear();
        Page(window, "anna", "Which?", "Anna", Reader::UI::VariantChoices{{0, &first}, {1, &second}});
        ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
        EXPECT_EQ(waits, 1);
        window.variants[1]->Click();
        ASSERT_EQ(accepted, std::vector<int32_t>{1});
        EXPECT_FALSE(window.isInteractable());
        window.variants[0]->Click();  // not while the first answer is out
        EXPECT_EQ(accepted.size(), 1u);
        // The function is moved out and the member cleared before the call, so a later click can
        // store its own result function there.
        auto result = std::exchange(pendingResult, nullptr);
        result(c.result);
        if (c.flies) {
            ASSERT_EQ(gems.flights.size(), 1u);
            EXPECT_EQ(gems.flights[0].target, &window.variants[1]->rectTransform());
            EXPECT_TRUE(gems.flights[0].resToTarget);
            EXPECT_FLOAT_EQ(gems.flights[0].flyTime, Window::GEM_FLY_TIME);
            EXPECT_EQ(nexts, 0);  // the page goes on when the gem lands
            // Lets the gem land. Until then the page has not gone on, although the result was a
            // success.
            gems.pendingLanding();
        } else {
            EXPECT_TRUE(gems.flights.empty());
        }
        EXPECT_EQ(nexts, c.goesOn ? 1 : 0);
        // The buttons work again whether the page goes on or stays, so a refusal cannot leave the
        // window stuck.
        EXPECT_TRUE(window.isInteractable());
        if (!c.goesOn) {
            // Usable again: the player may pick another answer, and the wait is posted anew.
            EXPECT_EQ(waits, 2);
            window.variants[0]->Click();
            EXPECT_EQ(accepted, (std::vector<int32_t>{1, 0}));
        }
        // Hides at once, without the animation, so that the next case starts with no other window
        // showing.
        window.Hide(true);
    }
}

TEST_F(DialogueWindowTest, MoreAnswersThanButtonsShowTheFirstOnes) {
    Window& window = Make();
    std::vector<Reader::Variant> many;
    for (int i = 0; i < 6; ++i) {
        many.push_back(MakeVariant("Answer " + std::to_string(i)));
    }
    Reader::UI::VariantChoices choices;
    for (int i = 0; i < 6; ++i) {
        // The addresses are taken after the vector has its six elements; a push_back after that
        // could move them and leave the choices pointing at nothing.
        choices.push_back({i, &many[static_cast<size_t>(i)]});
    }
    Page(window, "anna", "So many", "Anna", choices);
    EXPECT_EQ(window.varsCount(), BUTTONS);
    // The buttons are filled from the front: with four of them the last shows answer 3, and
    // answers 4 and 5 are left out.
    EXPECT_EQ(window.variants.back()->text->text(), "Answer 3");
    EXPECT_EQ(window.WaitOptions().size(), static_cast<size_t>(BUTTONS));
}

// First the hide of a shown figure, then figures that were loaded but not shown. In both, each
// load is matched by one release.
TEST_F(DialogueWindowTest, HidingReleasesTheFigureOnceAfterItsAnimation) {
    Window& window = Make();
    Page(window, "anna", "Bye");
    ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
    Engine::SceneObject* anna = window.curObject();
    int hided = 0;
    window.onHided.Add([&hided] { ++hided; });
    window.Hide(false);
    // The window counts as inactive as soon as Hide is called, while onHided and the release wait
    // for the animation to end.
    EXPECT_FALSE(window.isActive());
    EXPECT_EQ(anna->GetComponent<CountingPart>()->hides, 1);
    EXPECT_EQ(hided, 0);
    const float t = TimeUntil([&] { return hided > 0; });
    EXPECT_NEAR(t, Window::HIDE_TIME, TOLERANCE);
    EXPECT_EQ(figures.releases["anna"], 1);
    EXPECT_EQ(window.curObject(), nullptr);
    EXPECT_FALSE(window.character().has_value());
    EXPECT_FALSE(window.sceneObject().activeSelf());
    // Further frames would show up a second release or a late one.
    Run(0.5f);
    EXPECT_EQ(figures.releases["anna"], 1);
    EXPECT_TRUE(figures.live.empty());

    // A figure loaded for a page that never showed goes with the next Init or the hide.
    Page(window, "anna", "Back");
    bool loaded = false;
    host.StartRoutine(Load(window.Init("bob"), loaded));
    ASSERT_TRUE(RunUntil([&loaded] { return loaded; }));
    // `loaded` is still true from Bob and cannot tell when Carl is in, so a fixed 0.1 s is run
    // instead.
    host.StartRoutine(Load(window.Init("carl"), loaded));
    Run(0.1f);
    // Bob was loaded but no page showed him; the next Init lets him go.
    EXPECT_EQ(figures.releases["bob"], 1);
    window.Hide(true);
    EXPECT_EQ(figures.releases["carl"], 1);
    // Anna was released once by the first hide and once now, after being loaded again for the page
    // `Back`. The immediate hide lets go both her and Carl, who was waiting to be shown.
    EXPECT_EQ(figures.releases["anna"], 2);
    EXPECT_TRUE(figures.live.empty());
    EXPECT_EQ(figures.foreignReleases, 0);
}

// At this moment the window holds two figures, the one leaving and the one not yet in, and a hide
// has to release both while reporting its end once.
TEST_F(DialogueWindowTest, AHideDuringAChangeOfCharacterLetsBothFiguresGoOnce) {
    Window& window = Make();
    Page(window, "anna", "One");
    ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
    Page(window, "bob", "Two", "Bob");
    ASSERT_EQ(window.charAction(), Window::CharacterAction::Change);
    Run(0.05f);  // Anna is still going
    int hided = 0;
    window.onHided.Add([&hided] { ++hided; });
    window.Hide(false);
    ASSERT_TRUE(RunUntil([&] { return hided > 0; }));
    // The change that was cut short would have ended within this time; it must not bring Bob in or
    // release Anna again.
    Run(0.5f);
    EXPECT_EQ(hided, 1);
    EXPECT_EQ(figures.releases["anna"], 1);
    EXPECT_EQ(figures.releases["bob"], 1);
    EXPECT_TRUE(figures.live.empty());
    EXPECT_EQ(window.curObject(), nullptr);
    EXPECT_EQ(nexts, 0);
    // The window comes back for a new page as it did the first time.
    Page(window, "carl", "Three", "Carl");
    // After the hide there is no old figure to replace, so the action is Show and not Change.
    EXPECT_EQ(window.charAction(), Window::CharacterAction::Show);
    ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
    EXPECT_EQ(window.text->text(), "Three");
    EXPECT_EQ(window.title->text(), "Carl");
}

TEST_F(DialogueWindowTest, EmptyTextsAreLoggedAndAPageWithoutCharacterShowsItsText) {
    Window& window = Make();
    LogCapture log;
    const Reader::Variant blank = MakeVariant("");
    Page(window, "", "", "", Reader::UI::VariantChoices{{0, &blank}});
    // The order matters in this comparison: the page's text is reported first, then its title,
    // then the answer. The empty texts are logged but do not stop the page.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[Table Error] Dialogue text cannot be empty",
                                                      "[Table Error] Dialogue title cannot be empty",
                                                      "[Table Error] Variant text cannot be empty"}));
    EXPECT_EQ(window.curObject(), nullptr);
    EXPECT_TRUE(figures.built.empty());
    EXPECT_FALSE(window.titleObj->activeSelf());  // no empty plate
    ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
    Page(window, "", "Nobody speaks", "Narrator");
    // Neither page has a character, which counts as the same one staying, so the action is Update
    // although there is no figure.
    EXPECT_EQ(window.charAction(), Window::CharacterAction::Update);
    ASSERT_TRUE(RunUntil([&] { return window.isAnimationEnd(); }));
    EXPECT_EQ(window.text->text(), "Nobody speaks");
    EXPECT_TRUE(window.titleObj->activeSelf());
    // This page has no answers, so a tap takes it on, unlike the page before it.
    window.OnPointerClick({});
    EXPECT_EQ(nexts, 1);
}

}  // namespace
}  // namespace folio::testing
