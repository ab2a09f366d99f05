#pragma once
// The chapter's assets in folio-preview: the asset catalog over the packs the embedded game
// server builds from --assets, as the reader scene's resource loader downloads them. Without
// sound output (headless) sounds are refused and the music stays silent.
#include <filesystem>
#include <memory>

#include "engine/prefab.h"
#include "platform/sdl/texture.h"

namespace folio::Platform {
class IAssetCatalog;
class IHttpClient;
class ISoundDecoder;
class ZipAssetCatalog;
}  // namespace folio::Platform

namespace folio::Preview {

class PreviewAssets {
public:
    // `sounds` may be absent.
    PreviewAssets(Platform::IHttpClient& http, Platform::TextureLoader pictures, const Platform::ISoundDecoder* sounds,
                  std::filesystem::path cacheDirectory);
    ~PreviewAssets();
    PreviewAssets(const PreviewAssets&) = delete;
    PreviewAssets& operator=(const PreviewAssets&) = delete;

    Platform::IAssetCatalog& catalog();
    // Once a frame: finishes the catalog's downloads and loads.
    void Poll();

private:
    Platform::TextureLoader pictures_;
    std::unique_ptr<Platform::ISoundDecoder> silence_;
    Engine::PrefabRegistry prefabs_;
    std::unique_ptr<Platform::ZipAssetCatalog> catalog_;
};

}  // namespace folio::Preview
