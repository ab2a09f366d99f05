/*
 * Builds the device description object from fake services and checks its keys, their order and
 * their values. The fake's fields are changed between calls, so each call shows how one input ends
 * up in the object. Analytics is optional and contributes a single extra key.
 */
#include "user/device_info_object.h"

#include <gtest/gtest.h>

#include "tests/platform/device/fake_services.h"

namespace folio::testing {
namespace {

TEST(DeviceInfoObjectTest, KeysComeInTheProtocolOrderWithTheDeviceValues) {
    FakeDeviceInfo device;
    device.description.utcOffset = std::chrono::minutes(-330);
    const Json info = User::MakeDeviceInfoObject(device, nullptr);
    std::vector<std::string> keys;
    // The keys are compared as a sequence, so this relies on Json keeping insertion order. A type
    // that sorts its keys would put country first.
    for (const auto& [key, value] : info.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"platform", "device", "graphicsMemorySize",
                                              "graphicsDeviceType", "operatingSystem", "resolution",
                                              "country", "language", "currency", "isPad", "version",
                                              "timezone"}));
    EXPECT_EQ(info["resolution"], "1080x1920");
    EXPECT_EQ(info["country"], "Germany");
    EXPECT_EQ(info["language"], "German");
    EXPECT_EQ(info["currency"], "Euro");
    EXPECT_EQ(info["isPad"], false);
    // 330 minutes are 5 hours and 30 minutes, and the sign is written in front of the padded
    // hours.
    EXPECT_EQ(info["timezone"], "-05:30");
    EXPECT_EQ(info["graphicsMemorySize"], 0);

    device.description.screen = {1600, 2560, 320};
    device.description.utcOffset = std::chrono::minutes(0);
    const Json tablet = User::MakeDeviceInfoObject(device, nullptr);
    EXPECT_EQ(tablet["isPad"], true);
    // An offset of zero takes the plus sign.
    EXPECT_EQ(tablet["timezone"], "+00:00");
}

TEST(DeviceInfoObjectTest, TheTrackerIdIsAddedOnlyWhenThereIsOne) {
    FakeDeviceInfo device;
    FakeAnalytics analytics;
    // An empty id counts the same as none, so the key is left out for both.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false}, {"", false}, {"abc", true}};
    for (const auto& [id, present] : cases) {
        analytics.trackerId = id;
        const Json info = User::MakeDeviceInfoObject(device, &analytics);
        EXPECT_EQ(info.contains("mytracker_instance"), present);
        if (present) {
            EXPECT_EQ(info["mytracker_instance"], *id);
            EXPECT_EQ(info.items().begin().key(), "platform");
        }
    }
    // The id is still "abc" from the last case, so only the failure can be what removes the key.
    analytics.trackerFails = true;
    EXPECT_FALSE(User::MakeDeviceInfoObject(device, &analytics).contains("mytracker_instance"));
}

}  // namespace
}  // namespace folio::testing
