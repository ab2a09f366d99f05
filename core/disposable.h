#pragma once
// Something that holds a registration (a listener, a subscription) until it is disposed.

namespace folio {

class IDisposable {
public:
    virtual ~IDisposable() = default;
    // Ends the registration; disposing twice is harmless.
    virtual void Dispose() = 0;
};

}  // namespace folio
