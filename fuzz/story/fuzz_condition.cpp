// Any bytes as a condition cell: parse and evaluate against a few variables of both kinds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "story/narrative.h"
#include "story/table_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folio::Reader;
    static Narrative* narrative = [] {
        auto* n = new Narrative();
        n->SetParameter("a", 1);
        n->SetParameter("b", "2");
        n->SetParameter("name", "Tom and Jerry");
        n->SetParameter("x", "abc");
        return n;
    }();
    Record record;
    record.conditions = std::string_view(reinterpret_cast<const char*>(data), size);
    try {
        narrative->ExecuteCondition(record);
    } catch (const TableError&) {
    }
    return 0;
}
