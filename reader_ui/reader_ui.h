#pragma once
// The reader UI coordinator: turns the reader's current page into screen state. For each page
// it picks the view by the page's view key, lets it prepare, loads the background picture,
// effect and music with the view's own resources, plays the background animation and hands
// the page to the view; when the view reports the page as read it takes the next turn. It
// also owns the chapter's aliases: resource renamings per target, and text placeholders that
// story variables fill in.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/event.h"
#include "engine/component.h"
#include "reader_ui/alias_builder.h"
#include "reader_ui/background_parts.h"
#include "reader_ui/player_wait.h"
#include "reader_ui/view_behaviour.h"
#include "story/reader.h"
#include "story/use_variant_result.h"

namespace folio::Reader::UI {

class ReaderUI : public Engine::Component {
public:
    static constexpr std::string_view NO_BG_SOUND = "silence";
    static constexpr std::string_view NO_BG_EFFECT = "none";
    static constexpr std::string_view TARGET_TEXT = "title";
    static constexpr std::string_view TARGET_BG = "back";
    static constexpr std::string_view TARGET_IMG = "img";
    static constexpr std::string_view TARGET_SOUND = "sound";
    static constexpr std::string_view TARGET_EFFECT = "effect";
    static constexpr std::string_view MAIN_VIEW_KEY = "main";

    using AliasBuilder = UI::AliasBuilder;
    using OnUseVariantResult = std::function<void(UseVariantResult)>;
    using CanUseVariants = std::function<void(int32_t index, OnUseVariantResult onResult)>;
    using AliasMap = std::map<std::string, std::string, std::less<>>;
    using AliasTable = std::map<std::string, AliasMap, std::less<>>;

    ReaderUI() : Component(Engine::Tick::None) {}
    ~ReaderUI() override;

    // Set in the scene. The background parts may be absent.
    ::folio::Reader::Reader* reader = nullptr;
    INovelBackUI* backUI = nullptr;
    INovelBackEffect* backEffect = nullptr;
    ISoundTransition* sound = nullptr;
    std::vector<ViewBehaviour*> behaviours;
    // A routine that releases the assets no longer in use; none when there is nothing to do.
    std::function<Engine::Routine()> releaseUnusedAssets;
    // The program's registry of player waits: the page's waits are posted there too. May be absent.
    ::folio::UI::PlayerWaits* waits = nullptr;

    Event<> onBackEnd;
    Event<> onResourcesLoaded;
    Event<> onProcessedEnd;
    // A table error ended a turn or a page's preparation (after it was logged as a failure):
    // the page will never be shown, so the chapter cannot go on.
    Event<const std::string&> onReadError;
    // A variant of the current page has been allowed and is about to be applied (its index in
    // the page's variants), and an answer has been typed: the reading history keeps both.
    Event<int32_t> onVariantAccepted;
    Event<std::string_view> onFieldAccepted;

    bool allProcessesEnd() const { return allProcessesEnd_; }
    ViewBehaviour* currentView() const { return currentView_; }
    ViewBehaviour* nextView() const { return nextView_; }
    const AliasTable& aliases() const { return aliases_; }

    void Init(const std::optional<std::string>& aliasBuilders, const SavedVariants& savedVariants,
              CanUseVariants canUseVariants);
    void Show();
    void Hide(bool clearAliases);

    std::string ReplaceAliases(std::string_view text);
    std::string GetResName(std::string_view target, std::string_view name) const;
    void AcceptVariant(int32_t key, OnUseVariantResult onResult);
    void AcceptField(std::string_view value);
    void SetParam(std::string_view key, std::string_view value) { reader->SetParam(key, value); }
    void ResetParam(std::string_view key) { reader->ResetParam(key); }
    void FilterVariants(const Page& page, std::vector<VariantChoice>& outList) {
        reader->FilterVariants(page, outList);
    }

    // The page on screen waits for the player (posted by its window), or nothing does.
    const std::optional<PlayerWait>& waiting() const { return waiting_; }
    void PostWait(PlayerWait wait);
    void ClearWait();

    void ParseAliasBuilders(std::string_view aliasBuilders);
    void HandleParamChanged(std::string_view key, const Value& value);
    void HandleParam(std::string_view key);
    void SetAlias(std::string_view target, std::string_view key, std::string_view value);
    void ResetAlias(std::string_view target, std::string_view key);
    ViewBehaviour* FindViewBehaviour(std::string_view viewKey) const;

private:
    void OnProcessesEnd();
    void PrepareView();
    void PreparePage();
    void OnResourcesLoaded();
    void OnBackEnd();
    void NextPage();
    Engine::Routine PreparePageRoutine(std::function<void()> onLoaded);
    void ReportReadError(std::exception_ptr failure);
    void Unsubscribe();

    ViewBehaviour* currentView_ = nullptr;
    ViewBehaviour* nextView_ = nullptr;
    AliasTable aliases_;
    std::vector<std::unique_ptr<AliasBuilder>> builders_;
    AliasBuilderMap aliasBuiders_;
    std::string stringBuilder_;
    AliasBuilder::Built built_;
    CanUseVariants canUseVariants_;
    EventHandle paramChangeHandle_ = 0;
    EventHandle paramRemovedHandle_ = 0;
    ::folio::Reader::Reader* subscribedReader_ = nullptr;
    Engine::RoutineHandle prepareRoutine_;
    // Changes whenever a preparation starts or the coordinator hides, so that callbacks of an
    // abandoned page (the background animation's end) do nothing.
    uint64_t generation_ = 0;
    bool allProcessesEnd_ = false;
    std::set<std::string, std::less<>> unknownViews_;
    std::optional<PlayerWait> waiting_;
    uint64_t waitSerial_ = 0;
};

}  // namespace folio::Reader::UI
