#pragma once

#include <string>

namespace tp::server {

// One request as the HTTPS layer hands it to the logic, and the answer it sends back.
struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // path and raw query, exactly as received
    std::string contentType;
    std::string body;
    std::string peer;  // remote address, for the logs and the limits
};

struct HttpAnswer {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string allow;  // the allowed methods, on a 405
};

}  // namespace tp::server
