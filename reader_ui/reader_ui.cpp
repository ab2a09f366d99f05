/*
 * Takes the reader's pages one at a time through a view. PrepareView picks the view and waits for
 * the outgoing one to finish, PreparePage starts a routine that loads what the page needs,
 * OnResourcesLoaded reveals it and plays the background animation, and OnBackEnd hands the page to
 * the view, whose read signal leads through NextPage back to PrepareView. A generation number ties
 * the delayed steps to the page they began for. Alias tables, updated as reader parameters change,
 * supply resource names and fill placeholders in text. Hide abandons the page under way and
 * reports when everything has ended.
 */
#include "reader_ui/reader_ui.h"

#include "core/log.h"
#include "core/regex.h"
#include "core/text.h"
#include "engine/scene_object.h"
#include "story/table_error.h"

namespace folio::Reader::UI {
namespace {

// A placeholder name: word characters (letters with their combining marks, digits, connector
// punctuation such as the underscore) and hyphens.
const Regex& AliaseRegexp() {
    // Built once and reused. In `{hero-name}` group 1 is `hero-name`; `{two words}` does not
    // match, because a space is outside the class.
    static const Regex regex(R"(\{([\p{L}\p{Mn}\p{Nd}\p{Pc}\-]+?)\})");
    return regex;
}

}  // namespace

ReaderUI::~ReaderUI() {
    Unsubscribe();
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
}

void ReaderUI::Unsubscribe() {
    if (subscribedReader_ != nullptr) {
        subscribedReader_->onParamChange.Remove(paramChangeHandle_);
        subscribedReader_->onParamRemoved.Remove(paramRemovedHandle_);
        subscribedReader_ = nullptr;
    }
}

void ReaderUI::Init(const std::optional<std::string>& aliasBuilders,
                    const SavedVariants& savedVariants, CanUseVariants canUseVariants) {
    canUseVariants_ = std::move(canUseVariants);
    ParseAliasBuilders(aliasBuilders ? std::string_view(*aliasBuilders) : std::string_view());
    // Init may run again, perhaps with another reader, so the old listeners go before new ones are
    // added.
    Unsubscribe();
    if (reader != nullptr) {
        subscribedReader_ = reader;
        paramChangeHandle_ = reader->onParamChange.Add(
            [this](std::string_view key, const Value& value) { HandleParamChanged(key, value); });
        paramRemovedHandle_ =
            reader->onParamRemoved.Add([this](std::string_view key) { HandleParam(key); });
    }
    unknownViews_.clear();
    for (ViewBehaviour* view : behaviours) {
        view->Init(*this, savedVariants);
    }
}

// A definition without parameters becomes an alias at once; one with parameters is only registered
// here and is built when one of them changes. Existing aliases stay until they are overwritten,
// reset or cleared by Hide.
void ReaderUI::ParseAliasBuilders(std::string_view text) {
    // This index holds plain pointers to builders owned by builders_, so it is emptied first.
    aliasBuiders_.clear();
    builders_.clear();
    ForEachAliasDefinition(text, [&](std::string_view target, std::string_view key,
                                     std::string_view value) {
        auto builder = std::make_unique<AliasBuilder>(stringBuilder_, std::string(target),
                                                      std::string(key), value);
        if (builder->hasParams()) {
            builder->Register(aliasBuiders_);
            builders_.push_back(std::move(builder));
        } else {
            SetAlias(target, key, value);
        }
    });
}

void ReaderUI::HandleParamChanged(std::string_view key, const Value& /*value*/) { HandleParam(key); }

// Serves both changed and removed parameters: each builder that uses the key is run again on the
// full parameter set, which is why the new value itself is not needed. When Build returns false
// the alias is removed, and GetResName falls back to the plain name.
void ReaderUI::HandleParam(std::string_view key) {
    const auto found = aliasBuiders_.find(key);
    if (found == aliasBuiders_.end() || reader == nullptr) {
        return;
    }
    for (const AliasBuilder* builder : found->second) {
        if (builder->Build(reader->GetParameters(), built_)) {
            SetAlias(built_.type, built_.key, built_.value);
        } else {
            ResetAlias(built_.type, built_.key);
        }
    }
}

void ReaderUI::SetAlias(std::string_view target, std::string_view key, std::string_view value) {
    auto map = aliases_.find(target);
    if (map == aliases_.end()) {
        map = aliases_.emplace(std::string(target), AliasMap{}).first;
    }
    auto entry = map->second.find(key);
    if (entry == map->second.end()) {
        map->second.emplace(std::string(key), std::string(value));
    } else {
        entry->second.assign(value);
    }
}

void ReaderUI::ResetAlias(std::string_view target, std::string_view key) {
    const auto map = aliases_.find(target);
    if (map == aliases_.end()) {
        return;
    }
    if (const auto entry = map->second.find(key); entry != map->second.end()) {
        map->second.erase(entry);
    }
}

// A name with no alias is its own resource name: if `park` maps to `park_night` for this target
// the result is `park_night`, otherwise `park`.
std::string ReaderUI::GetResName(std::string_view target, std::string_view name) const {
    const auto map = aliases_.find(target);
    if (map != aliases_.end()) {
        if (const auto entry = map->second.find(name); entry != map->second.end()) {
            return entry->second;
        }
    }
    return std::string(name);
}

// Copies the text between matches and puts the alias in place of each placeholder. With `name` set
// to `Rex`, `Hi, {Name}!` matches from 4 to 10 and gives `Hi, Rex!`; with no such alias the
// placeholder is dropped, giving `Hi, !`. The name is lowercased before the lookup, so only
// lower-case keys can match.
std::string ReaderUI::ReplaceAliases(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto titles = aliases_.find(TARGET_TEXT);
    const AliasMap* map = titles != aliases_.end() ? &titles->second : nullptr;
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    AliaseRegexp().ForEach(text, [&](const Regex::Match& m) {
        out.append(text.substr(copied, m.Start() - copied));
        if (map != nullptr) {
            const std::string name = text::ToLower(text::Trim(m.Group(1)));
            if (const auto entry = map->find(name); entry != map->end()) {
                out.append(entry->second);
            }
        }
        copied = m.End();
    });
    out.append(text.substr(copied));
    return out;
}

ViewBehaviour* ReaderUI::FindViewBehaviour(std::string_view viewKey) const {
    for (ViewBehaviour* view : behaviours) {
        if (view->viewKey() == viewKey) {
            return view;
        }
    }
    return nullptr;
}

void ReaderUI::Show() {
    sceneObject().SetActive(true);
    SetEnabled(true);
    allProcessesEnd_ = false;
    PrepareView();
}

void ReaderUI::PrepareView() {
    const Page* page = reader != nullptr ? reader->currentPage() : nullptr;
    if (page == nullptr) {
        return;
    }
    std::string key = reader->view();
    if (key.empty()) {
        key = MAIN_VIEW_KEY;
    }
    // A page for the view already showing skips the switch. If the key is unknown while a view is
    // showing, nextView_ stays null and that view takes the page.
    if (currentView_ == nullptr || key != currentView_->viewKey()) {
        nextView_ = FindViewBehaviour(key);
        if (nextView_ == nullptr) {
            // The insert succeeds only the first time, so an unknown key is logged once until Init
            // clears the set.
            if (unknownViews_.insert(key).second) {
                LogTableError("Unknown view `" + key + "` on page " + text::IntToString(page->id));
            }
            // With no view showing yet, the main view takes the page.
            if (currentView_ == nullptr) {
                nextView_ = FindViewBehaviour(MAIN_VIEW_KEY);
            }
        }
        if (nextView_ != nullptr && currentView_ != nullptr) {
            currentView_->SetActive(false);
            // The next view must not appear while the old one is still finishing. If it is already
            // done after SetActive, no later signal is awaited and the page is prepared right
            // away.
            if (!currentView_->allProcessesEnd()) {
                currentView_->onProcessedEnd = [this] { PreparePage(); };
                return;
            }
        }
    }
    PreparePage();
}

void ReaderUI::PreparePage() {
    if (currentView_ != nullptr) {
        // The hook has done its work; left in place, a later end of this view would prepare the
        // page again.
        currentView_->onProcessedEnd = nullptr;
    }
    if (nextView_ != nullptr) {
        currentView_ = nextView_;
        currentView_->SetActive(true);
        nextView_ = nullptr;
    }
    if (currentView_ == nullptr) {
        Log::Error("The reader scene has no view to show pages");
        return;
    }
    // Callbacks still pending for an earlier page compare their saved number with this one and
    // drop out.
    ++generation_;
    StopRoutine(prepareRoutine_);
    prepareRoutine_ = StartRoutine(PreparePageRoutine([this] { OnResourcesLoaded(); }));
}

Engine::Routine ReaderUI::PreparePageRoutine(std::function<void()> onLoaded) {
    // Saved now because generation_ may move on during the waits below.
    const uint64_t generation = generation_;
    std::exception_ptr failure;
    try {
        const Page& page = *reader->currentPage();
        std::vector<Engine::Routine> prepare;
        currentView_->PreparePage(page, prepare);
        co_await Engine::RunInOrder(std::move(prepare));

        std::vector<Engine::Routine> loads;
        if (const std::string bgImage = reader->bgImage(); !bgImage.empty() && backUI != nullptr) {
            std::string name = GetResName(TARGET_BG, bgImage);
            // Compared after alias replacement, so a changed alias loads a new image even when the
            // page's own name is the same. An empty name keeps the current background.
            if (name != backUI->key()) {
                loads.push_back(backUI->LoadImage(std::move(name)));
            }
        }
        if (const std::string bgEffect = reader->bgEffect();
            !bgEffect.empty() && backEffect != nullptr) {
            std::string name = GetResName(TARGET_EFFECT, bgEffect);
            if (name != backEffect->key()) {
                loads.push_back(backEffect->LoadEffect(std::move(name)));
            }
        }
        if (const std::string bgSound = reader->bgSound(); !bgSound.empty() && sound != nullptr) {
            // The marker value stops the sound, whereas an empty name leaves the current one
            // playing.
            if (bgSound == NO_BG_SOUND) {
                sound->Stop();
            } else if (std::string name = GetResName(TARGET_SOUND, bgSound);
                       !sound->IsCurrent(name)) {
                loads.push_back(sound->LoadClip(std::move(name)));
            }
        }
        currentView_->LoadResources(page, loads);
        co_await Engine::RunInOrder(std::move(loads));
        if (releaseUnusedAssets) {
            co_await releaseUnusedAssets();
        }
        co_await Engine::NextFrame();
    } catch (const std::exception&) {
        // A table error, or an asset the page names that the chapter lacks: either way the page
        // will never show.
        failure = std::current_exception();
    }
    if (failure) {
        ReportReadError(failure);
        co_return;
    }
    // Another page or Hide may have taken over during the waits; this page must then not be
    // revealed.
    if (generation == generation_) {
        onLoaded();
    }
}

// Rethrowing is how the message is read out of an exception_ptr; listeners get just the text,
// while the log gets the exception itself.
void ReaderUI::ReportReadError(std::exception_ptr failure) {
    Log::Exception(failure);
    std::string message;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        message = e.what();
    }
    onReadError.Invoke(message);
}

