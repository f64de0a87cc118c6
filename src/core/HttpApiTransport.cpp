/*
 * Forwards each request straight to the platform HTTP client, moving the URL and completion along
 * and adding nothing itself.
 */
#include "core/HttpApiTransport.h"

#include "platform/net/HttpClient.h"

namespace tp {

void HttpApiTransport::Get(std::string url, Completion completion) {
    client_.Get(std::move(url), std::move(completion));
}

void HttpApiTransport::PostForm(std::string url, const Fields& fields, Completion completion) {
    client_.PostForm(std::move(url), fields, std::move(completion));
}

}  // namespace tp
