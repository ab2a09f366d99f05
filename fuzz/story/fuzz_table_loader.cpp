// Any bytes as a chapter table: load, then walk a few turns and offer the variants.
// Table errors are expected; anything else (a crash, a hang, another exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/log.h"
#include "story/narrative.h"
#include "story/table_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folio::Reader;
    static const PriceTable prices{{"gem", 5}, {"tip", 1}};
    std::string_view table(reinterpret_cast<const char*>(data), size);
    Narrative narrative;
    try {
        narrative.LoadPages(table, prices);
    } catch (const TableError&) {
    }
    std::vector<VariantChoice> offered;
    for (int turn = 0; turn < 16; ++turn) {
        try {
            if (!narrative.MoveNext()) {
                break;
            }
            if (const Page* page = narrative.GetCurrentPage()) {
                offered.clear();
                narrative.FilterVariants(*page, offered);
                for (const auto& [index, variant] : offered) {
                    narrative.ExecuteAction(*variant, index % 2 == 1);
                }
                narrative.SetExpectedValue("typed");
            }
        } catch (const TableError&) {
        }
    }
    return 0;
}
