/*
 * Sends log lines to the callback, or to URL::LogError without one.
 */
#include "media/MediaServices.h"

#include "core/URL.h"

namespace tp {

void MediaServices::Log(std::string_view line) const {
    if (log) {
        log(line);
    } else {
        URL::LogError(line);
    }
}

}  // namespace tp
