#pragma once
// The toolkit's pictures by URL (the shutter's backgrounds, covers) on the content loader's
// shared, disk-cached NetTexture.
#include <memory>
#include <string>

#include "ui/url_picture.h"

namespace folio::Loading {
class NetResourceCache;
}

namespace folio::App {

// A factory whose pictures come through `cache` (which outlives every picture it makes).
UI::UrlPictureFactory NetPictureFactory(Loading::NetResourceCache& cache);

}  // namespace folio::App
