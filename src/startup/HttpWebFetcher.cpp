/*
 * Forwards requests to a referenced HTTP client that must outlive this object.
 */
#include "startup/HttpWebFetcher.h"

#include "platform/net/HttpClient.h"

namespace tp {

std::shared_ptr<AsyncOperation> HttpWebFetcher::Get(std::string url, Completion completion) {
    return client_.Get(std::move(url), std::move(completion));
}

}  // namespace tp
