/*
 * Checks the text protocol between the game table and its server, from the encrypted payload to
 * the seat a player is shown in. The cases follow a message inward: the envelope is opened, the
 * JSON inside is read into a record, the message name is looked up with its hold time, and a
 * server position is turned into a screen seat. The reader is tested against the general mapper as
 * its reference, while the catalogue and the seat rotation are tested against tables written out
 * here. No engine or socket is started, and each test builds its own data, sharing only the
 * constant cipher.
 */
#include "core/CoreTestSupport.h"

#include "core/PayloadCipher.h"
#include "core/RecordMapper.h"
#include "core/TableResponseData.h"
#include "table/NetworkManager.h"
#include "table/TableEnvelope.h"
#include "table/TableMessageCatalogue.h"
#include "table/TableMessageReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tp::test {
namespace {

const PayloadCipher CIPHER(TEST_KEY, TEST_IV);

TEST(TableEnvelopeTest, WrapsAsDataAndReadsQuotedAndUnquotedAlike) {
    const std::string body = R"({"multiplier":"2"})";
    auto wrapped = TableEnvelope::Wrap(CIPHER, body);
    ASSERT_TRUE(wrapped);
    auto object = nlohmann::json::parse(*wrapped);
    // The wrapped text must hold the single key "data"; the body may appear only in encrypted form
    // inside it.
    ASSERT_EQ(object.size(), 1u);
    const std::string data = object.at("data").get<std::string>();
    EXPECT_EQ(*CIPHER.Decrypt(data), body);

    // The payload is accepted both bare and inside a pair of double quotes, as when it arrives as
    // a JSON string, and both must give back the same body.
    for (const std::string& form : {data, "\"" + data + "\""}) {
        auto plain = TableEnvelope::Unwrap(CIPHER, form);
        ASSERT_TRUE(plain) << form;
        EXPECT_EQ(*plain, body);
    }
    // Failure comes back as an empty result, for text that cannot be decoded, for empty input and
    // for a cipher constructed without key and IV.
    EXPECT_FALSE(TableEnvelope::Unwrap(CIPHER, "not base64 at all"));
    EXPECT_FALSE(TableEnvelope::Unwrap(CIPHER, ""));
    EXPECT_FALSE(TableEnvelope::Wrap(PayloadCipher(), body));
}

// The reader gives exactly what the general mapper gives, field by field and key by key.
void ExpectSameAsMapper(const std::string& text) {
    // A failed ASSERT below leaves only this helper, so the caller's loop goes on to its next
    // case; the trace names the text that failed.
    SCOPED_TRACE(text);
    auto expected = TableResponseData::CreateFromJSON(text);
    ASSERT_TRUE(expected);
    TableResponseData got;
    std::string error;
    ASSERT_TRUE(TableMessageReader::Read(text, got, &error)) << error;
    EXPECT_EQ(got.status, expected->status);
    EXPECT_EQ(got.responseMessage, expected->responseMessage);
    EXPECT_EQ(got.popupMessageTitle, expected->popupMessageTitle);
    EXPECT_EQ(got.popupMessageBody, expected->popupMessageBody);
    // The sizes must agree before the loop, because it indexes both lists with the same i.
    ASSERT_EQ(got.response.size(), expected->response.size());
    for (std::size_t i = 0; i < got.response.size(); ++i) {
        EXPECT_EQ(RecordMapper::Dump(RecordMapper::ToObject(got.response[i])),
                  RecordMapper::Dump(RecordMapper::ToObject(expected->response[i])));
        // Presence is compared apart from the values, since a key that was never sent and one sent
        // with the default value can leave the field equal.
        EXPECT_EQ(got.response[i].present, expected->response[i].present) << "entry " << i;
    }
}

TEST(TableMessageReaderTest, ReadsEveryFormTheMapperReads) {
    const std::vector<std::string> cases = {
        R"({"status":"success","responseMessage":"user_turn","response":[{"playerId":"P1","chips":"5000","position":"2","amount":"200"}]})",
        // Numbers and flags for text fields, null, absent and unknown keys, nesting to skip.
        R"({"status":"success","responseMessage":"view_cards","response":[{"chips":5000,"isBlind":false,"turn":1,"timer":null,"zz":{"a":[1,{"b":"c"}]},"amount":"-7"}],"extra":[true,null]})",
        // Cards with a joker mark, MMmode as a number and as text.
        R"({"responseMessage":"pot_limit_over","response":[{"cards":[{"rank":"ace","type":"heart","var":"1"},{"rank":"two","type":"club"},"x"],"MMmode":1},{"MMmode":"1"},{"MMmode":"1x"}]})",
        // Escapes, Unicode and white space.
        " {\n \"status\" : \"success\" , \"popupMessageBody\":\"Tab\\there \\\"q\\\" \\u00e9\\u20ac\\ud83d\\ude00 "
        "\\/\",\n"
        "\"response\" : [ { \"messages\" : \"h\\u0069 \\\\ there\" } ] } ",
        // An entry carried as text, an entry that is not an object, no response at all.
        R"({"responseMessage":"send_message","response":["{\"playerId\":\"P2\",\"messages\":\"hey\"}",7]})",
        R"({"status":"error","responseMessage":"play","popupMessageBody":"Table is full"})",
        R"({"response":[],"status":"success"})",
        // A later key of the same name wins.
        R"({"status":"error","status":"success","response":[{"chips":"1","chips":"2"}]})",
        // Escaped keys, and long texts with escapes at every place of a word.
        R"({"respons\u0065Message":"user_turn","response":[{"play\u0065rId":"P1","cards":[{"r\u0061nk":"ace"}]}]})",
        R"({"response":[{"name":"abcdefghijk\"lmnopqrstuvwxyz\\0123456789\u00e9ABCDEFGH\/IJ","playerId":"5f2b9c0e7a1d4e3b8c6a9f10"}]})",
    };
    for (const auto& text : cases)
        ExpectSameAsMapper(text);
}

