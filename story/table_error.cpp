/*
 * Logs a content fault under the shared prefix, letting the caller carry on.
 */
#include "story/table_error.h"

#include "core/log.h"

namespace folio::Reader {

void LogTableError(std::string_view message) {
    std::string line(TABLE_ERROR_PREFIX);
    line.append(message);
    Log::Error(line);
}

}  // namespace folio::Reader
