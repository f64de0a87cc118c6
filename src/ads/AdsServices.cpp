/*
 * Routes advert log lines to the supplied function or the debug log.
 */
#include "ads/AdsServices.h"

#include "core/URL.h"

namespace tp {

void AdsServices::Log(std::string_view line) const {
    if (log) {
        log(line);
    } else {
        URL::DebugPrint(line);
    }
}

}  // namespace tp
