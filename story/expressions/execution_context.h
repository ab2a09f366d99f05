#pragma once
// What expression nodes may do to the chapter: read and write story variables, ask for a
// jump, and name the variable that receives the next typed value.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "story/value.h"

namespace folio::Reader::Expressions {

class IExecutionContext {
public:
    virtual ~IExecutionContext() = default;

    // Store a value (replacing any previous one) and announce the change.
    virtual void SetParameter(std::string_view key, int32_t value) = 0;
    virtual void SetParameter(std::string_view key, std::string_view value) = 0;
    // The stored value, or nullptr when the key is absent.
    virtual const Value* FindParameter(std::string_view key) const = 0;
    virtual void SetGotoLabel(std::string_view label) = 0;
    virtual void WaitForValue(std::string_view variableName) = 0;

    // The value under `key` as T (int32_t or std::string), or `def` when absent. A stored
    // value of the other kind is a ParameterTypeError.
    template <class T>
    T GetParameter(std::string_view key, T def) const;
};

class ParameterTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
T IExecutionContext::GetParameter(std::string_view key, T def) const {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, std::string>);
    const Value* value = FindParameter(key);
    if (value == nullptr) {
        return def;
    }
    if (const T* typed = std::get_if<T>(value)) {
        return *typed;
    }
    throw ParameterTypeError("Parameter '" + std::string(key) + "' holds a value of another kind");
}

}  // namespace folio::Reader::Expressions
