/*
 * Runs one chapter from loading to completion and sends its progress to the server. Init supplies
 * the services, SetNovel resets the chapter's state and ShowNovel displays it; saving stays
 * blocked until the UI reports its resources loaded. Page changes, application events and
 * SaveAndExit lead to SaveProgress, which lets one save run at a time and sends the save version
 * last received. The end of the pages leads to SendComplete, held back while a save is under way,
 * and a successful answer raises onChapterComplete or returns to the menu.
 */
#include "story/controller/reader_handler.h"

#include "core/json_utils.h"
#include "core/log.h"
#include "engine/application_events.h"
#include "loading/resources_container.h"
#include "user/local.h"
#include "user/user_storage.h"

namespace folio::Reader {
namespace {
constexpr std::string_view ERROR_INFO_KEY = "novel";
constexpr std::string_view READ_ERROR_MESSAGE = "Read novel error";
}  // namespace

// The listeners capture `this`, so they must be removed before the object goes.
ReaderHandler::~ReaderHandler() { Unsubscribe(); }

void ReaderHandler::Init(User::UserStorage& user, Server::IRequestSender& sender,
                         INovelLoader& novelLoader, IErrorReporter& error) {
    user_ = &user;
    sender_ = &sender;
    novelLoader_ = &novelLoader;
    error_ = &error;
}

void ReaderHandler::OnEnable() { Subscribe(); }

void ReaderHandler::OnDisable() {
    // With sender_ cleared, SaveProgress and SendComplete do nothing, even when the answer to an
    // earlier save arrives later. Init has to run again before progress can be sent.
    Unsubscribe();
    user_ = nullptr;
    sender_ = nullptr;
    if (resources != nullptr) {
        resources->UnloadAll();
    }
}

void ReaderHandler::Subscribe() {
    // Makes a repeated call harmless: without it each event would reach the handler twice. The
    // subscribed pointers remember where the handles belong, so they are removed from the right
    // object even if the public fields were changed meanwhile.
    Unsubscribe();
    if (reader != nullptr) {
        subscribedReader_ = reader;
        pageChangeHandle_ = reader->onPageChange.Add([this](const Page& page) { OnPageChange(page); });
        pagesEndHandle_ = reader->onPagesEnd.Add([this](bool noError) { OnPagesEnd(noError); });
    }
    if (readerUI != nullptr) {
        subscribedUI_ = readerUI;
        readErrorHandle_ = readerUI->onReadError.Add([this](const std::string&) { OnReadError(); });
    }
    if (application != nullptr) {
        subscribedApplication_ = application;
        focusHandle_ = application->onFocus.Add([this](bool focus) { OnApplicationFocus(focus); });
        pauseHandle_ = application->onPause.Add([this](bool pause) { OnApplicationPause(pause); });
        quitHandle_ = application->onQuit.Add([this] { OnApplicationQuit(); });
    }
}

void ReaderHandler::Unsubscribe() {
    if (subscribedReader_ != nullptr) {
        subscribedReader_->onPageChange.Remove(pageChangeHandle_);
        subscribedReader_->onPagesEnd.Remove(pagesEndHandle_);
        subscribedReader_ = nullptr;
    }
    if (subscribedUI_ != nullptr) {
        subscribedUI_->onReadError.Remove(readErrorHandle_);
        subscribedUI_->onResourcesLoaded.Remove(resourcesLoadedHandle_);
        resourcesLoadedHandle_ = 0;
        subscribedUI_ = nullptr;
    }
    if (subscribedApplication_ != nullptr) {
        subscribedApplication_->onFocus.Remove(focusHandle_);
        subscribedApplication_->onPause.Remove(pauseHandle_);
        subscribedApplication_->onQuit.Remove(quitHandle_);
        subscribedApplication_ = nullptr;
    }
}

void ReaderHandler::SetNovel(std::string_view csv, const Server::NovelInfo& novel,
                             const Server::ChapterInfo& chapterInfo) {
    novelInfo_ = novel;
    saveVersion_ = chapterInfo.saveVersion;
    chapterCompleteReward_ = chapterInfo.completeReward;

    // The auto-save interval counts from the load, so the first page changes do not save at once.
    lastSave_ = clock->Now();
    hasReadError_ = false;
    showVersionError_ = true;
    isLoaded_ = false;
    isSaving_ = false;
    completionWaiting_ = false;
    completing_ = false;

    errorInfo_ = Json::object();
    errorInfo_["novel_id"] = novel.id;
    errorInfo_["key"] = novel.key ? Json(*novel.key) : Json(nullptr);
    errorInfo_["chapter"] = novel.chapter;
    if (error_ != nullptr) {
        error_->SetInfo(ERROR_INFO_KEY, errorInfo_);
    }

    // Filled before both Init calls below, since the UI is given the set and OnPageChange looks
    // bought variants up in it.
    savedVariants_ = SavedVariants(chapterInfo.savedVariants.begin(), chapterInfo.savedVariants.end());
    readTime_ = chapterInfo.readTime;

    readerUI->Init(chapterInfo.aliasBuilders, savedVariants_,
                   [this](int32_t index, OnUseVariantResult onResult) {
                       TryUseVariant(index, std::move(onResult));
                   });
    reader->Init(csv, chapterInfo.parameters ? *chapterInfo.parameters : Json::object(),
                 chapterInfo.prices, chapterInfo.page);

    if (testMenu != nullptr) {
        if (user_ != nullptr && user_->isTester()) {
            testMenu->Show(novel.key, novelInfo_.chapter);
        } else {
            testMenu->Disable();
        }
    }
}

void ReaderHandler::ShowNovel(std::function<void()> onLoaded, Clock::TimePoint loadStartTime) {
    onLoaded_ = std::move(onLoaded);
    loadStartTime_ = loadStartTime;
    if (readerUI != nullptr) {
        subscribedUI_ = readerUI;
        // A handle of 0 means no subscription. Showing again before the resources arrived replaces
        // the old listener, so OnResourcesLoaded is not called twice for one event.
        if (resourcesLoadedHandle_ != 0) {
            readerUI->onResourcesLoaded.Remove(resourcesLoadedHandle_);
        }
        resourcesLoadedHandle_ = readerUI->onResourcesLoaded.Add([this] { OnResourcesLoaded(); });
        readerUI->Show();
    }
}

void ReaderHandler::OnResourcesLoaded() {
    // The callback is moved out before it runs, so it runs once. The member is then set to null
    // because a moved-from std::function has no specified state.
    if (auto onLoaded = std::move(onLoaded_)) {
        onLoaded_ = nullptr;
        onLoaded();
    }
    readerUI->onResourcesLoaded.Remove(resourcesLoadedHandle_);
    resourcesLoadedHandle_ = 0;
    loadTime_ = WholeSecondsSince(loadStartTime_);
    // Reading time starts here, which keeps the loading out of it; from here on SaveProgress is
    // also allowed to send.
    readTimeAnchor_ = clock->Now();
    isLoaded_ = true;
}

int32_t ReaderHandler::WholeSecondsSince(Clock::TimePoint from) const {
    // The cast drops the fraction: 59.9 seconds become 59.
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(clock->Now() - from).count());
}

