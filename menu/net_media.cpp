/*
 * Adapts the loader's NetTexture and NetAudioClip to the picture and sound interfaces the screens
 * use. A factory keeps only a reference to the cache, and each call makes a new wrapper, whose
 * Load passes the loader's result on to the screen's callback.
 */
#include "menu/net_media.h"

#include "loading/net_audio_clip.h"
#include "loading/net_texture.h"

namespace folio::Menu::UI {

namespace {

class NetPicture final : public folio::UI::IUrlPicture {
public:
    NetPicture(Loading::NetResourceCache& cache, const std::string& url) : texture_(cache, url) {}
    void Load(std::function<void(std::shared_ptr<const Engine::Sprite>)> onLoad) override {
        // The screens want a Sprite, so the texture is converted on arrival. The callback is moved
        // into the closure because it may be needed after Load has returned.
        texture_.Load([onLoad = std::move(onLoad)](const Loading::TextureRef& texture) {
            onLoad(Loading::NetTexture::ToSprite(texture));
        });
    }
    void Unload() override { texture_.Unload(); }

private:
    Loading::NetTexture texture_;
};

class NetSound final : public IUrlSound {
public:
    NetSound(Loading::NetResourceCache& cache, const std::string& url) : clip_(cache, url) {}
    void Load(std::function<void(std::shared_ptr<const Engine::AudioClip>)> onLoad) override {
        clip_.Load([onLoad = std::move(onLoad)](const Loading::ClipRef& clip) { onLoad(clip); });
    }
    void Unload() override { clip_.Unload(); }

private:
    Loading::NetAudioClip clip_;
};

}  // namespace

folio::UI::UrlPictureFactory NetPictures(Loading::NetResourceCache& cache) {
    return [&cache](const std::string& url) -> std::unique_ptr<folio::UI::IUrlPicture> {
        return std::make_unique<NetPicture>(cache, url);
    };
}

UrlSoundFactory NetSounds(Loading::NetResourceCache& cache) {
    // The cache is captured by reference, so it must outlive the factory too.
    return [&cache](const std::string& url) -> std::unique_ptr<IUrlSound> { return std::make_unique<NetSound>(cache, url); };
}

}  // namespace folio::Menu::UI
