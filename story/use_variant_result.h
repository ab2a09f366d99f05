#pragma once
// The answer to a request to use a variant, as flags: `Success` (used; its actions ran),
// `Paid` (gems were spent just now; always with `Success`), `NotPaid` (not enough gems;
// nothing spent or run). `None` means the purchase request failed.
#include <cstdint>

namespace folio::Reader {

enum class UseVariantResult : int32_t { None = 0, Success = 1, Paid = 2, NotPaid = 4 };

constexpr UseVariantResult operator|(UseVariantResult a, UseVariantResult b) {
    return static_cast<UseVariantResult>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(UseVariantResult set, UseVariantResult flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}

}  // namespace folio::Reader
