#pragma once
// The novel catalog the server sent last: the novels by key, their groups in the order the
// catalog names them (read novels once more in a last group "readed"), the banner's novel, and
// the records the server pushes in any answer, which replace the stored ones and are announced
// on `onNovelUpdate`. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/event.h"
#include "loading/flow_seams.h"
#include "server/listener_converter.h"
#include "server/novel_request.h"

namespace folio::UI {
class Shutter;
}

namespace folio::Menu::UI {

class NovelList final : public Loading::INovelList {
public:
    // The group every read novel is listed in as well, after all the others.
    static constexpr const char* READED_GROUP = "readed";

    using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;
    using Novels = std::map<std::string, Server::NovelInfo, std::less<>>;

    // `shutter` (may be null): its next close releases the list (Dispose), so a list made at
    // start-up holds nothing from before the first load.
    NovelList(Server::IRequestSender& requests, Server::IResponseCallbacksContainer& listeners,
              folio::UI::Shutter* shutter);
    ~NovelList() override;
    NovelList(const NovelList&) = delete;
    NovelList& operator=(const NovelList&) = delete;

    // Sends "novels"; on success Init with its answer; then `callback(success)`.
    std::shared_ptr<Server::IProgressHandle> LoadNovels(std::function<void(bool)> callback) override;
    const Server::NovelInfo* FindNovel(std::string_view key) const override;

    // Replaces the catalog, its groups and the banner's novel, and listens for pushed records.
    void Init(const std::vector<Server::NovelInfo>& novels, std::optional<std::string> lastNovel);
    // Empties the groups, forgets the banner's novel, stops listening and drops every
    // `onNovelUpdate` subscriber.
    void Dispose();

    // Insertion-ordered: the order in which the catalog first names each group.
    const Groups& novelGroups() const { return groups_; }
    const Novels& novelList() const { return novels_; }
    // The catalog's keys in answer order (the catalog's first novel is front()).
    const std::vector<std::string>& novelOrder() const { return order_; }
    const std::optional<std::string>& lastNovel() const { return lastNovel_; }
    // Expires with the list: subscribers that may outlive it check it before unsubscribing.
    std::weak_ptr<const void> LivenessToken() const { return alive_; }

    // After a pushed record replaced (or added) the stored one. Groups do not change.
    Event<const Server::NovelInfo&> onNovelUpdate;

private:
    void OnNovelInfo(const Server::NovelInfo& info);

    Server::IRequestSender& requests_;
    Server::IResponseCallbacksContainer& listeners_;
    folio::UI::Shutter* shutter_;
    EventHandle shutterHandle_ = 0;
    std::weak_ptr<const void> shutterAlive_;
    Groups groups_;
    Novels novels_;
    std::vector<std::string> order_;
    std::optional<std::string> lastNovel_;
    std::unique_ptr<Server::ListenerConverter<Server::NovelInfo>> infoListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folio::Menu::UI
