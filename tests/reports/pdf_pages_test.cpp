// The pages a job's PDF ends with, named as data: the bytes the renderer
// program reads them from, the standings page's data, and the drawing that
// refuses a page it cannot read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reports/pdf_pages.h"
#include "reports/pdf_render.h"
#include "reports/standings_chart.h"
#include "season/standings.h"
#include "tests/scratch_dir.h"

namespace {

using reports::AddedPage;

// Each list goes through pages_bytes and back through read_pages_bytes and must compare equal, the
// empty list included.
TEST(PagesBytes, ReadBackAsWritten) {
    // The data holds what could be mistaken for the format itself: "7:" and "12 " look like
    // lengths and counts, and blanks and line ends stand in it. The explicit length 11 keeps the
    // zero byte and what follows it, which a plain literal would cut off.
    const std::vector<std::vector<AddedPage>> cases = {
        {},
        {{"standings", ""}},
        {{"standings", std::string("7:a b\0c 12 ", 11)}, {"x", "3:\n\n\n"}, {"", ""}},
    };
    for (const std::vector<AddedPage>& pages : cases) {
        // Starts with a page already in it, so a reader that appended instead of replacing would
        // fail, most plainly for the empty list.
        std::vector<AddedPage> back = {{"left over", "x"}};
        EXPECT_TRUE(reports::read_pages_bytes(reports::pages_bytes(pages), &back));
        EXPECT_EQ(back, pages);
    }
}

TEST(PagesBytes, WhatIsNoPagesIsRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The form is a count and a blank, then for each page its kind and its data, each as length,
    // colon, bytes. "2 1:a1:b" counts two pages but holds only kind "a" with data "b". The 65-byte
    // kind is otherwise well formed, so only its length can refuse it.
    const Case cases[] = {
        {"nothing", ""},
        {"a count without its blank", "1"},
        {"fewer pages than counted", "2 1:a1:b"},
        {"a page without its data", "1 9:standings"},
        {"a text longer than what follows", "1 1:a9:xy"},
        {"a count below zero", "-1 "},
        {"more pages than a PDF takes", "65 "},
        {"a kind longer than any", "1 65:" + std::string(65, 'k') + "0:"},
        {"a length that is no number", "1 x:a0:"},
        {"bytes after the last page", "0 x"},
        {"a blank before the count", " 0 "},
    };
    for (const Case& c : cases) {
        std::vector<AddedPage> pages;
        EXPECT_FALSE(reports::read_pages_bytes(c.bytes, &pages)) << c.name;
    }
}

// Twelve teams of a season of `week` weeks, totals above and below zero.
season::Standings twelve_teams(int week) {
    std::vector<league::OwnerRecord> teams(12);
    for (int i = 0; i < 12; ++i) {
        // The name carries a colon, a blank and bytes above 127, so the page data has to keep all
        // of them.
        league::OwnerRecord& t = teams[static_cast<std::size_t>(i)];
        t.owner_id = 100 + i;
        std::snprintf(t.last_name, sizeof t.last_name, "Team:%02d \x8F\x94", i);
        std::strcpy(t.first_name, "Pat");
        // Week 0 is filled too, so week + 1 entries are written. Team 0 gets -70 every week; team
        // 11 gets 70 + 11 * w, which is 631 in week 51 and fits 16 bits.
        for (int w = 0; w <= week; ++w)
            t.points_by_week[w] = static_cast<std::int16_t>((i % 3 - 1) * 70 + i * w);
    }
    return season::standings_after(teams, week);
}

void expect_same(const season::Standings& a, const season::Standings& b) {
    EXPECT_EQ(a.first_week, b.first_week);
    EXPECT_EQ(a.last_week, b.last_week);
    // The loop indexes both lists by the size of the first, so a difference in size ends the
    // helper here. It returns only to its caller, which goes on.
    ASSERT_EQ(a.teams.size(), b.teams.size());
    for (std::size_t i = 0; i < a.teams.size(); ++i) {
        EXPECT_EQ(a.teams[i].owner_id, b.teams[i].owner_id) << i;
        EXPECT_EQ(a.teams[i].name, b.teams[i].name) << i;
        EXPECT_EQ(a.teams[i].last_name, b.teams[i].last_name) << i;
        EXPECT_EQ(a.teams[i].points, b.teams[i].points) << i;
        EXPECT_EQ(a.teams[i].totals, b.teams[i].totals) << i;
        EXPECT_EQ(a.teams[i].behind, b.teams[i].behind) << i;
    }
}

TEST(StandingsPage, ItsDataReadsBackAndNoPartOfItReads) {
    for (const int week : {0, 1, 17, 51}) {
        SCOPED_TRACE(week);
        const season::Standings standings = twelve_teams(week);
        const AddedPage page = reports::standings_added_page(standings, "Gull's \x84 League", 1991);
        EXPECT_EQ(page.kind, reports::kStandingsPage);
        season::Standings back;
        std::string league;
        int year = 0;
        ASSERT_TRUE(reports::read_standings_page(page.data, &back, &league, &year));
        expect_same(back, standings);
        EXPECT_EQ(league, "Gull's \x84 League");
        EXPECT_EQ(year, 1991);
        if (week != 17)
            continue;
        // Tries each proper prefix, from no bytes to all but the last one. One week is enough for
        // this, as every prefix is a read of its own.
        for (std::size_t n = 0; n < page.data.size(); ++n) {
            ASSERT_FALSE(
                reports::read_standings_page(page.data.substr(0, n), &back, &league, &year))
                << "the first " << n << " bytes read";
        }
    }
    season::Standings back;
    std::string league;
    int year = 0;
    season::Standings past_the_season = twelve_teams(3);
    // Only last_week changes; the teams keep their figures up to week 3. Writing the page still
    // gives data, and the refusal comes when it is read.
    past_the_season.last_week = 52;
    EXPECT_FALSE(reports::read_standings_page(
        reports::standings_added_page(past_the_season, "L", 1991).data, &back, &league, &year));
}

TEST(StandingsPage, APageThatDoesNotReadLeavesNoPdf) {
    fqtest::ScratchDir dir("fq-pages");
    // The stream is a temporary, closed at the end of this statement, so the job is whole on disk
    // before it is drawn.
    std::ofstream("job.prn", std::ios::binary) << "Week 7\r\n\f";
    // One page has a known kind with data that stops early, the other an unknown kind; both must
    // give the same form of message.
    const std::vector<AddedPage> pages[] = {
        {{reports::kStandingsPage, "3 "}},
        {{"pie chart", ""}},
    };
    for (const std::vector<AddedPage>& p : pages) {
        // Needs a name: a temporary would be gone before render_job_file runs.
        const reports::PagesOfNextPdf named(p);
        std::string error;
        EXPECT_FALSE(reports::render_job_file("job.prn", "job.pdf", &error));
        EXPECT_EQ(error, "the " + p[0].kind + " page to end the PDF with does not read");
        EXPECT_FALSE(std::filesystem::exists("job.pdf"));
    }
    const reports::PagesOfNextPdf named({reports::standings_added_page(twelve_teams(4), "L", 1991)});
    std::string error;
    EXPECT_TRUE(reports::render_job_file("job.prn", "job.pdf", &error)) << error;
    // `named` is still alive here, so its destructor cannot be what emptied the list.
    EXPECT_TRUE(reports::take_pages_of_next_pdf().empty()); // taken by the drawing
}

} // namespace
