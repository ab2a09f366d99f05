/*
 * Returns FOLIO_APP_VERSION, a text fixed when the program is built.
 */
#include "server/app_version.h"

namespace folio::Server {

std::string_view ApplicationVersion() {
    return FOLIO_APP_VERSION;
}

}  // namespace folio::Server
