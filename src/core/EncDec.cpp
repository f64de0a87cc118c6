/*
 * Builds the payload cipher from the deployment settings' key and IV.
 */
#include "core/EncDec.h"

#include "core/AppConfig.h"

namespace tp {

EncDec::EncDec(const AppConfig& config) : cipher_(config.aesKey, config.aesIv) {}

}  // namespace tp
