#pragma once

#include "core/ApiTransport.h"

namespace tp {

class HttpClient;

// The request envelope over the platform HTTP client (standard certificate checks, redirects followed).
class HttpApiTransport : public ApiTransport {
public:
    explicit HttpApiTransport(HttpClient& client) : client_(client) {}

    void Get(std::string url, Completion completion) override;
    void PostForm(std::string url, const Fields& fields, Completion completion) override;

private:
    HttpClient& client_;
};

}  // namespace tp
