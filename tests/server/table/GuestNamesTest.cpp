/*
 * Checks how guest names are cut before they go to other players, and how a viewer gets their own
 * name back in full. The cut is compared through the client's own trimming function, so what
 * counts is the name finally shown and not the cut text itself.
 */
#include "server/table/GuestNames.h"

#include "core/URL.h"

#include <gtest/gtest.h>

namespace tp::server::testing {
namespace {

// The final false marks a guest; the same fields with true belong to an account whose name is not
// cut.
PlayerInfo Guest(const std::string& name) {
    return PlayerInfo{"p1", name, "-1", "0", false};
}

// The client shows another guest as "KRV_" and the first three characters of the name it receives; receiving
// only the server's cut must show exactly what the whole name showed.
TEST(GuestNamesTest, TheCutShowsTheSameGuestNameAsTheWholeName) {
    // Covers names shorter than the cut, blanks in front, inside or alone, and characters of more
    // than one byte, which must not be split.
    const std::string names[] = {"7f3a9c1e5b2d4f6081a3c5e7092b4d6f",
                                 "ab",
                                 "a",
                                 "",
                                 "  \t padded-id",
                                 "ab cd",
                                 "a b",
                                 "\xE0\xA4\x85\xE0\xA4\xAE\xE0\xA4\xBF\xE0\xA4\xA4",
                                 "\xC3\xA9t\xC3\xA9s",
                                 "   "};
    for (const auto& name : names) {
        const std::string cut = GuestNames::Shown(Guest(name));
        EXPECT_EQ(URL::TrimNameForOthers(cut, false, "-1"), URL::TrimNameForOthers(name, false, "-1")) << name;
        EXPECT_LE(cut.size(), 3u * 3u) << name;  // three characters at most
    }
    EXPECT_EQ(GuestNames::Shown(Guest("7f3a9c1e5b2d4f60")), "7f3");
    PlayerInfo google{"p2", "Asha Rao", "-1", "0", true};
    EXPECT_EQ(GuestNames::Shown(google), "Asha Rao");
}

TEST(GuestNamesTest, OnlyTheViewersOwnEntriesGetTheWholeNameBack) {
    const PlayerInfo me = Guest("7f3a9c1e5b2d4f60");
    // The third entry has the viewer's id but no name, and must not gain one.
    nlohmann::json message = {{"responseMessage", "new_players_connected"},
                              {"response",
                               {{{"playerId", "p1"}, {"name", "7f3"}},
                                {{"playerId", "p9"}, {"name", "c0f"}},
                                {{"playerId", "p1"}, {"messages", "hi"}}}}};
    auto own = GuestNames::ForViewer(message, me);
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)["response"][0]["name"], "7f3a9c1e5b2d4f60");
    EXPECT_EQ((*own)["response"][1]["name"], "c0f");
    EXPECT_FALSE((*own)["response"][2].contains("name"));
    EXPECT_EQ(message["response"][0]["name"], "7f3");  // the shared copy is untouched
    // An empty result means the viewer has nothing to restore, so the shared message will do.
    EXPECT_FALSE(GuestNames::ForViewer(message, PlayerInfo{"p5", "not-in-it", "-1", "0", false}));
    EXPECT_FALSE(GuestNames::ForViewer(message, PlayerInfo{"p1", "Asha", "-1", "0", true}));  // not a guest
    EXPECT_FALSE(GuestNames::ForViewer({{"responseMessage", "set_variations"}}, me));
}

}  // namespace
}  // namespace tp::server::testing
