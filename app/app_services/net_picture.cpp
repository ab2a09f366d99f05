/*
 * Adapts the loader's cached textures to the toolkit's picture interface: the factory binds one
 * cache, and each URL becomes a picture with its own NetTexture, whose result is passed on as a
 * sprite.
 */
#include "app/app_services/net_picture.h"

#include "loading/net_texture.h"

namespace folio::App {
namespace {

class NetPicture final : public UI::IUrlPicture {
public:
    NetPicture(Loading::NetResourceCache& cache, std::string url) : texture_(cache, std::move(url)) {}
    void Load(std::function<void(std::shared_ptr<const Engine::Sprite>)> onLoad) override {
        texture_.Load([onLoad = std::move(onLoad)](const Loading::TextureRef& texture) {
            // A null texture goes on as a null sprite, so onLoad must accept null.
            onLoad(texture != nullptr ? Loading::NetTexture::ToSprite(texture) : nullptr);
        });
    }
    void Unload() override { texture_.Unload(); }

private:
    Loading::NetTexture texture_;
};

}  // namespace

UI::UrlPictureFactory NetPictureFactory(Loading::NetResourceCache& cache) {
    return [&cache](const std::string& url) -> std::unique_ptr<UI::IUrlPicture> {
        return std::make_unique<NetPicture>(cache, url);
    };
}

}  // namespace folio::App
