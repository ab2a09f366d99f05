#pragma once
// The two ways folio-play reads a chapter: a line protocol for scripts (one command per line
// in, one JSON object per line out) and a terminal session for authors.

#include <iosfwd>
#include <string>

#include "core/json.h"
#include "story/reader.h"

namespace folio::tools {

struct PlayOptions {
    std::string table;
    Json vars = Json::object();
    Reader::PriceTable prices;
    int32_t page = 0;
};

// Opens the chapter and answers commands until "quit" or the end of the input.
void RunScriptSession(const PlayOptions& options, std::istream& in, std::ostream& out);
// The interactive reader for a terminal; `color` turns on ANSI colours.
void RunTerminalSession(const PlayOptions& options, std::istream& in, std::ostream& out,
                        bool color);

// The event lines of the script protocol.
Json PageEvent(Reader::Reader& reader, const Reader::Page& page);
Json VariablesNode(const Reader::ParameterMap& parameters);

}  // namespace folio::tools
