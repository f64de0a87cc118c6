/*
 * Sends a debug line to the supplied callback, or to URL::DebugPrint when none is set.
 */
#include "presentation/PresentationServices.h"

#include "core/URL.h"

namespace tp {

void PresentationServices::DebugLog(std::string_view line) const {
    if (debugLog) {
        debugLog(line);
    } else {
        URL::DebugPrint(line);
    }
}

}  // namespace tp
