#pragma once

#include "startup/WebFetcher.h"

namespace tp {

class HttpClient;

// WebFetcher over the platform HTTP client (standard certificate checks, redirects followed).
class HttpWebFetcher : public WebFetcher {
public:
    explicit HttpWebFetcher(HttpClient& client) : client_(client) {}

    std::shared_ptr<AsyncOperation> Get(std::string url, Completion completion) override;

private:
    HttpClient& client_;
};

}  // namespace tp
