#pragma once
// What the system code asks about the device: region and culture (read once per run), the
// screen, and the fields of the device description sent with every sign-in. Without a
// window (tests, tools, a server-side run) the screen is a portrait phone.

#include <cstdint>
#include <functional>
#include <string>

#include "core/clock.h"
#include "platform/device/culture_info.h"

namespace folio::Platform {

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
