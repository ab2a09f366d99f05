#pragma once

namespace folio::Server {

// What a loading screen shows for one piece of work.
class IProgressHandle {
public:
    virtual ~IProgressHandle() = default;
    // 0 to 1.
    virtual float progress() const = 0;
    virtual bool isDone() const = 0;
};

}  // namespace folio::Server
