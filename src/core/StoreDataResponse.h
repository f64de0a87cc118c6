/*
 * Holds the Payload part of a StoreData receipt, with Fields() pairing each JSON key with the
 * member of the same name.
 */
#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// The app store's purchase details inside a receipt.
struct StoreDataResponse : JsonRecord<StoreDataResponse> {
    std::string orderId;
    std::string packageName;
    std::string productId;
    // Text like the other members, so code that needs a time or a state as a number has to convert
    // it first.
    std::string purchaseTime;
    std::string purchaseState;
    std::string purchaseToken;
    std::string signature;

    static auto Fields() {
        return std::make_tuple(
            Field("orderId", &StoreDataResponse::orderId), Field("packageName", &StoreDataResponse::packageName),
            Field("productId", &StoreDataResponse::productId), Field("purchaseTime", &StoreDataResponse::purchaseTime),
            Field("purchaseState", &StoreDataResponse::purchaseState),
            Field("purchaseToken", &StoreDataResponse::purchaseToken),
            Field("signature", &StoreDataResponse::signature));
    }
};

}  // namespace tp
