#pragma once

namespace tp {

// Something that completes later on the main thread (a web request, a sign-in, a download). Routines await it;
// its owner flips it to done from a main-thread callback, so no locking is needed.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
    // 0..1 where the operation can tell (downloads); 0 until done otherwise.
    virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

}  // namespace tp
