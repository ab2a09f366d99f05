#pragma once

#include <stdexcept>

namespace folio::Platform {

// The device's storage cannot be used (no home directory, a foreign-owned folder, a
// database that cannot be opened or written).
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace folio::Platform