void ReaderHandler::OnPageChange(const Page& page) {
    errorInfo_["page"] = page.id;
    if (error_ != nullptr) {
        error_->SetInfo(ERROR_INFO_KEY, errorInfo_);
    }
    // lastSave_ moves only when a save is really sent, so one that SaveProgress skips is tried
    // again on the next page change.
    if (clock->Now() - lastSave_ >= std::chrono::seconds(AUTO_SAVE_INTERVAL)) {
        SaveProgress();
    }
    hasPayVariants_ = false;
    if (page.variants) {
        for (const Variant& variant : *page.variants) {
            // Counts a variant that has a price, is not bought yet and whose condition holds. The
            // condition comes last, so it is evaluated only for the variants that could still cost
            // something.
            if (variant.price > 0 && !(variant.priceKey && savedVariants_.contains(*variant.priceKey)) &&
                reader->ExecuteCondition(variant)) {
                hasPayVariants_ = true;
                break;
            }
        }
    }
    onPageChanged.Invoke();
}

void ReaderHandler::AddReadTime() {
    const int32_t seconds = WholeSecondsSince(readTimeAnchor_);
    // The anchor is not moved here; that is up to the caller. A clock that was set back gives a
    // negative span and adds nothing.
    if (seconds > 0) {
        readTime_ += seconds;
    }
}