TEST(TableMessageReaderTest, RefusesTextThatIsNotOneObject) {
    // Besides wrong roots, cut-off text and broken syntax, this holds a lone surrogate, a raw line
    // break inside a string, and the number forms 01 and 1., which JSON forbids. The last entry is
    // a well-formed object, refused for its depth alone: 100 nested arrays inside a skipped key.
    const std::vector<std::string> bad = {
        "",
        "[]",
        "\"text\"",
        R"({"status":"success"} x)",
        R"({"status":"success")",
        R"({"status":"su)",
        R"({"status":"\q"})",
        R"({"status":"\ud800"})",
        "{\"status\":\"a\nb\"}",
        R"({"response":[{"chips":01}]})",
        R"({"response":[{"chips":1.}]})",
        R"({"status" "success"})",
        R"({"response":[{"chips":"1",}]})",
        std::string(200, '[') + std::string(200, ']'),
        "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}",
    };
    for (const auto& text : bad) {
        TableResponseData record;
        std::string error;
        EXPECT_FALSE(TableMessageReader::Read(text, record, &error)) << text;
        // A refusal must also give a reason through the error pointer.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(TableMessageReaderTest, AReusedRecordKeepsNothingOfTheMessageBefore) {
    TableResponseData record;
    ASSERT_TRUE(TableMessageReader::Read(
        R"({"status":"success","popupMessageTitle":"Booted Out!","response":[{"playerId":"P1","cards":[{"rank":"ace","type":"heart","var":1}],"MMmode":1},{"chips":"9"}]})",
        record));
    // The second message has one entry with only a position, so whatever the first left in the
    // title, the second entry, the cards or the presence marks would show up below.
    ASSERT_TRUE(TableMessageReader::Read(R"({"status":"success","response":[{"position":"3"}]})", record));
    EXPECT_EQ(record.popupMessageTitle, "");
    ASSERT_EQ(record.response.size(), 1u);
    const auto& e = record.response[0];
    EXPECT_EQ(e.position, "3");
    EXPECT_TRUE(e.Has("position"));
    EXPECT_FALSE(e.Has("playerId"));
    // MMmode was 1 in the earlier message; it must be both unmarked and back to 0, since either
    // one alone could mislead a caller.
    EXPECT_FALSE(e.Has("MMmode"));
    EXPECT_EQ(e.playerId, "");
    EXPECT_TRUE(e.cards.empty());
    EXPECT_EQ(e.MMmode, 0);
}

