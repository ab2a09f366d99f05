#pragma once
// The device description ("info") sent with every sign-in request.

#include "core/json.h"
#include "platform/device/analytics_service.h"
#include "platform/device/device_info.h"

namespace folio::User {

inline constexpr float TABLET_DIAGONAL_INCHES = 6.5f;

// Keys in the protocol's order; "mytracker_instance" only when the tracker has an id (any
// failure asking for it is ignored).
Json MakeDeviceInfoObject(Platform::IDeviceInfo& device, Platform::IAnalyticsService* analytics);

}  // namespace folio::User
