#pragma once
// The languages' icons: a round badge with the language's code in capitals, one PNG per
// language of the languages list ("icons/<code>.png" beside it, which the list then names).

#include <string_view>

#include "tools/art/surface.h"

namespace folio::tools::skin {

art::Surface LanguageBadge(std::string_view code);

}  // namespace folio::tools::skin
