/*
 * Empties the asset cache, the asset catalogs and the cookie cache, in that order, through the
 * interfaces passed in.
 */
#include "loading/downloads_reset.h"

#include "platform/assets/asset_catalog.h"
#include "platform/http/http_client.h"

namespace folio::Loading {

void ClearDownloads(Platform::IAssetCatalog& assetCatalog, Platform::IHttpClient& http) {
    assetCatalog.ClearCache();
    assetCatalog.ClearCatalogs();
    http.ClearCookieCache();
}

}  // namespace folio::Loading