TEST(TableMessageCatalogueTest, KindsAndHolds) {
    // Each row pairs a message name with its hold in seconds.
    const std::vector<std::pair<std::string, double>> rows = {
        {"get_table_info", 0},
        {"new_players_connected", 0},
        {"start_game", 3},
        {"send_message", 0},
        {"user_turn", 0},
        {"play_chaal", 1},
        {"view_cards", 0},
        {"view_cards_var", 0},
        {"side_show", 2},
        {"side_show_accept", 0},
        {"side_show_winner", 2},
        {"side_show_decline", 0},
        {"force_side_show", 4},
        {"force_side_show_winner", 2},
        {"pack", 0},
        {"pot_limit_over", 2},
        {"send_items", 0},
        {"select_variations", 0},
        {"set_variations", 0},
        {"user_show", 2},
        {"user_winner_card", 2},
        {"user_winner", 2},
        {"OLC_winning_amount", 2},
        {"game_finished", 5},
        {"outoff_chips", 0},
        {"leave_table", 0},
        {"active_users_on_table", 0},
        {"play", 0},
    };
    // Adding a kind without a row here fails at this count, so its hold time has to be stated too.
    ASSERT_EQ(static_cast<int>(rows.size()), TableMessageCatalogue::KIND_COUNT);
    for (const auto& [name, hold] : rows) {
        auto kind = TableMessageCatalogue::KindOf(name);
        ASSERT_TRUE(kind) << name;
        // The lookup must work in both directions, from name to kind and back to the same name.
        EXPECT_EQ(TableMessageCatalogue::NameOf(*kind), name);
        EXPECT_EQ(TableMessageCatalogue::HoldSeconds(*kind), hold) << name;
    }
    // Names match exactly: a capital letter or a trailing space makes a name unknown.
    for (const char* unknown : {"", "Play", "user_turn ", "tableResponse", "switch_table"}) {
        EXPECT_FALSE(TableMessageCatalogue::KindOf(unknown)) << unknown;
    }
}

TEST(ConvertPlayersPositionTest, RotatesTheLocalPlayerIntoSeatTwo) {
    // Rows are the local player's server position, columns the position being converted. Each cell
    // is (p - local + 2) mod 5, so with local 4, position 0 gives -2, which wraps to seat 3, and
    // position 4 gives seat 2.
    const std::vector<std::vector<std::string>> rotation = {
        {"2", "3", "4", "0", "1"}, {"1", "2", "3", "4", "0"}, {"0", "1", "2", "3", "4"},
        {"4", "0", "1", "2", "3"}, {"3", "4", "0", "1", "2"},
    };
    for (std::int64_t local = 0; local < 5; ++local) {
        for (int p = 0; p < 5; ++p) {
            EXPECT_EQ(NetworkManager::ConvertPlayersPosition(std::to_string(p), local),
                      rotation[static_cast<std::size_t>(local)][static_cast<std::size_t>(p)])
                << "L=" << local << " p=" << p;
        }
        // Position text other than a single digit from 0 to 4 gives seat 2, whatever the local
        // position; "01" and " 1" are not read as 1.
        for (const char* other : {"", "5", "-1", "01", "x", " 1"}) {
            EXPECT_EQ(NetworkManager::ConvertPlayersPosition(other, local), "2") << other;
        }
    }
    // A local position outside 0 to 4 gives seat 0 instead, even though "3" is itself a valid
    // position.
    for (std::int64_t outside : {-1, 5, 100})
        EXPECT_EQ(NetworkManager::ConvertPlayersPosition("3", outside), "0");
}

}  // namespace
}  // namespace tp::test
