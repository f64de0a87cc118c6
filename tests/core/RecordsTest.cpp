/*
 * Checks how JSON text becomes record structs and how request records become JSON text.
 * CreateFromJSON gives an empty optional for text that isn't one complete object; inside an
 * object, missing or unfitting fields fall back to empty values instead of failing the record. The
 * tests therefore assert the optional first and read the fields afterwards. Table entries also
 * remember which keys they carried, since an empty value and an absent key mean different things
 * there.
 */
#include "core/ChaatJSON.h"
#include "core/DealsData.h"
#include "core/DownloadImageData.h"
#include "core/GiftItemsJSON.h"
#include "core/PlayerChaalJSON.h"
#include "core/PlayerData.h"
#include "core/PlayerLoginJSON.h"
#include "core/SelectVariationJSON.h"
#include "core/SocketData.h"
#include "core/StoreData.h"
#include "core/TableData.h"
#include "core/TableResponseData.h"

#include <gtest/gtest.h>

#include <string>

namespace tp {
namespace {

TEST(RecordsTest, StatusOnlyAnswerGivesEmptyPlayerResponse) {
    auto data = PlayerData::CreateFromJSON(R"({"status":"error"})");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->status, "error");
    EXPECT_FALSE(data->IsSuccess());
    EXPECT_EQ(data->popupMessageBody, "");
    // The answer has no "response", yet the nested records can be read without a null check, down
    // to slotRewards.
    const auto& r = data->response;
    EXPECT_EQ(r.playerId, "");
    EXPECT_EQ(r.chips, "");
    EXPECT_EQ(r.deviceId, "");
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.totalAmount, 0);
    EXPECT_FALSE(r.sittingTable);
    EXPECT_TRUE(r.cards.empty());
    EXPECT_EQ(r.slotRewards.slotPair, "");
}

TEST(RecordsTest, PlayerDataMapsEveryKindOfField) {
    // Keys the record doesn't know, such as extraField and _unknown, are skipped, so a server may
    // add fields without breaking the client.
    auto data = PlayerData::CreateFromJSON(R"({
        "status":"success","responseMessage":"m","popupMessageTitle":"t","popupMessageBody":"b",
        "extraField":{"nested":[1,2]},
        "response":{"playerId":"p1","chips":"1500","sittingTable":true,"position":3,"totalAmount":9000000000,
                    "cards":["A","K","Q"],"_unknown":1,"fbMultiMsg":"warn","deviceId":"dev",
                    "slotRewards":{"slotTrail":"50x","slotPureSeq":"40x","slotSeq":"30x","slotColor":"20x",
                                   "slotPair":"10x"}}})");
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->IsSuccess());
    EXPECT_EQ(data->responseMessage, "m");
    EXPECT_EQ(data->popupMessageTitle, "t");
    EXPECT_EQ(data->popupMessageBody, "b");
    const auto& r = data->response;
    EXPECT_EQ(r.playerId, "p1");
    EXPECT_EQ(r.chips, "1500");
    EXPECT_TRUE(r.sittingTable);
    EXPECT_EQ(r.position, 3);
    // Nine thousand million doesn't fit into 32 bits, so this field has to be read as a 64-bit
    // value.
    EXPECT_EQ(r.totalAmount, 9000000000LL);
    EXPECT_EQ(r.cards, (std::vector<std::string>{"A", "K", "Q"}));
    EXPECT_EQ(r.fbMultiMsg, "warn");
    EXPECT_EQ(r.deviceId, "dev");
    EXPECT_EQ(r.slotRewards.slotTrail, "50x");
    EXPECT_EQ(r.slotRewards.slotPair, "10x");
}

TEST(RecordsTest, TextThatIsNotOneObjectFails) {
    // The rows cover empty text, broken text, valid JSON of other kinds, an object cut short, and
    // a complete object with something after it. The last one must fail as well, not be read up to
    // its closing brace.
    for (const char* text : {"", "   ", "not json", "[1,2]", "\"text\"", "42", "null", R"({"status":"success")",
                             R"({"status":"success"} trailing)"}) {
        EXPECT_FALSE(PlayerData::CreateFromJSON(text).has_value()) << text;
        EXPECT_FALSE(TableResponseData::CreateFromJSON(text).has_value()) << text;
    }
}