void ReaderHandler::SaveProgress() {
    // Nothing is sent before loading ends, without a page, after a read error, or while another
    // save is unanswered, as two saves at once would carry the same version.
    if (reader == nullptr || reader->currentPage() == nullptr || hasReadError_ || isSaving_ ||
        !isLoaded_ || sender_ == nullptr) {
        return;
    }
    isSaving_ = true;
    lastSave_ = clock->Now();
    AddReadTime();
    // The next save then adds only the time since this one: saves 30 and 50 seconds after loading
    // add 30 and 20.
    readTimeAnchor_ = clock->Now();
    // The answer may come after the handler is gone, so the callback checks this token before it
    // touches `this`.
    std::weak_ptr<const void> alive = LivenessToken();
    Server::NovelSavesRequest::RequestSave(
        *sender_, novelInfo_.key.value_or(""), reader->currentPage()->id, readTime_, loadTime_,
        JSONUtils::ValueToNode(reader->GetParameters()), saveVersion_,
        [this, alive](bool success, const std::optional<int64_t>& newVersion) {
            if (!alive.expired()) {
                OnSaveComplete(success, newVersion);
            }
        });
}

void ReaderHandler::OnSaveComplete(bool /*success*/, const std::optional<int64_t>& newVersion) {
    isSaving_ = false;
    // The new version decides, not the success flag. A waiting completion is sent only now because
    // it has to carry that version; without one it is dropped.
    if (newVersion) {
        saveVersion_ = *newVersion;
        if (completionWaiting_) {
            completionWaiting_ = false;
            SendComplete();
        }
    } else {
        completionWaiting_ = false;
        ShowVersionError();
    }
}

void ReaderHandler::ShowVersionError() {
    // SaveAndExit clears the flag, so the late answer to its save does not open a window over the
    // menu. SetNovel sets it again.
    if (!showVersionError_) {
        return;
    }
    std::weak_ptr<const void> alive = LivenessToken();
    if (dialogueWindow == nullptr) {
        LoadMenu();
        return;
    }
    dialogueWindow->Show(Lang::Local::Tr("The save is out of date, you will be returned to the menu"),
                         Lang::Local::Tr("Ok"), [this, alive] {
                             if (!alive.expired()) {
                                 LoadMenu();
                             }
                         });
}

void ReaderHandler::SaveAndExit() {
    // Cleared before the save, whose answer may already call ShowVersionError. The save is started
    // before LoadMenu because it reads the current page and parameters.
    showVersionError_ = false;
    SaveProgress();
    onReadExit.Invoke();
    LoadMenu();
}

void ReaderHandler::LoadMenu() {
    if (readerUI != nullptr) {
        readerUI->Hide(true);
    }
    if (error_ != nullptr) {
        error_->RemoveInfo(ERROR_INFO_KEY);
    }
    if (novelLoader_ != nullptr) {
        novelLoader_->LoadMenu(novelInfo_.key);
    }
}

void ReaderHandler::OnPagesEnd(bool noError) {
    if (!noError) {
        OnReadError();
        return;
    }
    onPagesEnd.Invoke();
    AddReadTime();
    completing_ = true;
    // A completion sent now would carry a version that the running save is about to replace, so
    // OnSaveComplete sends it instead.
    if (isSaving_) {
        completionWaiting_ = true;
        return;
    }
    SendComplete();
}

