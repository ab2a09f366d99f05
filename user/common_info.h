#pragma once
// The server's common settings and the loading picture, fetched while the menu loads and
// reached through the static instance.
//
// The two chapter thresholds are read crosswise, as the server's deployments expect:
// "ads_chapter" is the rate-us threshold and "rateus_chapter" the interstitial threshold.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "server/request_sender.h"

namespace folio::User {

class CommonInfo {
public:
    using LoadingImageCallback = std::function<void(const std::optional<std::string>& url)>;

    explicit CommonInfo(Server::IRequestSender& requests);
    ~CommonInfo();
    CommonInfo(const CommonInfo&) = delete;
    CommonInfo& operator=(const CommonInfo&) = delete;

    static CommonInfo* instance();

    // Sends "common_info"; on success takes its seven values; then `callback(success)`.
    void Load(std::function<void(bool)> callback);
    // The loading picture's URL (none when the server has none). One "loadimg" request
    // serves every caller that asks before it is answered; the answer is kept for the run.
    void GetLoadingImage(LoadingImageCallback callback);

    // Empty (none, 0) until the first successful load, and without an instance.
    static std::optional<std::string> menuAudioLink();
    static std::optional<std::string> storeLink();
    static std::optional<std::string> shareLink();
    static std::optional<std::string> privacyPolicyLink();
    static std::optional<std::string> directNovel();
    static int32_t showRateusChapter();
    static int32_t showAdsChapter();

private:
    void Apply(const Json& record);

    Server::IRequestSender& requests_;
    std::function<void(bool)> callback_;
    std::optional<std::string> menuAudioLink_;
    std::optional<std::string> storeLink_;
    std::optional<std::string> shareLink_;
    std::optional<std::string> ppLink_;
    std::optional<std::string> directNovel_;
    int32_t showRateusChapter_ = 0;
    int32_t showAdsChapter_ = 0;
    std::vector<LoadingImageCallback> loadimgCallback_;
    bool loadimgPending_ = false;
    std::optional<std::optional<std::string>> loadingImage_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folio::User
