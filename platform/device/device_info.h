#pragma once
// What the system code asks about the device: region and culture (read once per run), the
// screen, and the fields of the device description sent with every sign-in. Without a
// window (tests, tools, a server-side run) the screen is a portrait phone.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "platform/device/culture_info.h"

namespace folio::Platform {

class IScreenKeyboard;

// The build's identity towards the game server and the content store.
// Folder of the content catalog.
inline constexpr std::string_view BUILD_TARGET = "Android";
// Version of the packed content: a catalog folder and the stored asset-version check.
inline constexpr int32_t ASSET_VERSION = 1;
// The "devplatform" and "apptarget" values of every server request.
inline constexpr std::string_view DEVICE_PLATFORM = "android";
inline constexpr std::string_view APP_TARGET = "googleplay";

enum class TextureFormat { RGBA32, ETC2_RGBA8, ETC2_RGB, ETC_RGB4 };
// The compressed formats the renderer takes. SDL's renderers take none of them, so on
// desktop every answer is RGBA32.
struct TextureSupport {
    bool etc2Rgba8 = false;
    bool etc2Rgb = false;
    bool etc1Rgb = false;
};
// The format to decode downloaded pictures into, with or without an alpha channel.
TextureFormat GetSupportedTextureFormat(bool alpha, TextureSupport support = {});

// Pixels of the screen the on-screen keyboard covers, with the height of its text input
// line when `includeInput` (desktop keyboards have none); 0 without a keyboard.
int32_t GetKeyboardHeight(const IScreenKeyboard* keyboard, bool includeInput);

struct ScreenMetrics {
    int32_t width = 720;
    int32_t height = 1280;
    float dpi = 320.0f;
};

struct GraphicsInfo {
    std::string deviceType = "Null";
    int32_t memorySizeMb = 0;
};

struct DeviceDescription {
    std::string platform;
    std::string device;
    GraphicsInfo graphics;
    std::string operatingSystem;
    ScreenMetrics screen;
    std::string version;
    std::chrono::minutes utcOffset{0};
};

// √((width ÷ dpi)² + (height ÷ dpi)²); 0 for a screen without a density.
float DiagonalInches(const ScreenMetrics& screen);

class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;
    // Made on first use and kept for the run.
    virtual const RegionInfo& region() = 0;
    virtual const CultureInfo& culture() = 0;
    virtual DeviceDescription Describe() = 0;
};

// The real device: the process locale, uname and DMI for the machine, ICU for the zone.
class DeviceInfo final : public IDeviceInfo {
public:
    struct Sources {
        std::function<LocaleCodes()> locale = &ReadProcessLocale;
        // The window's screen when there is one.
        std::function<ScreenMetrics()> screen;
        std::function<GraphicsInfo()> graphics;
        std::string appVersion;
        const Clock* clock = nullptr;
    };

    explicit DeviceInfo(Sources sources);

    const RegionInfo& region() override;
    const CultureInfo& culture() override;
    DeviceDescription Describe() override;

private:
    void ReadLocale();

    Sources sources_;
    std::optional<LocaleCodes> locale_;
    std::optional<RegionInfo> region_;
    std::optional<CultureInfo> culture_;
};

}  // namespace folio::Platform
