#pragma once

#include "platform/engine/AsyncOperation.h"
#include "platform/net/HttpResponse.h"

#include <functional>
#include <memory>
#include <string>

namespace tp {

// Plain HTTPS GETs of bytes with progress (pictures, the internet probe). The completion runs on the main
// thread; the returned operation reports the transfer's progress. HttpWebFetcher serves it with the platform
// HTTP client; tests script it.
class WebFetcher {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    virtual ~WebFetcher() = default;
    virtual std::shared_ptr<AsyncOperation> Get(std::string url, Completion completion) = 0;
};

}  // namespace tp
