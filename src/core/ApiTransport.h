#pragma once

#include "platform/net/HttpResponse.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tp {

// The HTTPS side of the request envelope: plain GETs and form POSTs whose completions run on the main thread.
// HttpApiTransport serves it with the platform HTTP client; tests script it.
class ApiTransport {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    using Fields = std::vector<std::pair<std::string, std::string>>;

    virtual ~ApiTransport() = default;
    virtual void Get(std::string url, Completion completion) = 0;
    virtual void PostForm(std::string url, const Fields& fields, Completion completion) = 0;
};

}  // namespace tp