void ReaderUI::OnResourcesLoaded() {
    onResourcesLoaded.Invoke();
    // Only what is marked as loading is revealed; a background, effect or sound carried over from
    // the previous page is left alone.
    if (backUI != nullptr && backUI->isLoading()) {
        backUI->ShowImage();
    }
    if (backEffect != nullptr && backEffect->isLoading()) {
        backEffect->ShowEffect();
    }
    if (sound != nullptr && sound->isLoading()) {
        sound->Play();
    }
    if (currentView_ == nullptr) {
        return;
    }
    currentView_->OnStateUpdated(ViewBehaviour::ShowState::ResourcesLoaded);
    const std::string bgAnim = reader->bgAnim();
    // With no background, or with the wanted animation already current, there is no end of
    // animation to wait for, so the page goes on directly.
    if (backUI == nullptr || backUI->currentAnimation() == bgAnim) {
        OnBackEnd();
        return;
    }
    const uint64_t generation = generation_;
    // The animation may end after this object is gone or the page has been replaced. The token is
    // tested first because generation_ can only be read while the object lives.
    std::weak_ptr<const void> alive = LivenessToken();
    backUI->Play(bgAnim, [this, alive, generation] {
        if (!alive.expired() && generation == generation_) {
            OnBackEnd();
        }
    });
}

