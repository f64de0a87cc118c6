/*
 * Fills a player record from JSON; cname starts as a copy of uname, so uname must stay declared
 * before it, and chips go through text to 64 bits.
 */
#include "andarbahar/UserDetail.h"

#include "core/CommanUtility.h"
#include "lobby/LobbyKit.h"

namespace tp {

UserDetail::UserDetail(const nlohmann::json& obj)
    : userID(CommanUtility::checkSTRINGParseAndGetValue(obj, "_id", "")),
      uname(CommanUtility::checkSTRINGParseAndGetValue(obj, "name", "")),
      cname(uname),
      s(CommanUtility::checkSTRINGParseAndGetValue(obj, "s", "")),
      si(CommanUtility::checkINTParseAndGetValue(obj, "si", 0)),
      userchips(LobbyKit::ToInt64(CommanUtility::checkSTRINGParseAndGetValue(obj, "chips", "0"))) {}

}  // namespace tp
