/*
 * Holds integers and strings in one map of variants, so each key has a single value and a write of
 * the other type replaces it. There is no locking and nothing outlives the object.
 */
#pragma once
// An in-memory IKeyValueStore for suites that do not test the store itself.

#include <map>
#include <string>
#include <variant>

#include "platform/storage/key_value_store.h"

namespace folio::testing {

class MemoryKeyValueStore final : public Platform::IKeyValueStore {
public:
    int32_t GetInt(std::string_view key, int32_t defaultValue) override {
        auto value = values.find(std::string(key));
        // A string stored under the key counts as missing here; nothing is converted. GetString
        // treats an integer the same way.
        if (value == values.end() || !std::holds_alternative<int32_t>(value->second)) {
            return defaultValue;
        }
        return std::get<int32_t>(value->second);
    }
    void SetInt(std::string_view key, int32_t value) override { values[std::string(key)] = value; }
    std::optional<std::string> GetString(std::string_view key) override {
        auto value = values.find(std::string(key));
        if (value == values.end() || !std::holds_alternative<std::string>(value->second)) {
            return std::nullopt;
        }
        return std::get<std::string>(value->second);
    }
    void SetString(std::string_view key, std::string_view value) override {
        values[std::string(key)] = std::string(value);
    }
    bool HasKey(std::string_view key) override { return values.count(std::string(key)) != 0; }
    void DeleteKey(std::string_view key) override { values.erase(std::string(key)); }
    using IKeyValueStore::GetString;

    // Public, so a suite can prepare or inspect entries without going through the interface.
    std::map<std::string, std::variant<int32_t, std::string>> values;
};

}  // namespace folio::testing
