/*
 * Describes the device from the sources handed in, the system's own calls and fixed fallbacks.
 * Region and culture draw on one reading of the locale, made on first use and kept, while the
 * description is put together afresh on each call. A source that was not given leaves the defaults
 * of its struct in place.
 */
#include "platform/device/device_info.h"

#include "platform/sdl/services.h"

#include <sys/utsname.h>

#include <cmath>
#include <fstream>

namespace folio::Platform {
namespace {

// A file that cannot be opened leaves the line empty instead of throwing, which Describe takes as
// "no name".
std::string FirstLine(const char* path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

}  // namespace

// The default 720 x 1280 at 320 dpi is 2.25 by 4 inches, so about 4.59.
float DiagonalInches(const ScreenMetrics& screen) {
    if (screen.dpi <= 0) {
        return 0;
    }
    const double width = screen.width / static_cast<double>(screen.dpi);
    const double height = screen.height / static_cast<double>(screen.dpi);
    return static_cast<float>(std::sqrt(width * width + height * height));
}

// ETC2_RGB and ETC_RGB4 carry no alpha, so a picture with alpha gets ETC2_RGBA8 or stays
// uncompressed.
TextureFormat GetSupportedTextureFormat(bool alpha, TextureSupport support) {
    if (alpha) {
        return support.etc2Rgba8 ? TextureFormat::ETC2_RGBA8 : TextureFormat::RGBA32;
    }
    if (support.etc2Rgb) {
        return TextureFormat::ETC2_RGB;
    }
    return support.etc1Rgb ? TextureFormat::ETC_RGB4 : TextureFormat::RGBA32;
}

int32_t GetKeyboardHeight(const IScreenKeyboard* keyboard, bool /*includeInput*/) {
    if (keyboard == nullptr || !keyboard->visible()) {
        return 0;
    }
    // A desktop keyboard has no input line of its own above the keys: both answers agree.
    return static_cast<int32_t>(std::lround(keyboard->height()));
}

DeviceInfo::DeviceInfo(Sources sources) : sources_(std::move(sources)) {}

// The result is kept even when both codes are none, so a locale that cannot be read is not asked
// for again by the other getter.
void DeviceInfo::ReadLocale() {
    if (!locale_) {
        locale_ = sources_.locale ? sources_.locale() : LocaleCodes{};
    }
}

const RegionInfo& DeviceInfo::region() {
    if (!region_) {
        ReadLocale();
        region_ = RegionOrFallback(locale_->country);
    }
    return *region_;
}

const CultureInfo& DeviceInfo::culture() {
    if (!culture_) {
        ReadLocale();
        culture_ = CultureOrFallback(locale_->language);
    }
    return *culture_;
}

DeviceDescription DeviceInfo::Describe() {
    DeviceDescription description;
    struct utsname system {};
    const bool hasSystem = ::uname(&system) == 0;
    description.platform = hasSystem ? system.sysname : "Linux";
    description.operatingSystem =
        hasSystem ? std::string(system.sysname) + " " + system.release : "Linux";
    description.device = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    // Machines without a readable product name are described by their architecture, such as
    // "x86_64".
    if (description.device.empty()) {
        description.device = hasSystem ? system.machine : "unknown";
    }
    if (sources_.graphics) {
        description.graphics = sources_.graphics();
    }
    if (sources_.screen) {
        description.screen = sources_.screen();
    }
    description.version = sources_.appVersion;
    // The offset is that of the present moment, so it can change between two calls when daylight
    // saving starts or ends.
    const Clock& clock = sources_.clock != nullptr ? *sources_.clock : Clock::System();
    description.utcOffset = LocalUtcOffset(clock.Now());
    return description;
}

}  // namespace folio::Platform
