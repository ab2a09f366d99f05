/*
 * Wraps a ZipAssetCatalog with what it needs: a texture loader, a sound decoder, the chapter
 * prefabs and a cache folder. When the caller has no decoder, NoSoundOutput stands in and refuses
 * each sound with a message.
 */
#include "tools/preview/preview_assets.h"

#include "platform/assets/zip_asset_catalog.h"
#include "platform/sdl/services.h"
#include "reader_ui/chapter_prefabs.h"

namespace folio::Preview {
namespace {

class NoSoundOutput final : public Platform::ISoundDecoder {
public:
    std::shared_ptr<const Engine::AudioClip> DecodeSound(std::span<const uint8_t>, std::string, Platform::SoundType,
                                                         std::string* error) const override {
        if (error != nullptr) {
            *error = "no sound output";
        }
        return nullptr;
    }
};

}  // namespace

// Members are built in the order the header declares them; catalog_ takes the other three, so it
// has to stay last there.
PreviewAssets::PreviewAssets(Platform::IHttpClient& http, Platform::TextureLoader pictures,
                             const Platform::ISoundDecoder* sounds, std::filesystem::path cacheDirectory)
    : pictures_(std::move(pictures)),
      silence_(sounds == nullptr ? std::make_unique<NoSoundOutput>() : nullptr),
      prefabs_(Reader::UI::ChapterPrefabRegistry()),
      catalog_(std::make_unique<Platform::ZipAssetCatalog>(Platform::ZipAssetCatalog::Services{
          http, pictures_, sounds != nullptr ? *sounds : *silence_, prefabs_, std::move(cacheDirectory)})) {}

// Defined here because the header only forward-declares ZipAssetCatalog, and unique_ptr needs the
// full type to delete it.
PreviewAssets::~PreviewAssets() = default;

Platform::IAssetCatalog& PreviewAssets::catalog() { return *catalog_; }

void PreviewAssets::Poll() { catalog_->Poll(); }

}  // namespace folio::Preview
