// Any bytes as a pack (checked, then every entry read) and as a catalog file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/assets/catalog_file.h"
#include "platform/assets/pack_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folio::Platform;
    auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
    try {
        PackFile::OpenBytes("fuzz.zip", bytes)->VerifyAllEntries();
    } catch (const PackError&) {
    }
    try {
        ParseCatalogFile("fuzz", *bytes);
    } catch (const CatalogError&) {
    }
    return 0;
}
