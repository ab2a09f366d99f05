/*
 * Keeps the catalog as records by key, keys in answer order and keys by group, all rebuilt
 * together by Init. LoadNovels feeds Init from the server's answer; after that OnNovelInfo stores
 * each pushed record and tells the subscribers. Request and shutter callbacks hold a weak token
 * and do nothing once the list is gone.
 */
#include "menu/novel_list.h"

#include <algorithm>

#include "ui/shutter.h"

namespace folio::Menu::UI {

NovelList::NovelList(Server::IRequestSender& requests, Server::IResponseCallbacksContainer& listeners,
                     folio::UI::Shutter* shutter)
    : requests_(requests), listeners_(listeners), shutter_(shutter) {
    if (shutter_ != nullptr) {
        shutterAlive_ = shutter_->LivenessToken();
        shutterHandle_ = shutter_->onClosed.Add([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) {
                shutterHandle_ = 0;
                Dispose();
            }
        });
    }
}

NovelList::~NovelList() {
    // The shutter may be gone first; its token is checked before the raw pointer is used.
    if (shutter_ != nullptr && shutterHandle_ != 0 && !shutterAlive_.expired()) {
        shutter_->onClosed.Remove(shutterHandle_);
    }
}

std::shared_ptr<Server::IProgressHandle> NovelList::LoadNovels(std::function<void(bool)> callback) {
    return Server::NovelRequest::RequestNovelsList(
        requests_, [this, alive = std::weak_ptr<bool>(alive_), callback = std::move(callback)](
                       bool success, const Server::NovelsInfo& info) {
            if (!alive.lock()) {
                return;
            }
            // On failure the previous catalog stays, and the callback still runs.
            if (success) {
                Init(info.novels, info.startNovel);
            }
            if (callback) {
                callback(success);
            }
        });
}

// The pointer leads into the map: a pushed record changes what it shows, and the next Init leaves
// it dangling.
const Server::NovelInfo* NovelList::FindNovel(std::string_view key) const {
    auto found = novels_.find(key);
    return found == novels_.end() ? nullptr : &found->second;
}

void NovelList::Init(const std::vector<Server::NovelInfo>& novels, std::optional<std::string> lastNovel) {
    groups_.clear();
    novels_.clear();
    order_.clear();
    lastNovel_ = std::move(lastNovel);
    std::vector<std::string> readed;
    for (const auto& novel : novels) {
        const std::string key = novel.key.value_or("");
        // True only for a new key: a repeated key replaces the record but keeps its first place in
        // the order.
        if (novels_.insert_or_assign(key, novel).second) {
            order_.push_back(key);
        }
        if (novel.isReaded) {
            readed.push_back(key);
        }
        const std::string group = novel.group.value_or("");
        auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.first == group; });
        if (it == groups_.end()) {
            groups_.emplace_back(group, std::vector<std::string>{key});
        } else {
            it->second.push_back(key);
        }
    }
    // Added after the loop so that it comes last, and left out when nothing was read.
    if (!readed.empty()) {
        groups_.emplace_back(READED_GROUP, std::move(readed));
    }
    // The old listener goes before the new one is made, so the two are never registered together.
    infoListener_.reset();
    infoListener_ = Server::NovelRequest::ListenNovelInfo(
        listeners_, [this](const Server::NovelInfo& info) { OnNovelInfo(info); });
}

// The records and their order stay, so FindNovel still answers afterwards.
void NovelList::Dispose() {
    groups_.clear();
    lastNovel_.reset();
    infoListener_.reset();
    onNovelUpdate.Clear();
}

void NovelList::OnNovelInfo(const Server::NovelInfo& info) {
    const std::string key = info.key.value_or("");
    if (novels_.insert_or_assign(key, info).second) {
        order_.push_back(key);
    }
    // Announced after storing, so a subscriber that calls FindNovel gets the new record.
    onNovelUpdate.Invoke(info);
}

}  // namespace folio::Menu::UI
