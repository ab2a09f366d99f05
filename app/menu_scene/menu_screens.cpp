// The start scene's screens. (Interim: a catalog over "novels" until the menu screens land.)
#include <map>

#include "app/app_services/app_services.h"
#include "app/menu_scene/menu_scene.h"
#include "engine/scene_object.h"
#include "loading/flow_seams.h"

namespace folio::App {
namespace {

class InterimCatalog final : public Engine::Component, public Loading::INovelList, public Loading::INovelsMenu {
public:
    InterimCatalog() : Component(Engine::Tick::None) {}
    Server::IRequestSender* sender = nullptr;
    std::shared_ptr<Server::IProgressHandle> LoadNovels(std::function<void(bool)> callback) override {
        return Server::NovelRequest::RequestNovelsList(
            *sender, [this, callback = std::move(callback)](bool ok, const Server::NovelsInfo& info) {
                novels.clear();
                for (const auto& novel : info.novels) {
                    novels[novel.key.value_or("")] = novel;
                }
                callback(ok);
            });
    }
    const Server::NovelInfo* FindNovel(std::string_view key) const override {
        auto found = novels.find(std::string(key));
        return found == novels.end() ? nullptr : &found->second;
    }
    void Show(const StartActions&, const Server::FooterList&) override {}
    std::map<std::string, Server::NovelInfo> novels;
};

}  // namespace

void BuildMenuScreens(MenuScene& menu) {
    auto& catalog = menu.screens->AddComponent<InterimCatalog>();
    catalog.sender = &menu.services->requests;
    menu.novelList = &catalog;
    menu.novelsMenu = &catalog;
}

}  // namespace folio::App