void ReaderUI::OnBackEnd() {
    if (backUI != nullptr) {
        // The previous image and effect are kept until the animation has ended and are released
        // only here.
        backUI->UnloadPrev();
    }
    if (backEffect != nullptr) {
        backEffect->UnloadPrev();
    }
    onBackEnd.Invoke();
    if (currentView_ == nullptr) {
        return;
    }
    // Set before the state update, so a page that the view reports as read during that call still
    // advances.
    currentView_->onPageReaded = [this] { NextPage(); };
    currentView_->OnStateUpdated(ViewBehaviour::ShowState::BackgroundPlayed);
}

void ReaderUI::PostWait(PlayerWait wait) {
    if (wait.view.empty() && currentView_ != nullptr) {
        wait.view = std::string(currentView_->viewKey());
    }
    // Without a registry, a local counter still gives each wait its own serial.
    wait.serial = waits != nullptr ? waits->Post(this, wait) : ++waitSerial_;
    waiting_ = std::move(wait);
}

void ReaderUI::ClearWait() {
    waiting_.reset();
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
}

void ReaderUI::NextPage() {
    ClearWait();
    if (currentView_ != nullptr) {
        // Cleared so that a second signal from the same page cannot advance the reader twice.
        currentView_->onPageReaded = nullptr;
    }
    try {
        reader->Next();
    } catch (const TableError&) {
        ReportReadError(std::current_exception());
        return;
    }
    // When the reader has no further page, the view is left as it is until Hide.
    if (reader->currentPage() != nullptr) {
        PrepareView();
    }
}

