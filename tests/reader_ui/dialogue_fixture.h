/*
 * Builds dialogue windows object by object and gives them recording doubles in place of the
 * collaborators they call. MakeDialogue wires the window, its text box, answer buttons and
 * character place and returns it inactive, so a test can adjust it before showing it. The doubles
 * do the least a window needs to go on and keep what they were asked in public fields for the test
 * to read. A gem flight does not end by itself: the test runs the stored callback.
 */
#pragma once
// Dialogue windows built plainly on the window test world (fake text layout, fixed 1/60 s
// steps): a tap target over the screen, a text box with title and text, a column of four answer
// buttons and a character place with its own fade. Figures come from a recording provider
// whose figures carry a recording dynamic part, or from the real character loader over the
// in-memory prefab catalog.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/layout_group.h"
#include "reader_ui/background_parts.h"
#include "reader_ui/character_dialogue_window.h"
#include "reader_ui/dialogue_variant.h"
#include "reader_ui/dynamic_part.h"
#include "reader_ui/resource_instantiate_provider.h"
#include "tests/reader_ui/window_fixture.h"
#include "ui/paid_button.h"
#include "ui/resource_counters.h"

namespace folio::testing {

// Counts the calls a figure's dynamic part receives.
class CountingPart final : public Engine::Component, public Reader::UI::IDynamicPart {
public:
    // Asks the engine for no ticks, so the counts reflect calls made through IDynamicPart.
    CountingPart() : Component(Engine::Tick::None) {}
    void OnShow() override { ++shows; }
    void OnUpdate() override { ++updates; }
    void OnHide() override { ++hides; }
    int shows = 0;
    int updates = 0;
    int hides = 0;
};

// Builds an object per key (one frame later) and counts releases per object.
class RecordingFigures final : public Reader::UI::IResourceInstantiateProvider {
public:
    explicit RecordingFigures(Engine::Scene& scene) : scene_(&scene) {}
    bool Contains(std::string_view) const override { return true; }
    Engine::Routine Instantiate(std::string key, Callback callback) override { return Build(std::move(key), std::move(callback)); }
    void Unload(Engine::SceneObject* value) override {
        if (value == nullptr) {
            return;
        }
        // Counted before the ownership check, so a second release of an object shows up here as
        // well as in foreignReleases. The name is read from the object, which therefore still has
        // to exist.
        ++releases[value->name()];
        if (live.erase(value) == 0) {
            ++foreignReleases;
            return;
        }
        value->Destroy();
    }
    std::map<std::string, int> releases;
    std::set<Engine::SceneObject*> live;
    std::vector<std::string> built;
    int foreignReleases = 0;

private:
    Engine::Routine Build(std::string key, Callback callback) {
        // The frame in between makes the caller wait as for a real load, so a window can be closed
        // or changed before its figure arrives.
        co_await Engine::NextFrame();
        Engine::SceneObject& figure = scene_->CreateObject(key);
        figure.AddComponent<CountingPart>();
        // Listed before the callback, so that a callback which unloads the figure at once finds it
        // known.
        live.insert(&figure);
        built.push_back(key);
        callback(figure);
    }
    Engine::Scene* scene_;
};

class RecordingShifter final : public Reader::UI::INovelBackShifter {
public:
    // Records refused calls too, and returns true only when the side changes: from the starting
    // state, (true, 0.4) gives false and (false, 0.4) gives true. The side flips at once, whatever
    // the time.
    bool ShiftOffset(bool toRight, float time) override {
        calls.push_back({toRight, time});
        if (toRight == isRight) {
            return false;
        }
        isRight = toRight;
        return true;
    }
    bool isRight = true;
    std::vector<std::pair<bool, float>> calls;
};

// A resource panel whose gems fly and land when the test says so.
class RecordingGems final : public folio::UI::IResourcesPanel, public folio::UI::IResourceCounter {
public:
    void SetStateAll(bool) override {}
    void GemsOnly() override {}
    void KeysOnly() override {}
    void PopStateAll() override {}
    // The panel is its own gem counter, so gem flights land in this object's list, while the
    // separate key counter fails the test when asked to fly.
    folio::UI::IResourceCounter& gemsIcon() override { return *this; }
    folio::UI::IResourceCounter& keysIcon() override { return keys; }
    bool preview() const override { return false; }
    void SetPreview(bool) override {}

    void CreateFlyParticle(const Engine::RectTransform& target, bool resToTarget, float flyTime,
                           std::function<void()> onFlyEnd) override {
        flights.push_back({&target, resToTarget, flyTime});
        // Held back instead of called, so the test can check the time before landing. There is a
        // single slot: a second flight replaces the callback of the first.
        pendingLanding = std::move(onFlyEnd);
    }
    struct Flight {
        const Engine::RectTransform* target;
        bool resToTarget;
        float flyTime;
    };
    std::vector<Flight> flights;
    std::function<void()> pendingLanding;
    struct Keys final : folio::UI::IResourceCounter {
        bool preview() const override { return false; }
        void SetPreview(bool) override {}
        void CreateFlyParticle(const Engine::RectTransform&, bool, float, std::function<void()>) override {
            ADD_FAILURE() << "a key flew";
        }
    } keys;
};

class DialogueTest : public WindowTest {
protected:
    static constexpr int BUTTONS = 4;

