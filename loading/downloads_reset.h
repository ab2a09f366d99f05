#pragma once
// Forgets what was downloaded for chapters: the packed asset files, the catalogs' loaded
// locations and the web cookies. The start-up's asset-version step runs it when the version
// changes; the settings window's clear button runs it on request. The picture cache is left
// alone.

namespace folio::Platform {
class IAssetCatalog;
class IHttpClient;
}  // namespace folio::Platform

namespace folio::Loading {

void ClearDownloads(Platform::IAssetCatalog& assetCatalog, Platform::IHttpClient& http);

}  // namespace folio::Loading
