// Players' names as results pages print them, folded and matched to the
// golfers of a tour as the golfer file holds them (code page 437).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/name_match.h"

namespace {

TEST(ToolsNames, FoldingKeepsTheLettersAPersonWouldTypeWithoutAccents) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Åberg", "aberg"},
        {"ÅBERG", "aberg"},
        {"Højgaard", "hojgaard"},
        {"HØJGAARD", "hojgaard"},
        {"Nørgaard", "norgaard"},
        {"Łukasz Żyła", "lukaszzyla"},
        {"Đorđe", "dorde"},
        {"Ægir Þórsson", "aegirthorsson"},
        {"Œuvre", "oeuvre"},
        {"Straße", "strasse"},
        {"İnci", "inci"},
        {"ﬁnn", "finn"}, // a ligature: the compatibility decomposition
        {"Castellaño", "castellano"},
        {"Sang-hyun", "sanghyun"},
        {"J.B.", "jb"},
        {"O'Meara", "omeara"},
        {"Ludvig A\xCC\x8A" "berg", "ludvigaberg"}, // A and a combining ring
        {"Byeong  Hun\tAn", "byeonghunan"},
        {"Ab\xC3", ""}, // not UTF-8
    };
    for (const auto& [name, folded] : cases) EXPECT_EQ(names::fold(name), folded) << name;

    std::string words;
    ASSERT_TRUE(names::fold_words("  Erik  Van-Rooyen\t(a) ", &words));
    EXPECT_EQ(words, "erik vanrooyen a");
    EXPECT_FALSE(names::fold_words("Ab\xC3", &words));

    // A stored name is code page 437: Å is 0x8F, ñ 0xA4, é 0x82, ß 0xE1.
    EXPECT_EQ(names::fold_cp437("\x8F" "berg", 5), "aberg");
    EXPECT_EQ(names::fold_cp437("Castella\xA4o\0junk", 15), "castellano");
    EXPECT_EQ(names::fold_cp437("Ren\x82 Stra\xE1" "e", 12), "renestrasse");
}

TEST(ToolsNames, DistanceCountsTheLettersToChange) {
    EXPECT_EQ(names::distance("hojgaard", "hojgaard"), 0);
    EXPECT_EQ(names::distance("hojgard", "hojgaard"), 1);
    EXPECT_EQ(names::distance("smith", "smyth"), 1);
    EXPECT_EQ(names::distance("", "abc"), 3);
    EXPECT_EQ(names::distance("ab", "ba"), 2);
    EXPECT_EQ(names::distance("\xC3\xA9t\xC3\xA9", "ete"), 2); // counted in characters, not bytes
}

// A tour's golfers as the file holds them, and each way a page may print a
// player: the golfers it names (by ID), none, or several.
TEST(ToolsNames, APlayerFindsTheGolfersOfTheTourThatTheNameNames) {
    const std::vector<names::Golfer> golfers = {
        {1, "Scheffler", "Scottie"},
        {2, "\x8F" "berg", "Ludvig"}, // Åberg
        {3, "Hojgaard", "Nicolai"},
        {4, "Hojgaard", "Rasmus"},
        {5, "An", "Byeong Hun"},
        {6, "Van Rooyen", "Erik"},
        {7, "Holmes", "J.B."},
        {8, "Park", "Sang-hyun"},
        {9, "Castella\xA4o", "In\x82s"}, // Castellaño, Inés
        {10, "Smith", "John"},
        {11, "Smith", "John"},
        {12, "Bezuidenhout-Sm", "Christiaan"}, // cut to the file's 15 characters
        {13, "Ronaldo", ""},
        {14, "Paul", "John"},
        {15, "John", "Paul"},
    };
    const names::TourNames tour(golfers);
    const auto ids = [&](const std::string& player) {
        std::vector<int> out;
        for (const std::size_t i : tour.find(player)) out.push_back(golfers[i].golfer_id);
        return out;
    };
    using Ids = std::vector<int>;
    const std::vector<std::pair<std::string, Ids>> cases = {
        {"Scottie Scheffler", {1}},
        {"Scheffler, Scottie", {1}},
        {"SCHEFFLER Scottie", {1}},
        {"scottie scheffler", {1}},
        {"Scottie Scheffler (a)", {1}},
        {"Ludvig Aberg", {2}},
        {"Ludvig Åberg", {2}},
        {"Nicolai Højgaard", {3}},
        {"Højgaard, Rasmus", {4}},
        {"Byeong Hun An", {5}},
        {"Byeong-Hun An", {5}},
        {"Erik van Rooyen", {6}},
        {"Erik Van Rooyen", {6}},
        {"J.B. Holmes", {7}},
        {"JB Holmes", {7}},
        {"J. B. Holmes", {7}},
        {"Sang Hyun Park", {8}},
        {"Sang-hyun Park", {8}},
        {"Ines Castellano", {9}},
        {"Christiaan Bezuidenhout-Smith", {12}},
        {"Ronaldo", {13}},
        {"Ronaldo Lima", {13}}, // a golfer with no first name on file
        {"Scheffler", {1}},     // a last name alone, where the tour has one golfer of it
        {"John Smith", {10, 11}},
        {"John Paul", {14}}, // the first name first, where that finds one
        {"JOHN Paul", {14}},
        {"Paul, John", {14}},
        {"Hojgaard", {3, 4}},
        {"Nicolai Hojgard", {}},
        {"Tom Kim", {}},
        {"", {}},
    };
    for (const auto& [player, expected] : cases) EXPECT_EQ(ids(player), expected) << player;

    // The closest golfers to a name that matches none, closest first.
    const auto closest = [&](const std::string& player) {
        std::vector<int> out;
        for (const std::size_t i : tour.closest(player, 3)) out.push_back(golfers[i].golfer_id);
        return out;
    };
    const auto first_two = [&](const std::string& player) {
        const Ids c = closest(player);
        EXPECT_EQ(c.size(), 3u) << player;
        return Ids(c.begin(), c.begin() + std::min<std::size_t>(2, c.size()));
    };
    EXPECT_EQ(first_two("Nicolai Hojgard"), (Ids{3, 4}));
    EXPECT_EQ(first_two("Hojgard, Rasmus"), (Ids{4, 3}));
    EXPECT_EQ(closest("Scotty Schefler").front(), 1);
    EXPECT_EQ(tour.closest("Anyone", 0).size(), 0u);
}

} // namespace
