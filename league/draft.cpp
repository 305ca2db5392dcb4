// The golfer draft (see draft.h).
#include "league/draft.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "db/store.h"

namespace draft {

namespace {

// Decides whether golfers may go on a team's roster for a week, working on a Draft whose week,
// team and names the caller has set. load_league_teams comes first: it fills in the league's
// quotas and the other teams that draft_check compares against. roster_field_check settles cleared
// slots and teams without a league and hands the rest to draft_check, while check_roster sends a
// whole roster down the same path on a scratch Draft. Slot names are data as well as display,
// since quotas are counted from their tour letter, so names and roster must change together.
void set_name(char* text, const char* value) {
    std::strncpy(text, value, kNameSize - 1);
    text[kNameSize - 1] = '\0';
}

// Appends a record's char[N] text (NUL-terminated within N) at out.
template <std::size_t N> char* append_field(char* out, const char (&field)[N]) {
    // The search stops at N - 1, so a field with no NUL gives N - 1 characters and is never read
    // past its end.
    const std::size_t n = strnlen(field, N - 1);
    std::memcpy(out, field, n);
    return out + n;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[160];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Keeps the last message shown, for the whole-roster check.
class LastMessage final : public Messages {
  public:
    // A later message replaces an earlier one, so a refusal that shows several reports only the
    // final one.
    void show(const std::string& text, bool) override { last = text; }
    std::string last;
};

} // namespace

// Callers index rosters up to this result, so it must stay within the array: with ten slots, 12
// gives 10, -3 gives 0 and 6 stays 6.
int used_slots(const league::LeagueRecord& league) {
    if (league.golfers_per_team < 0)
        return 0;
    return league.golfers_per_team > league::kRosterSlots ? league::kRosterSlots : league.golfers_per_team;
}

int slot_display_name(Records& records, std::int16_t golfer_id, char* text) {
    league::GolferRecord g;
    if (records.golfer(golfer_id, &g) != 0)
        return -1;
    // An unknown tour gets '?', which matches no quota letter, so such a golfer counts toward none
    // of the three.
    const char* prefix = g.tour == league::kPga      ? "(P) "
                         : g.tour == league::kLpga   ? "(L) "
                         : g.tour == league::kSenior ? "(S) "
                                                 : "(?) ";
    // 4 + 15 + 2 + 15 characters: always within the 40 bytes.
    char* out = text;
    std::memcpy(out, prefix, 4);
    out = append_field(out + 4, g.last_name);
    *out++ = ',';
    *out++ = ' ';
    out = append_field(out, g.first_name);
    *out = '\0';
    return 1;
}

void fill_slot_names(Records& records, const league::OwnerRecord& team, int week,
                     char (*names)[kNameSize]) {
    for (int s = 0; s < league::kRosterSlots; ++s) {
        const std::int16_t g = team.roster[s][week];
        if (g == 0) {
            set_name(names[s], kNameUnused);
        } else if (slot_display_name(records, g, names[s]) != 1) {
            set_name(names[s], kNameMissing);
        }
    }
}

int load_league_teams(Records& records, Messages& messages, std::int32_t league_id, Draft* d) {
    // Reset before the look-up, so a failed load leaves no teams of an earlier league to be
    // compared against.
    d->team_count = 0;
    if (records.league(league_id, &d->league) != 0) {
        // No quotas of another league may linger in the buffer.
        d->league = league::LeagueRecord{};
        messages.show("League ID Not in use", true);
        return 0;
    }
    int result = 1;
    const int used = used_slots(d->league);
    const int listed = d->league.teams_in_league < 0               ? 0
                       : d->league.teams_in_league > league::kMaxTeams ? league::kMaxTeams
                                                                   : d->league.teams_in_league;
    records.save_position();
    for (int i = 0; i < listed; ++i) {
        const std::int32_t id = d->league.owner_ids[i];
        // The working team must stay out of the list, or the standard draft would find its own
        // golfers already taken. With no working team, every listed owner is loaded.
        if (d->team != nullptr && id == d->team->owner_id)
            continue;
        // The entry is filled in place but counted only at the end of the pass, so a missing
        // owner's entry is reused: of owners 5, 6, 7 with 6 missing, 7 lands at index 1.
        LeagueTeam& t = d->teams[d->team_count];
        if (records.owner(id, &t.team) != 0) {
            result = 0;
            messages.show(format("Can't find owner %ld", static_cast<long>(id)), true);
            continue;
        }
        // The entry may still hold names from an earlier load, and empty slots are skipped below.
        for (int s = 0; s < league::kRosterSlots; ++s)
            t.names[s][0] = '\0';
        for (int s = 0; s < used; ++s) {
            const std::int16_t g = t.team.roster[s][d->week];
            if (g == 0)
                continue;
            if (slot_display_name(records, g, t.names[s]) != 1) {
                set_name(t.names[s], kNameMissing);
                result = 0;
                messages.show(format("Can't find golfer %d on team %ld", g,
                                     static_cast<long>(t.team.owner_id)),
                              false);
            }
        }
        ++d->team_count;
    }
    records.restore_position();
    if (d->team != nullptr) {
        // draft_check looks for duplicates in all ten slots, so golfers left beyond the league's
        // size would still count. Only this week's column is cleared, and only in memory.
        for (int s = used; s < league::kRosterSlots; ++s) {
            d->team->roster[s][d->week] = 0;
            if (d->names != nullptr)
                set_name(d->names[s], kNameUnused);
        }
    }
    return result;
}

// A missing golfer or a full quota returns at once; the two checks after them both run, so the
// duplicate message comes last when both fail. After a quota refusal the slot keeps the new
// golfer's name.
bool draft_check(Records& records, Messages& messages, Draft& d, int slot, std::int16_t golfer_id) {
    // Existence: the slot's name becomes the golfer's, so the count below
    // sees the new golfer in place of the old one.
    if (slot_display_name(records, golfer_id, d.names[slot]) == -1) {
        int err = 0, fil = 0;
        records.error_numbers(&err, &fil);
        // In words first, the store's two numbers after them.
        const char* why = err == kStoreNoRecord ? "no golfer of that number" : store_error_text(err);
        messages.show(format("Can't find Golfer Num %d: %s  [%d] [%d]", golfer_id, why, err, fil),
                      false);
        return false;
    }

    // Tour quotas over the league's slots, read from the names' tour letter.
    const int used = used_slots(d.league);
    int pga = 0, lpga = 0, senior = 0;
    for (int s = 0; s < used; ++s) {
        // An empty name has no second character, so what lies behind its NUL is not read. "---"
        // and "    <Empty>" give '-' and a blank, which count for no tour.
        const char letter = d.names[s][0] == '\0' ? '\0' : d.names[s][1];
        pga += letter == 'P';
        lpga += letter == 'L';
        senior += letter == 'S';
    }
    const char* over = nullptr;
    // The new golfer is already counted, so reaching the limit is fine: with 4 allowed, a fourth
    // 'P' passes and a fifth refuses. If several tours are over, the last one tested is named.
    if (pga > d.league.pga_golfers)
        over = "PGA";
    if (lpga > d.league.lpga_golfers)
        over = "LPGA";
    if (senior > d.league.senior_golfers)
        over = "SENIOR";
    if (over != nullptr) {
        messages.show(format("You Can't draft any more %s Tour players", over), false);
        return false;
    }

    bool accepted = true;
    // Standard draft: no golfer on two teams of the league in the same week.
    if (d.league.standard_draft == 1) {
        for (int t = 0; t < d.team_count; ++t) {
            const LeagueTeam& other = d.teams[t];
            for (int s = 0; s < used; ++s) {
                if (other.team.roster[s][d.week] != golfer_id)
                    continue;
                messages.show(format("Golfer [%d] %s was drafted by [%ld] %.15s", golfer_id,
                                     other.names[s], static_cast<long>(other.team.owner_id),
                                     other.team.last_name),
                              false);
                accepted = false;
            }
        }
    }
    // The same golfer twice on the team, in any of its ten slots.
    int held = 0;
    // The slot being checked already holds the golfer, so one match is normal and two mean a
    // duplicate.
    for (int s = 0; s < league::kRosterSlots; ++s)
        held += d.team->roster[s][d.week] == golfer_id;
    if (held >= 2) {
        messages.show("You can't draft the same golfer twice!", false);
        accepted = false;
    }
    return accepted;
}

bool roster_field_check(Records& records, Messages& messages, Draft& d, int slot) {
    const std::int16_t g = d.team->roster[slot][d.week];
    if (d.team->league_id == 0) {
        // Shown for a cleared slot too, although that is accepted; the return value decides, not
        // the message.
        messages.show("Can't Draft Golfers until Leauge ID is SET!", false);
        return g == 0;
    }
    if (g == 0) {
        // Replacing the old name also removes its tour letter, which frees that golfer's place in
        // the quota.
        set_name(d.names[slot], kNameEmpty);
        return true;
    }
    return draft_check(records, messages, d, slot, g);
}

bool check_roster(Records& records, const league::OwnerRecord& team, int week,
                  const std::int16_t (&slots)[league::kRosterSlots], RosterRefusal* refusal) {
    // Held on the heap because a Draft contains a full record and names for every possible other
    // team.
    struct Work {
        Draft d;
        league::OwnerRecord team;
        SlotNames names;
    };
    const auto work = std::make_unique<Work>();
    Draft* d = &work->d;
    league::OwnerRecord* t = &work->team;
    *t = team;
    // Emptying the week first means each golfer is judged only against the slots accepted before
    // it. The caller's team is untouched, as this is a copy.
    for (int s = 0; s < league::kRosterSlots; ++s) {
        t->roster[s][week] = 0;
        set_name(work->names[s], kNameUnused);
    }
    // Week, team and names must be set before the load, which uses them to skip this team, pick
    // the roster column and blank unused slots.
    d->week = week;
    d->team = t;
    d->names = work->names;
    LastMessage messages;
    const auto refuse = [&](int slot, const std::string& message) {
        refusal->slot = slot;
        refusal->message = message;
        return false;
    };
    // Without a league no slot is beyond the size, so the first golfer is refused by
    // roster_field_check with its own message.
    int used = league::kRosterSlots;
    if (t->league_id != 0) {
        // Other teams missing or holding unknown golfers are no fault of this
        // roster; only a league that is not on file stops the draft.
        load_league_teams(records, messages, t->league_id, d);
        // A failed league look-up leaves a blank record, hence ID 0. An entirely empty roster
        // still passes.
        if (d->league.league_id == 0) {
            for (int s = 0; s < league::kRosterSlots; ++s)
                if (slots[s] != 0)
                    return refuse(s, "League ID Not in use");
            return true;
        }
        used = used_slots(d->league);
    }
    for (int s = 0; s < league::kRosterSlots; ++s) {
        if (slots[s] == 0)
            continue;
        // Slots count from 0: with 6 golfers per team, 0 to 5 are usable and a golfer in slot 6 is
        // refused.
        if (s >= used)
            return refuse(s, format("beyond the league's %d golfers per team", used));
        // The golfer goes in before the check, as draft_check expects, and stays there so later
        // slots are counted against it.
        t->roster[s][week] = slots[s];
        // Drops messages from the load or an earlier slot, so a refusal carries only its own.
        messages.last.clear();
        if (!roster_field_check(records, messages, *d, s))
            return refuse(s, messages.last);
    }
    return true;
}

namespace {

class StoreRecords final : public Records {
  public:
    // The raw record passes through buffer_, and only week 0 is decoded besides the identity, so
    // the other weeks in *out are not filled.
    int golfer(std::int16_t golfer_id, league::GolferRecord* out) override {
        auto kv = league::golfer_key_id(golfer_id);
        store_key_value(league::kKeyGolferId, kv.data());
        // Only the golfer's identity is wanted: decode no season arrays.
        if (int rc = store_find_equal(league::kKeyGolferId, kv.data(), buffer_))
            return rc;
        league::decode_week(buffer_, 0, out);
        return 0;
    }
    int owner(std::int32_t owner_id, league::OwnerRecord* out) override {
        auto kv = league::owner_key_id(owner_id);
        store_key_value(league::kKeyOwnerId, kv.data());
        return league::find_equal(league::kKeyOwnerId, kv.data(), out);
    }
    int league(std::int32_t league_id, league::LeagueRecord* out) override {
        auto kv = league::league_key_id(league_id);
        store_key_value(league::kKeyLeagueId, kv.data());
        return league::find_equal(league::kKeyLeagueId, kv.data(), out);
    }
    void error_numbers(int* err, int* fil) const override {
        *err = isam_err;
        *fil = isam_fil;
    }
    // Only the owner file is covered, and there is one saved state: a second save before the
    // restore would overwrite the first.
    void save_position() override { store_save_current(league::kOwnerFile, &saved_); }
    void restore_position() override { store_restore_current(league::kOwnerFile, &saved_); }

  private:
    std::uint8_t buffer_[league::kGolferSize];
    StoreSavedState saved_;
};

} // namespace

// All callers share this one object, with its buffer and saved position, so loads through it must
// not overlap.
Records& store_records() {
    static StoreRecords records;
    return records;
}

} // namespace draft