    Reader::UI::CharacterDialogueWindow& MakeDialogue(const std::string& name, bool shiftToRight) {
        using Window = Reader::UI::CharacterDialogueWindow;
        // No fade of its own: the text box, the answers and the figure animate themselves.
        Engine::SceneObject& object = root.CreateChild(name);
        object.rectTransform().SetAnchors({0, 0}, {1, 1});
        object.rectTransform().SetSizeDelta({0, 0});
        auto& group = object.AddComponent<Engine::CanvasGroup>();
        object.AddComponent<Engine::Image>().raycastTarget = true;
        auto& window = object.AddComponent<Window>();
        window.interactableGroup = &group;
        window.bgShiftToRight = shiftToRight;

        Engine::SceneObject& box = object.CreateChild("TextBox");
        box.rectTransform().SetAnchors({0, 0}, {1, 0});
        // With the pivot at the bottom, a taller text box grows upwards from the lower edge of the
        // window.
        box.rectTransform().SetPivot({0.5f, 0});
        box.rectTransform().SetSizeDelta({0, 100});
        box.AddComponent<Engine::CanvasGroup>();
        window.textBoxObj = &box.AddComponent<Animation::AnimatedObject>();
        window.windowRect = &box.rectTransform();
        window.outerHeight = 40;
        window.minTextHeight = 50;
        window.text = &AddLabel(box, "Text");
        window.titleObj = &box.CreateChild("TitlePlate");
        window.title = &AddLabel(*window.titleObj, "Title");
        // The eight numbers are the anchors at the start, min then max, followed by those at the
        // end. Showing rises from -0.1 to 0 and ends on the anchors set above; hiding goes the
        // same way back. The end of one has to match the start of the other, or the box jumps.
        window.textShowOffset = std::make_shared<Window::AnchorOffset>(0, -0.1f, 1, -0.1f, 0, 0, 1, 0);
        window.textHideOffset = std::make_shared<Window::AnchorOffset>(0, 0, 1, 0, 0, -0.1f, 1, -0.1f);

        Engine::SceneObject& column = object.CreateChild("Variants");
        column.rectTransform().SetAnchors({0.1f, 0.3f}, {0.9f, 0.7f});
        column.rectTransform().SetSizeDelta({0, 0});
        column.AddComponent<Engine::CanvasGroup>();
        column.AddComponent<Engine::VerticalLayoutGroup>();
        window.variantsObj = &column.AddComponent<Animation::AnimatedObject>();
        window.variantsShowSpacing = std::make_shared<Window::Spacing>(0, 10);
        window.variantsHideSpacing = std::make_shared<Window::Spacing>(10, 0);
        for (int i = 0; i < BUTTONS; ++i) {
            Engine::SceneObject& buttonObject = column.CreateChild("Variant" + std::to_string(i));
            buttonObject.rectTransform().SetAnchors({0, 1}, {1, 1});
            buttonObject.rectTransform().SetSizeDelta({0, 60});
            auto& image = buttonObject.AddComponent<Engine::Image>();
            image.raycastTarget = true;
            auto& variant = buttonObject.AddComponent<Reader::UI::DialogueVariant>();
            auto& button = buttonObject.AddComponent<folio::UI::PaidButton>();
            button.targetImage = &image;
            button.normalSprite = normalSprite;
            button.paidSprite = paidSprite;
            // One component plays both roles: the button to press and the change between the
            // normal and paid look.
            variant.button = &button;
            variant.paidLook = &button;
            variant.text = &AddLabel(buttonObject, "Text");
            variant.priceText = &AddLabel(buttonObject, "Price");
            variant.priceFormat = "{0} gems";
            variant.priceFormatBought = "bought";
            variant.oneLineHeight = 60;
            variant.textPadding = 8;
            variant.paidMargin = 100;
            // Equal limits fix the font size at 20, so a long answer cannot be made to fit by
            // shrinking it.
            variant.minFontSize = 20;
            variant.maxFontSize = 20;
            buttonObject.SetActive(false);
            window.variants.push_back(&variant);
        }

        // A child of the root and not of the window, so the window's own canvas group and the
        // SetActive(false) below do not reach it.
        Engine::SceneObject& character = root.CreateChild(name + "Character");
        character.rectTransform().SetAnchors({0, 0}, {0.5f, 0.8f});
        character.rectTransform().SetSizeDelta({0, 0});
        character.AddComponent<Engine::CanvasGroup>();
        window.characterObj = &character.AddComponent<Animation::AnimatedObject>();
        window.characterAnchor = &character.CreateChild("Anchor");
        // Slides in from the left by 0.2 of the parent's width: -0.2 to 0.3 becomes 0 to 0.5, the
        // anchors set above. The scaling goes with it, from 0.9 to 1 in x and y.
        window.characterShowOffset = std::make_shared<Window::AnchorOffset>(-0.2f, 0, 0.3f, 0.8f, 0, 0, 0.5f, 0.8f);
        window.characterHideOffset = std::make_shared<Window::AnchorOffset>(0, 0, 0.5f, 0.8f, -0.2f, 0, 0.3f, 0.8f);
        window.characterShowScaling = std::make_shared<Window::Scaling>(0.9f, 0.9f, 1, 1, 1, 1);
        window.characterHideScaling = std::make_shared<Window::Scaling>(1, 1, 1, 0.9f, 0.9f, 1);
        window.shifter = &shifter;
        object.SetActive(false);
        return window;
    }

    // Shared by the windows a test makes, so their shifts are recorded in one order and isRight
    // carries over from one window to the next.
    RecordingShifter shifter;
    // Two separate sprites without content, so the looks can be told apart by address alone.
    std::shared_ptr<const Engine::Sprite> normalSprite = std::make_shared<Engine::Sprite>();
    std::shared_ptr<const Engine::Sprite> paidSprite = std::make_shared<Engine::Sprite>();
};

}  // namespace folio::testing
