/*
 * Collects the device, screen, region and language details into one JSON object for the sign-in,
 * and adds the tracker's id when one can be had.
 */
#include "user/device_info_object.h"

#include <exception>

namespace folio::User {

Json MakeDeviceInfoObject(Platform::IDeviceInfo& device, Platform::IAnalyticsService* analytics) {
    // Described once, so the resolution and the tablet flag come from the same screen reading.
    const Platform::DeviceDescription description = device.Describe();
    const Platform::RegionInfo& region = device.region();
    const Platform::CultureInfo& culture = device.culture();
    Json info = Json::object();
    info["platform"] = description.platform;
    info["device"] = description.device;
    info["graphicsMemorySize"] = description.graphics.memorySizeMb;
    info["graphicsDeviceType"] = description.graphics.deviceType;
    info["operatingSystem"] = description.operatingSystem;
    // Width comes first: 1080 by 1920 gives "1080x1920".
    info["resolution"] =
        std::to_string(description.screen.width) + "x" + std::to_string(description.screen.height);
    info["country"] = region.englishName;
    info["language"] = culture.englishName;
    info["currency"] = region.currencyEnglishName;
    // The comparison is strict: a diagonal of exactly 6.5 inches does not count as a tablet.
    info["isPad"] = Platform::DiagonalInches(description.screen) > TABLET_DIAGONAL_INCHES;
    info["version"] = description.version;
    info["timezone"] = Platform::FormatUtcOffset(description.utcOffset);
    // A null service, an empty id and a thrown standard exception all end the same way, with the
    // key left out.
    if (analytics != nullptr) {
        try {
            std::optional<std::string> tracker = analytics->TrackerInstanceId();
            if (tracker && !tracker->empty()) {
                info["mytracker_instance"] = *tracker;
            }
        } catch (const std::exception&) {
            // The tracker's id is optional; the sign-in goes on without it.
        }
    }
    return info;
}

}  // namespace folio::User
