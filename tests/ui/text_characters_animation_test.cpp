#include "ui/text_characters_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/label.h"
#include "tests/ui/scene_fixture.h"

namespace folio::UI {
namespace {

class TypingTest : public testing::SceneFixture {
protected:
    Engine::SceneObject& obj = scene.CreateObject("text");
    Engine::Label& label = obj.AddComponent<Engine::Label>();
    TextCharactersAnimation& typing = obj.AddComponent<TextCharactersAnimation>();

    // The label's text after the start and after each frame, until the routine ends.
    std::vector<std::string> Type(const std::string& text, float charsPerSec, float dt) {
        loop.Tick(dt);  // the routine starts inside a running frame, as it would in a handler
        std::vector<std::string> seen;
        auto handle = typing.StartRoutine(TextCharactersAnimation::Play(label, text, charsPerSec));
        seen.push_back(label.text());
        for (int guard = 0; handle.isRunning() && guard < 1000; ++guard) {
            loop.Tick(dt);
            seen.push_back(label.text());
        }
        return seen;
    }
};

TEST_F(TypingTest, SevenCharactersAtTwentyPerSecondGrowByWholeCharactersForAThirdOfASecond) {
    const auto seen = Type("Hello!!", 20, 0.05f);
    EXPECT_EQ(seen, (std::vector<std::string>{"H", "He", "Hel", "Hell", "Hello", "Hello!", "Hello!!", "Hello!!"}));
    // 7 steps of 0.05 s (the first in the starting frame) reach 0.35 s; the next step ends.
}

TEST_F(TypingTest, AnEmptyTextIsPutInTheFirstStep) {
    label.SetText("old");
    const auto seen = Type("", 20, 0.05f);
    EXPECT_EQ(seen, (std::vector<std::string>{""}));
}

TEST_F(TypingTest, ASpeedOfZeroOrLessShowsTheTextAtOnce) {
    for (float speed : {0.0f, -5.0f}) {
        EXPECT_EQ(Type("abc", speed, 0.05f), (std::vector<std::string>{"abc"})) << speed;
    }
}

TEST_F(TypingTest, CountsCodePointsAndMarkupAndNeverCutsACharacter) {
    // "é" and "€" are several bytes each; the markup counts as typed characters.
    const auto seen = Type("é€<b>", 10, 0.1f);
    EXPECT_EQ(seen, (std::vector<std::string>{"é", "é€", "é€<", "é€<b", "é€<b>", "é€<b>"}));
}

TEST_F(TypingTest, EndsQuietlyWhenTheLabelGoes) {
    Engine::SceneObject& other = scene.CreateObject("other");
    auto& otherLabel = other.AddComponent<Engine::Label>();
    auto handle = typing.StartRoutine(TextCharactersAnimation::Play(otherLabel, "a long text", 1));
    other.Destroy();
    Frames(3, 0.1f);
    EXPECT_FALSE(handle.isRunning());
}

}  // namespace
}  // namespace folio::UI