// Wraps the outcome in one callback that runs at once when no check is set, or whenever the check
// answers. A refusal skips the reader but still reaches onResult; a table error goes to
// onReadError instead.
void ReaderUI::AcceptVariant(int32_t key, OnUseVariantResult onResult) {
    auto apply = [this, key, onResult = std::move(onResult),
                  alive = LivenessToken()](UseVariantResult result) {
        if (alive.expired()) {
            return;
        }
        if (HasFlag(result, UseVariantResult::Success)) {
            // Raised before the reader takes the answer, so listeners can still look it up on the
            // current page.
            onVariantAccepted.Invoke(key);
            try {
                reader->AcceptVariant(key);
            } catch (const TableError&) {
                ReportReadError(std::current_exception());
                return;
            }
        }
        if (onResult) {
            onResult(result);
        }
    };
    if (canUseVariants_) {
        canUseVariants_(key, std::move(apply));
    } else {
        apply(UseVariantResult::Success);
    }
}

void ReaderUI::AcceptField(std::string_view value) {
    // The same order as for answers: listeners hear the value before the reader takes it.
    onFieldAccepted.Invoke(value);
    reader->AcceptValue(value);
}

void ReaderUI::Hide(bool clearAliases) {
    allProcessesEnd_ = false;
    // An inactive reader has nothing to wind down, but whoever waits for the end still gets the
    // signal, during this very call.
    if (!isActiveAndEnabled()) {
        allProcessesEnd_ = true;
        onProcessedEnd.Invoke();
        return;
    }
    // A page being prepared is abandoned: it must not appear on a view that is going away.
    ++generation_;
    StopRoutine(prepareRoutine_);
    nextView_ = nullptr;
    ClearWait();
    if (clearAliases) {
        aliases_.clear();
    }
    if (currentView_ == nullptr) {
        OnProcessesEnd();
        return;
    }
    // The outgoing view may still report its page as read while it finishes; without its hook that
    // no longer turns the page.
    currentView_->onPageReaded = nullptr;
    currentView_->SetActive(false);
    // The view may finish inside SetActive or later; either way OnProcessesEnd does the rest of
    // the teardown.
    if (currentView_->allProcessesEnd()) {
        OnProcessesEnd();
    } else {
        currentView_->onProcessedEnd = [this] { OnProcessesEnd(); };
    }
}

void ReaderUI::OnProcessesEnd() {
    if (currentView_ != nullptr) {
        currentView_->onProcessedEnd = nullptr;
        // With no current view, the next Show picks one afresh and has no old view to wait for.
        currentView_ = nullptr;
    }
    sceneObject().SetActive(false);
    if (backUI != nullptr) {
        backUI->UnloadAll();
    }
    if (backEffect != nullptr) {
        backEffect->UnloadAll();
    }
    if (sound != nullptr) {
        sound->Dispose();
    }
    // Set before the event, so a listener that checks the flag already sees the end.
    allProcessesEnd_ = true;
    onProcessedEnd.Invoke();
}

}  // namespace folio::Reader::UI
