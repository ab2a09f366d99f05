// Any bytes as an action cell: parse and run against a narrative with one labelled page.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/log.h"
#include "story/narrative.h"
#include "story/table_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folio::Reader;
    Narrative narrative;
    narrative.LoadPages("1,start,T,,,,,,,,,,,,,,", {});
    narrative.SetParameter("gold", 10);
    narrative.SetParameter("word", "abc");
    Record record;
    record.thenActions = std::string_view(reinterpret_cast<const char*>(data), size);
    try {
        narrative.ExecuteAction(record, false);
        narrative.SetExpectedValue("typed");
        narrative.MoveNext();
    } catch (const TableError&) {
    }
    return 0;
}