void ReaderHandler::SendComplete() {
    if (sender_ == nullptr) {
        return;
    }
    // Works on a copy: the temporary parameters are left out of the completion, while the reader
    // keeps them and ordinary saves still include them.
    ParameterMap data = reader->GetParameters();
    for (std::string_view key : Page::tmpParameters) {
        if (const auto found = data.find(key); found != data.end()) {
            data.erase(found);
        }
    }
    std::weak_ptr<const void> alive = LivenessToken();
    Server::NovelSavesRequest::RequestComplete(
        *sender_, novelInfo_.key.value_or(""), readTime_, JSONUtils::ValueToNode(data), saveVersion_,
        [this, alive](bool success, const Server::NovelSavesRequest::CompletedInfo& info) {
            if (!alive.expired()) {
                OnCompleteRequest(success, info);
            }
        });
}

void ReaderHandler::OnReadError() {
    // Both the reader and the UI can report an error, but the window is shown once per chapter.
    // The flag also stops further saves until the next SetNovel.
    if (hasReadError_) {
        return;
    }
    hasReadError_ = true;
    if (error_ != nullptr) {
        error_->ShowErrorMessage(READ_ERROR_MESSAGE, Server::ErrorType::FatalClient);
    }
}

void ReaderHandler::OnCompleteRequest(bool /*success*/,
                                      const Server::NovelSavesRequest::CompletedInfo& info) {
    completing_ = false;
    if (!info.success) {
        ShowVersionError();
        return;
    }
    if (analytics != nullptr) {
        analytics->ChapterRead(novelInfo_.key, novelInfo_.chapter);
    }
    // With nobody listening there is no one to call ContinueRead, so the handler goes back to the
    // menu itself.
    if (onChapterComplete.Empty()) {
        LoadMenu();
        return;
    }
    // Kept for ContinueRead, which loads it; an empty value leads to the menu.
    nextNovel_ = info.hasNext ? std::optional<Server::NovelInfo>(info.nextNovel) : std::nullopt;
    onChapterComplete.Invoke(novelInfo_, nextNovel_);
}

void ReaderHandler::ContinueRead() {
    if (nextNovel_ && novelLoader_ != nullptr) {
        novelLoader_->PrepareLoad(*nextNovel_);
    } else {
        LoadMenu();
    }
}

void ReaderHandler::TryUseVariant(int32_t index, OnUseVariantResult onResult) {
    const Page* page = reader->currentPage();
    if (page == nullptr || !page->variants || index < 0 ||
        static_cast<size_t>(index) >= page->variants->size()) {
        Log::Error("No variant " + std::to_string(index) + " on the current page");
        return;
    }
    const Variant& variant = (*page->variants)[static_cast<size_t>(index)];
    // An owned string, because the variant's texts are views that may be gone when the purchase is
    // answered.
    const std::string priceKey(variant.priceKey.value_or(""));
    // A free or already bought variant succeeds at once, with no gems taken and no request sent.
    if (variant.price <= 0 || savedVariants_.contains(priceKey)) {
        onResult(UseVariantResult::Success);
        return;
    }
    if (user_ == nullptr || !user_->gems().Consume(variant.price)) {
        onResult(UseVariantResult::NotPaid);
        return;
    }
    std::weak_ptr<const void> alive = LivenessToken();
    Server::NovelRequest::RequestBuyVariant(
        *sender_, novelInfo_.key.value_or(""), priceKey, page->id, std::string(variant.type),
        [this, alive, priceKey, onResult = std::move(onResult)](bool success) {
            if (alive.expired()) {
                return;
            }
            if (success) {
                // Remembered before the result is reported, so choosing it again costs nothing.
                // The added Paid flag tells this success from a free one, which gives Success
                // alone.
                savedVariants_.insert(priceKey);
                onResult(UseVariantResult::Success | UseVariantResult::Paid);
            } else {
                onResult(UseVariantResult::None);
            }
        });
}

void ReaderHandler::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        // Time away from the application is not reading time.
        readTimeAnchor_ = clock->Now();
    }
    SaveProgress();
}

void ReaderHandler::OnApplicationPause(bool pause) {
    // The anchor moves before the save: after 60 seconds away, SaveProgress would otherwise add
    // those 60 to the reading time.
    if (!pause) {
        readTimeAnchor_ = clock->Now();
    }
    SaveProgress();
}

// Only starts the save; nothing here waits for the answer.
void ReaderHandler::OnApplicationQuit() { SaveProgress(); }

}  // namespace folio::Reader
