/*
 * Fills the two table records from JSON entries, with a default for each field passed to the
 * shared parse helpers.
 */
#include "andarbahar/TTableInfo.h"
#include "andarbahar/TeenpattiTableDetail.h"
#include "core/CommanUtility.h"
#include "lobby/LobbyKit.h"

namespace tp {

namespace {

// Reads the value as text and converts that to 64 bits, so amounts do not pass through the int
// reader used for the player counts. The default "0" keeps the text given to the conversion
// numeric when the helper falls back.
std::int64_t Amount(const nlohmann::json& obj, std::string_view key) {
    return LobbyKit::ToInt64(CommanUtility::checkSTRINGParseAndGetValue(obj, key, "0"));
}

}  // namespace

TTableInfo::TTableInfo(const nlohmann::json& obj)
    : bootAmount(Amount(obj, "bv")),
      blindLimit(Amount(obj, "blindLimit")),
      chalLimit(Amount(obj, "chaalLimit")),
      potLimit(Amount(obj, "potLimit")),
      type(CommanUtility::checkSTRINGParseAndGetValue(obj, "type", "")) {}

TeenpattiTableDetail::TeenpattiTableDetail(const nlohmann::json& obj)
    : _id(CommanUtility::checkSTRINGParseAndGetValue(obj, "_id", "")),
      _name(CommanUtility::checkSTRINGParseAndGetValue(obj, "name", "")),
      _type(CommanUtility::checkSTRINGParseAndGetValue(obj, "type", "")),
      _bootAmount(Amount(obj, "bv")),
      activePlayer(CommanUtility::checkINTParseAndGetValue(obj, "ap", 0)),
      totalPlayer(CommanUtility::checkINTParseAndGetValue(obj, "ms", 0)) {}

}  // namespace tp
