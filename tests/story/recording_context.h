/*
 * Lets code that works through IExecutionContext run without a narrative. Both SetParameter
 * overloads write to one map that FindParameter reads, so later expressions see earlier values,
 * while jumps and value requests are only listed in call order.
 */
#pragma once
// An execution context over a plain map that records jumps and value requests.

#include <map>
#include <string>
#include <vector>

#include "story/expressions/execution_context.h"

namespace folio::testing {

class RecordingContext final : public Reader::Expressions::IExecutionContext {
public:
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, Reader::Value, std::less<>> values;
    std::vector<std::string> jumps;
    std::vector<std::string> waits;

    void SetParameter(std::string_view key, int32_t value) override {
        values[std::string(key)] = value;
    }
    void SetParameter(std::string_view key, std::string_view value) override {
        values[std::string(key)] = std::string(value);
    }
    const Reader::Value* FindParameter(std::string_view key) const override {
        auto it = values.find(key);
        // The pointer refers to the entry itself, so it is valid only until that key is erased.
        return it == values.end() ? nullptr : &it->second;
    }
    void SetGotoLabel(std::string_view label) override { jumps.emplace_back(label); }
    void WaitForValue(std::string_view name) override { waits.emplace_back(name); }
};

}  // namespace folio::testing
