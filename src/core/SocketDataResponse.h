/*
 * Carries the "response" object of a SocketData answer, with Fields() tying JSON keys to members.
 * When a private table is joined, the lobby copies host, port and tbid from here into the session
 * before it loads the table scene.
 */
#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// Where a table session goes: table id, table server and the live video link.
struct SocketDataResponse : JsonRecord<SocketDataResponse> {
    std::string tbid;
    std::string host;
    // Stays text: the lobby hands it to the session unconverted.
    std::string port;
    std::string proto;
    std::string type;
    std::string tblBootedAmount;
    std::string url;

    static auto Fields() {
        return std::make_tuple(Field("tbid", &SocketDataResponse::tbid), Field("host", &SocketDataResponse::host),
                               Field("port", &SocketDataResponse::port), Field("proto", &SocketDataResponse::proto),
                               Field("type", &SocketDataResponse::type),
                               Field("tblBootedAmount", &SocketDataResponse::tblBootedAmount),
                               Field("url", &SocketDataResponse::url));
    }
};

}  // namespace tp
