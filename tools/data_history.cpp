// fairquill-data history [--week N] [--team ID]: the changes of the teams'
// stored points from history.csv (season/points_history.h), as a table:
// when, what stored them, the week, the team and its points before and
// after, oldest first.
//
// The file is read leniently: it may have been edited by hand or damaged,
// and a line that is not a history line (too few fields, a week or team
// that is no number, a quote never closed) is left out and counted on the
// standard error; the rest is shown.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "season/points_history.h"
#include "tools/data_commands.h"

namespace {

struct Line {
    std::string when, what, team, before, after;
    long week = 0, team_id = 0;
};

// The fields of one CSV line; false when a quote is left open.
bool split_csv(const std::string& line, std::vector<std::string>* fields) {
    fields->assign(1, "");
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields->back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields->back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields->emplace_back();
        } else {
            fields->back() += c;
        }
    }
    return !quoted;
}

bool whole_number(const std::string& s, long* out) {
    if (s.empty() || s.size() > 9)
        return false;
    char* end = nullptr;
    *out = std::strtol(s.c_str(), &end, 10);
    return *end == '\0';
}

bool read_line(const std::string& text, Line* l) {
    std::vector<std::string> f;
    if (!split_csv(text, &f) || f.size() != 7 || !whole_number(f[2], &l->week) ||
        !whole_number(f[3], &l->team_id))
        return false;
    l->when = f[0];
    l->what = f[1];
    l->team = f[4];
    l->before = f[5];
    l->after = f[6];
    return true;
}

// A field as the terminal may show it: control bytes of a hand-edited file
// become '?', and it is cut or filled out to `width` characters (on the
// left when right is set).
std::string shown(const std::string& s, std::size_t width, bool right = false) {
    std::string out;
    std::size_t chars = 0;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        const bool continues = (u & 0xC0) == 0x80;
        if (!continues && chars == width)
            break;
        if (!continues)
            ++chars;
        out += u < 0x20 || u == 0x7F ? '?' : c;
    }
    const std::string fill(width - chars, ' ');
    return right ? fill + out : out + fill;
}

int run_history(int argc, char** argv) {
    long week = -1, team = -1;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--week") == 0 && has_value && whole_number(argv[i + 1], &week)) {
            ++i;
        } else if (std::strcmp(argv[i], "--team") == 0 && has_value &&
                   whole_number(argv[i + 1], &team)) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: fairquill-data history [--week N] [--team ID]\n");
            return 2;
        }
    }
    std::ifstream in(season::kHistoryFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "history: %s is not there yet: no team's points have been stored\n",
                     season::kHistoryFile);
        return 0;
    }
    std::string text;
    int unread = 0, shown_lines = 0;
    std::printf("%-25s  %-13s  %4s  %4s  %-32s  %8s  %8s\n", "When", "What", "Week", "Team", "Name",
                "Before", "After");
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text.rfind("when,", 0) == 0)
            continue;
        Line l;
        if (!read_line(text, &l)) {
            ++unread;
            continue;
        }
        if ((week >= 0 && l.week != week) || (team >= 0 && l.team_id != team))
            continue;
        ++shown_lines;
        std::printf("%s  %s  %4ld  %4ld  %s  %s  %s\n", shown(l.when, 25).c_str(),
                    shown(l.what, 13).c_str(), l.week, l.team_id, shown(l.team, 32).c_str(),
                    shown(l.before, 8, true).c_str(), shown(l.after, 8, true).c_str());
    }
    if (unread > 0)
        std::fprintf(stderr, "history: %d line%s of %s could not be read and %s left out\n", unread,
                     unread == 1 ? "" : "s", season::kHistoryFile, unread == 1 ? "is" : "are");
    if (shown_lines == 0)
        std::fprintf(stderr, "history: no change of points to show\n");
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "history: cannot write the standard output\n");
        return 1;
    }
    return 0;
}

const FairquillDataCommand history_command(
    "history", run_history,
    "history [--week N] [--team ID]\n"
    "                        every change of the teams' stored points, from history.csv");

} // namespace
