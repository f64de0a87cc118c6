// Fuzzes the reading of server answers: Base64 + AES decryption, then the mapping onto every answer record and
// the tolerant field readers. The first byte picks the road so that valid ciphertexts and plain JSON are reached
// as well as random text.
#include "core/CommanUtility.h"
#include "core/DealsData.h"
#include "core/DownloadImageData.h"
#include "core/PayloadCipher.h"
#include "core/PlayerData.h"
#include "core/SocketData.h"
#include "core/StoreData.h"
#include "core/TableData.h"
#include "core/TableResponseData.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::string KEY = "fuzz-key-0123456789abcdefghijklm";  // 32 ASCII characters, fuzzing only
const std::string IV = "fuzz-iv-01234567";                   // 16

void MapEverything(std::string_view text) {
    (void)tp::PlayerData::CreateFromJSON(text);
    (void)tp::TableData::CreateFromJSON(text);
    (void)tp::SocketData::CreateFromJSON(text);
    (void)tp::DealsData::CreateFromJSON(text);
    (void)tp::DownloadImageData::CreateFromJSON(text);
    (void)tp::StoreData::CreateFromJSON(text);
    if (auto table = tp::TableResponseData::CreateFromJSON(text)) {
        for (const auto& entry : table->response) {
            (void)entry.Has("MMmode");
            for (const auto& card : entry.cards)
                (void)card.CardName();
        }
        (void)table->ToJSON();
    }
    auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            (void)tp::CommanUtility::checkSTRINGParseAndGetValue(json, it.key(), "d");
            (void)tp::CommanUtility::checkINTParseAndGetValue(json, it.key(), 1);
            (void)tp::CommanUtility::checkDOUBLEParseAndGetValue(json, it.key(), 1.0);
            (void)tp::CommanUtility::checkJSONArr_ParseAndGetValue(json, it.key());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tp::PayloadCipher cipher(KEY, IV);
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {  // an answer body as it comes from the network
            if (auto plain = cipher.Decrypt(rest)) MapEverything(*plain);
            break;
        }
        case 1: {  // a decrypted answer
            MapEverything(rest);
            break;
        }
        default: {  // any text must come back through the cipher unchanged once it is valid UTF-8
            if (rest.empty()) break;
            auto encrypted = cipher.Encrypt(rest);
            if (!encrypted) std::abort();
            auto decrypted = cipher.Decrypt(*encrypted);
            if (!decrypted) std::abort();
            std::string expected = tp::PayloadCipher::ValidUtf8(rest);
            if (expected.rfind("\xEF\xBB\xBF", 0) == 0) expected.erase(0, 3);
            if (*decrypted != expected) std::abort();
            MapEverything(*decrypted);
            break;
        }
    }
    return 0;
}