TEST(RecordsTest, ListAnswersWithoutResponseGiveEmptyLists) {
    auto images = DownloadImageData::CreateFromJSON(R"({"status":"success"})");
    ASSERT_TRUE(images.has_value());
    EXPECT_TRUE(images->response.empty());
    // A text where a list belongs gives an empty list; the outer record is still accepted.
    auto tables = TableData::CreateFromJSON(R"({"status":"success","response":"oops"})");
    ASSERT_TRUE(tables.has_value());
    EXPECT_TRUE(tables->response.empty());
}

TEST(RecordsTest, ListsMapEachElement) {
    auto images = DownloadImageData::CreateFromJSON(
        R"({"response":[{"image_key":"profile_image_1","image_name":"One","image_url":"https://x/1.png"},
                        {"image_key":"k2"}]})");
    ASSERT_TRUE(images.has_value());
    // The size is asserted before indexing, so a short list ends the test instead of reading past
    // its end.
    ASSERT_EQ(images->response.size(), 2u);
    EXPECT_EQ(images->response[0].image_key, "profile_image_1");
    EXPECT_EQ(images->response[0].image_url, "https://x/1.png");
    EXPECT_EQ(images->response[1].image_key, "k2");
    // An element with missing fields stays in the list, keeping the other positions unchanged.
    EXPECT_EQ(images->response[1].image_name, "");

    auto tables = TableData::CreateFromJSON(R"({"response":[{"type":"limit","bootAmount":["100","500"]}]})");
    ASSERT_TRUE(tables.has_value());
    ASSERT_EQ(tables->response.size(), 1u);
    EXPECT_EQ(tables->response[0].type, "limit");
    EXPECT_EQ(tables->response[0].bootAmount, (std::vector<std::string>{"100", "500"}));
}

TEST(RecordsTest, DealsMapUnderscoreId) {
    auto deals = DealsData::CreateFromJSON(
        R"({"status":"success","response":[{"_id":"abc","id":"wrong","package_name":"Gold","chips":"100000",
            "productid_android":"gold_1","forcesideshow":"5"}]})");
    ASSERT_TRUE(deals.has_value());
    ASSERT_EQ(deals->response.size(), 1u);
    EXPECT_EQ(deals->response[0]._id, "abc");
    EXPECT_EQ(deals->response[0].package_name, "Gold");
    EXPECT_EQ(deals->response[0].productid_android, "gold_1");
    EXPECT_EQ(deals->response[0].forcesideshow, "5");
    EXPECT_EQ(deals->response[0].package_id, "");
}

TEST(RecordsTest, SocketAnswerMapsTableAddress) {
    auto socket = SocketData::CreateFromJSON(
        R"({"status":"success","response":{"tbid":"t9","host":"127.0.0.1","port":"3000","proto":"wss",
            "type":"limit","tblBootedAmount":"100","url":"https://video"}})");
    ASSERT_TRUE(socket.has_value());
    EXPECT_EQ(socket->response.tbid, "t9");
    EXPECT_EQ(socket->response.host, "127.0.0.1");
    // The port stays text like the other parts of the address; no number is made of it here.
    EXPECT_EQ(socket->response.port, "3000");
    EXPECT_EQ(socket->response.proto, "wss");
    EXPECT_EQ(socket->response.tblBootedAmount, "100");
    EXPECT_EQ(socket->response.url, "https://video");
}

// Values of another JSON type than the field's: converted where plain, else empty; never a crash.
TEST(RecordsTest, WrongJsonTypesNeverCrash) {
    // Numbers and booleans become text for text fields, and number text becomes an integer. What
    // can't be converted turns empty or 0: an array for playerId, "abc" for turn, 1e300 for a
    // 64-bit field and 5'000'000'000 for blind.
    auto data = PlayerData::CreateFromJSON(R"({"status":5,"popupMessageBody":null,"response":{
        "chips":1500,"playerId":["x"],"sittingTable":"TRUE","isActive":"yes","hasCards":1,
        "position":"4","turn":"abc","totalAmount":1e300,"blind":5000000000,"cards":"A",
        "amount":2.5,"msg":true,"slotRewards":[1]}})");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->status, "5");
    EXPECT_EQ(data->popupMessageBody, "");
    const auto& r = data->response;
    EXPECT_EQ(r.chips, "1500");
    EXPECT_EQ(r.playerId, "");
    // "TRUE" is accepted whatever its case, while "yes" below counts as false.
    EXPECT_TRUE(r.sittingTable);
    EXPECT_FALSE(r.isActive);
    EXPECT_TRUE(r.hasCards);
    EXPECT_EQ(r.position, 4);
    EXPECT_EQ(r.turn, 0);
    EXPECT_EQ(r.totalAmount, 0);
    EXPECT_EQ(r.blind, 0);
    // A single text is not turned into a list of one.
    EXPECT_TRUE(r.cards.empty());
    EXPECT_EQ(r.amount, "2.5");
    EXPECT_EQ(r.msg, "true");
    EXPECT_EQ(r.slotRewards.slotPair, "");
    // A nested record that is not an object is empty; so is the whole response.
    auto odd = PlayerData::CreateFromJSON(R"({"response":"x"})");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->response.playerId, "");
}

