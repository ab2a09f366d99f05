#pragma once
// Builds chapter table text for tests: rows of 17 cells given by column index, quoted
// where a cell needs it, joined by line feeds with no final line break.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace folio::testing {

inline std::string QuoteCell(const std::string& cell) {
    if (cell.find_first_of(",\"\n") == std::string::npos) {
        return cell;
    }
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') {
            out += "\"\"";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline std::string Row(std::initializer_list<std::pair<int, std::string>> cells) {
    std::vector<std::string> row(17);
    for (const auto& [index, value] : cells) {
        row[static_cast<size_t>(index)] = value;
    }
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += QuoteCell(row[i]);
    }
    return out;
}

inline std::string Table(std::initializer_list<std::string> rows) {
    std::string out;
    for (const std::string& row : rows) {
        if (!out.empty()) {
            out += '\n';
        }
        out += row;
    }
    return out;
}

// Column indexes, for readable fixtures.
enum Col {
    ID = 0,
    LABEL = 1,
    TYPE = 2,
    COND = 3,
    THEN = 4,
    ELSE = 5,
    PRICE = 6,
    BG_IMG = 7,
    BG_ANIM = 8,
    BG_SOUND = 9,
    BG_EFFECT = 10,
    VIEW = 11,
    IMAGE = 12,
    EMOTION = 13,
    TITLE = 14,
    TEXT = 15,
    PROMPT = 16
};

}  // namespace folio::testing
