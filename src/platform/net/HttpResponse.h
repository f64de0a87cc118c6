#pragma once

#include <string>

namespace tp {

// The outcome of one web request. `body` holds the bytes as received (text or a picture to decode).
struct HttpResponse {
    long statusCode = 0;  // the final HTTP status after redirects; 0 when no answer came
    std::string body;
    std::string error;  // empty when the request succeeded; else a transport failure or "HTTP <status>"

    // True for an answer with a 2xx status and no transport failure.
    bool Succeeded() const { return error.empty() && statusCode >= 200 && statusCode < 300; }
};

}  // namespace tp