TEST(RecordsTest, StoreReceiptPayloadMayBeTextHoldingJson) {
    // The payload here is a JSON object written as text, so it has to be parsed a second time.
    // Receipts with a direct object, checked further down, must give the same kind of record.
    auto receipt = StoreData::CreateFromJSON(
        R"({"Store":"GooglePlay","TransactionID":"tx1","Payload":"{\"orderId\":\"GPA.1\",\"productId\":\"gold\"}"})");
    ASSERT_TRUE(receipt.has_value());
    EXPECT_EQ(receipt->Store, "GooglePlay");
    EXPECT_EQ(receipt->TransactionID, "tx1");
    EXPECT_EQ(receipt->Payload.orderId, "GPA.1");
    EXPECT_EQ(receipt->Payload.productId, "gold");
    auto objectForm = StoreData::CreateFromJSON(R"({"Payload":{"signature":"sig"}})");
    ASSERT_TRUE(objectForm.has_value());
    EXPECT_EQ(objectForm->Payload.signature, "sig");
}

TEST(RecordsTest, TableEntryKeepsWhichKeysItCarried) {
    // The first entry has an empty chips, an MMmode of 1 and three cards; the second has only its
    // ID. Together they show a value that is empty, one that is set and one that is absent.
    auto msg = TableResponseData::CreateFromJSON(R"({"status":"success","responseMessage":"play_chaal",
        "response":[{"playerId":"p1","chips":"","position":"2","MMmode":1,
                     "cards":[{"rank":"A","type":"spade"},{"rank":"2","type":"heart","var":false},{"rank":"K"}]},
                    {"playerId":"p2"}]})");
    ASSERT_TRUE(msg.has_value());
    EXPECT_EQ(msg->responseMessage, "play_chaal");
    ASSERT_EQ(msg->response.size(), 2u);
    const auto& first = msg->response[0];
    EXPECT_EQ(first.playerId, "p1");
    EXPECT_EQ(first.position, "2");
    EXPECT_EQ(first.MMmode, 1);
    EXPECT_TRUE(first.Has("chips"));  // present though empty
    EXPECT_TRUE(first.Has("MMmode"));
    EXPECT_TRUE(first.Has("cards"));
    EXPECT_FALSE(first.Has("name"));
    // Asking for a name that is no field at all answers false and is not an error.
    EXPECT_FALSE(first.Has("noSuchField"));
    ASSERT_EQ(first.cards.size(), 3u);
    EXPECT_EQ(first.cards[0].CardName(), "spade-A");
    EXPECT_FALSE(first.cards[0].var);
    EXPECT_TRUE(first.cards[1].var);  // presence counts, not the value
    EXPECT_EQ(first.cards[2].type, "");
    const auto& second = msg->response[1];
    EXPECT_FALSE(second.Has("MMmode"));
    // The value alone can't tell an absent MMmode from one sent as 0; Has can.
    EXPECT_EQ(second.MMmode, 0);  // absent: not in maintenance
    EXPECT_TRUE(second.cards.empty());
}

TEST(RecordsTest, TableEntryMapsAllFortySevenKeys) {
    TableResponseDataResponse filled;
    std::size_t count = 0;
    nlohmann::json obj = nlohmann::json::object();
    // Fields() returns a tuple of descriptors, and the fold visits each one. Each key is counted
    // and given its own name as value, so a key bound to the wrong member is noticed: playerId
    // must read "playerId". MMmode is an integer and gets 1 instead.
    std::apply(
        [&](const auto&... field) {
            ((obj[field.name] =
                  (++count, std::string(field.name) == "MMmode" ? nlohmann::json(1) : nlohmann::json(field.name))),
             ...);
        },
        TableResponseDataResponse::Fields());
    // The loop has also put a text under "cards", which has to be replaced by a real list for the
    // mapping to work.
    obj["cards"] = nlohmann::json::array({{{"rank", "3"}, {"type", "club"}}});
    // Adding or removing a field changes this count, so the test has to be updated along with the
    // record.
    EXPECT_EQ(count, 47u);
    auto entry = RecordMapper::FromObject<TableResponseDataResponse>(obj);
    // Each key sent sets one presence mark, so all 47 must be set.
    EXPECT_EQ(entry.present.count(), 47u);
    EXPECT_EQ(entry.playerId, "playerId");
    EXPECT_EQ(entry.private_table_code, "private_table_code");
    EXPECT_EQ(entry.var_type, "var_type");
    EXPECT_EQ(entry.ssmaxTimer, "ssmaxTimer");
    EXPECT_EQ(entry.newVip, "newVip");
    EXPECT_EQ(entry.MMmode, 1);
    ASSERT_EQ(entry.cards.size(), 1u);
    EXPECT_EQ(entry.cards[0].CardName(), "club-3");
}

