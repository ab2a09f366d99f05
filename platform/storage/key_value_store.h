#pragma once
// The device's small persistent settings (sign-in method, device account, switches) as the
// system code sees them. Values are typed: reading a key as the other type gives the
// default. Every Set is durable when it returns. Main thread only.
//
// Implementations never log values: "token" is the device account's secret.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folio::Platform {

class IKeyValueStore {
public:
    virtual ~IKeyValueStore() = default;

    virtual int32_t GetInt(std::string_view key, int32_t defaultValue) = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    // None when the key is missing or holds an integer.
    virtual std::optional<std::string> GetString(std::string_view key) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;

    std::string GetString(std::string_view key, std::string_view defaultValue) {
        std::optional<std::string> value = GetString(key);
        return value ? std::move(*value) : std::string(defaultValue);
    }
};

}  // namespace folio::Platform
