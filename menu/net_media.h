#pragma once
// The screens' pictures and sounds by URL on the content loader's shared, use-counted cache:
// each picture or sound a screen asks for is one NetTexture or NetAudioClip user, let go when
// the screen lets it go.

#include "menu/menu_seams.h"
#include "ui/url_picture.h"

namespace folio::Loading {
class NetResourceCache;
}

namespace folio::Menu::UI {

// `cache` must outlive every picture made.
folio::UI::UrlPictureFactory NetPictures(Loading::NetResourceCache& cache);
UrlSoundFactory NetSounds(Loading::NetResourceCache& cache);

}  // namespace folio::Menu::UI
