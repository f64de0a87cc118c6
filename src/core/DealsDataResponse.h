/*
 * Holds one store offer as text members and ties each to its JSON key through Fields; DealsData
 * carries a list of these records as its response.
 */
#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// One chip package or deal offered in the store.
struct DealsDataResponse : JsonRecord<DealsDataResponse> {
    std::string _id;
    std::string package_id;
    std::string package_name;
    // Amounts stay text here, so code that calculates with them must parse them first.
    std::string chips;
    std::string chips_ios;
    std::string productid_ios;
    std::string productid_android;
    std::string discount;
    std::string discount_ios;
    std::string promoType;
    std::string forcesideshow;

    // Keys are spelled exactly like their members. A new member also needs an entry here, or the
    // record mapping is never told of it.
    static auto Fields() {
        return std::make_tuple(
            Field("_id", &DealsDataResponse::_id), Field("package_id", &DealsDataResponse::package_id),
            Field("package_name", &DealsDataResponse::package_name), Field("chips", &DealsDataResponse::chips),
            Field("chips_ios", &DealsDataResponse::chips_ios),
            Field("productid_ios", &DealsDataResponse::productid_ios),
            Field("productid_android", &DealsDataResponse::productid_android),
            Field("discount", &DealsDataResponse::discount), Field("discount_ios", &DealsDataResponse::discount_ios),
            Field("promoType", &DealsDataResponse::promoType),
            Field("forcesideshow", &DealsDataResponse::forcesideshow));
    }
};

}  // namespace tp