// The whole text is compared, so key order and spacing matter. The order is the record's own, not
// alphabetical: tbid comes before playerId. A JSON object that sorts its keys would fail here.
TEST(RecordsTest, RequestBodiesAreCompactInKeyOrder) {
    PlayerLoginJSON login;
    login.tbid = "t1";
    login.playerId = "p1";
    login.type = "limit";
    login.tblBootedAmount = "100";
    login.sessionToken = "s1";
    EXPECT_EQ(login.ToJSON(),
              R"({"tbid":"t1","playerId":"p1","type":"limit","tblBootedAmount":"100","sessionToken":"s1"})");

    PlayerChaalJSON chaal;
    chaal.multiplier = "2";
    EXPECT_EQ(chaal.ToJSON(), R"({"multiplier":"2"})");

    SelectVariationJSON variation;
    variation.var_type = "AK47";
    EXPECT_EQ(variation.ToJSON(), R"({"var_type":"AK47"})");

    ChaatJSON chat;
    chat.playerId = "p1";
    // Quotes typed by a player must be escaped, or they would end the text early and break the
    // message.
    chat.messages = "hi \"all\"";
    EXPECT_EQ(chat.ToJSON(), R"({"playerId":"p1","messages":"hi \"all\""})");

    GiftItemsJSON gift;
    gift.type = "local";
    gift.firstPerson = "p1";
    gift.secondPerson = "p2";
    gift.itemNumber = "rose";
    EXPECT_EQ(gift.ToJSON(), R"({"type":"local","firstPerson":"p1","secondPerson":"p2","itemNumber":"rose"})");

    // Empty values are still sent; a request body reads back the same.
    EXPECT_EQ(PlayerChaalJSON{}.ToJSON(), R"({"multiplier":""})");
    // Reading the body back finds fields that were written under one name and are read under
    // another.
    auto back = GiftItemsJSON::CreateFromJSON(gift.ToJSON());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->secondPerson, "p2");
    EXPECT_EQ(back->itemNumber, "rose");
}

TEST(RecordsTest, TextThatIsNotUtf8IsReplacedWhenSerialised) {
    ChaatJSON chat;
    chat.playerId = "p";
    // The byte 0xFF can't occur in UTF-8. It is expected to become U+FFFD, written EF BF BD, so
    // one bad character in a chat line doesn't stop the message from being serialised.
    chat.messages = std::string("a\xff", 2);
    EXPECT_EQ(chat.ToJSON(), "{\"playerId\":\"p\",\"messages\":\"a\xEF\xBF\xBD\"}");
}

TEST(RecordsTest, IntegerTextParsing) {
    EXPECT_EQ(RecordMapper::ParseInt64(" 42 "), 42);
    EXPECT_EQ(RecordMapper::ParseInt64("+7"), 7);
    // The lowest value has no positive counterpart in 64 bits, so reading the digits first and
    // negating afterwards would overflow.
    EXPECT_EQ(RecordMapper::ParseInt64("-9223372036854775808"), INT64_MIN);
    // One more than the maximum gives no value instead of wrapping round to a negative number.
    EXPECT_FALSE(RecordMapper::ParseInt64("9223372036854775808").has_value());
    EXPECT_FALSE(RecordMapper::ParseInt64("").has_value());
    EXPECT_FALSE(RecordMapper::ParseInt64("+-1").has_value());
    EXPECT_FALSE(RecordMapper::ParseInt64("12a").has_value());
    // The whole text must be an integer: "1.5" is not cut to 1, just as "12a" is not read as 12.
    EXPECT_FALSE(RecordMapper::ParseInt64("1.5").has_value());
}

}  // namespace
}  // namespace tp
