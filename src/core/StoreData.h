#pragma once

#include "core/JsonRecord.h"
#include "core/StoreDataResponse.h"

#include <string>
#include <tuple>

namespace tp {

// The receipt record the app store hands back with a purchase (its payload may come as text holding JSON).
struct StoreData : JsonRecord<StoreData> {
    std::string Store;
    std::string TransactionID;
    StoreDataResponse Payload;

    static auto Fields() {
        return std::make_tuple(Field("Store", &StoreData::Store), Field("TransactionID", &StoreData::TransactionID),
                               Field("Payload", &StoreData::Payload));
    }
};

}  // namespace tp
