/*
 * Fetches the common settings and the loading picture's URL in two independent requests. The
 * settings are copied into fields that the static getters read through the registered instance,
 * while the URL goes to a queue of waiting callbacks. Both answer handlers hold a weak copy of
 * alive_ and return at once if the object has been destroyed meanwhile.
 */
#include "user/common_info.h"

#include "core/text.h"
#include "server/common_request.h"
#include "server/message_support.h"

namespace folio::User {
namespace {

CommonInfo* g_instance = nullptr;

}  // namespace

CommonInfo::CommonInfo(Server::IRequestSender& requests) : requests_(requests) {
    g_instance = this;
}

CommonInfo::~CommonInfo() {
    // A newer object may have registered itself since: if A and then B are constructed, destroying
    // A must leave B in place.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

CommonInfo* CommonInfo::instance() {
    return g_instance;
}

void CommonInfo::Load(std::function<void(bool)> callback) {
    callback_ = std::move(callback);
    Server::CommonRequest::RequestCommonInfo(
        requests_, [this, alive = std::weak_ptr<bool>(alive_)](bool success, const Json& record) {
            if (alive.expired()) {
                return;
            }
            if (success) {
                Apply(record);
            }
            // Moved out and cleared before the call, so the callback may start another Load
            // without its new callback being wiped. It also runs on failure, when the earlier
            // settings are kept.
            std::function<void(bool)> pending = std::move(callback_);
            callback_ = nullptr;
            if (pending) {
                pending(success);
            }
        });
}

void CommonInfo::Apply(const Json& record) {
    std::optional<std::string> audio = ReadString(record, "menu_audio");
    menuAudioLink_ = text::IsBlankOrNone(audio) ? std::nullopt : audio;
    storeLink_ = ReadString(record, "store_link");
    shareLink_ = ReadString(record, "share_link");
    ppLink_ = ReadString(record, "pp_link");
    directNovel_ = ReadString(record, "direct_novel");
    // Crosswise on purpose (see the header).
    showRateusChapter_ = Server::ReadInt32(record, "ads_chapter");
    showAdsChapter_ = Server::ReadInt32(record, "rateus_chapter");
}

void CommonInfo::GetLoadingImage(LoadingImageCallback callback) {
    // The outer optional says that an answer has arrived, the inner one whether it held a URL. An
    // answer without a URL is therefore kept too and not asked for again.
    if (loadingImage_) {
        if (callback) {
            callback(*loadingImage_);
        }
        return;
    }
    // An empty callback is queued as well, so a caller can start the request without waiting for
    // the result.
    loadimgCallback_.push_back(std::move(callback));
    if (loadimgPending_) {
        return;
    }
    loadimgPending_ = true;
    Server::CommonRequest::RequestLoadingImage(
        requests_, [this, alive = std::weak_ptr<bool>(alive_)](
                       bool success, const std::optional<std::string>& url) {
            if (alive.expired()) {
                return;
            }
            loadimgPending_ = false;
            std::vector<LoadingImageCallback> callbacks = std::move(loadimgCallback_);
            loadimgCallback_.clear();
            // After a failure the waiting callbacks are dropped without being called and nothing
            // is kept, so the next call sends a new request.
            if (!success) {
                return;
            }
            loadingImage_ = url;
            for (const auto& waiting : callbacks) {
                if (waiting) {
                    waiting(url);
                }
            }
        });
}

std::optional<std::string> CommonInfo::menuAudioLink() {
    return g_instance ? g_instance->menuAudioLink_ : std::nullopt;
}
std::optional<std::string> CommonInfo::storeLink() {
    return g_instance ? g_instance->storeLink_ : std::nullopt;
}
std::optional<std::string> CommonInfo::shareLink() {
    return g_instance ? g_instance->shareLink_ : std::nullopt;
}
std::optional<std::string> CommonInfo::privacyPolicyLink() {
    return g_instance ? g_instance->ppLink_ : std::nullopt;
}
std::optional<std::string> CommonInfo::directNovel() {
    return g_instance ? g_instance->directNovel_ : std::nullopt;
}
int32_t CommonInfo::showRateusChapter() {
    return g_instance ? g_instance->showRateusChapter_ : 0;
}
int32_t CommonInfo::showAdsChapter() {
    return g_instance ? g_instance->showAdsChapter_ : 0;
}

}  // namespace folio::User
