#!/usr/bin/env python3
"""Writes the demo season's CSV files (data/demo/*.csv) for fairquill-data import.

The 1991 season of the three tours, about 120 invented golfers per tour, the
"Demo League" of 8 teams with drafted rosters for weeks 0 to 5 (and week 5's
roster carried on to the end of the season, as the team owner screen does),
and the results of weeks 1 to 4. Deterministic: the same files every run.

Each file is written in the order that `fairquill-data export` walks the
records, so an export of the freshly loaded demo gives the same bytes back.

    python3 data/demo/generate.py          # rewrites the CSV files beside it
"""
import csv
import io
import os
import random

YEAR = 1991
YY = YEAR - 1900
HERE = os.path.dirname(os.path.abspath(__file__))
MONTHS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]  # 1991 is no leap year
PGA, LPGA, SENIOR = 1, 2, 3
rng = random.Random(1991)


def month_day(day_of_year):
    m = 0
    while day_of_year > MONTHS[m]:
        day_of_year -= MONTHS[m]
        m += 1
    return m + 1, day_of_year


def write_csv(name, header, rows):
    buf = io.StringIO()
    w = csv.writer(buf, lineterminator="\n")
    w.writerow(header)
    for r in rows:
        w.writerow(r)
    with open(os.path.join(HERE, name), "w", newline="") as f:
        f.write(buf.getvalue())


# ---- schedule ---------------------------------------------------------------

PLACES = [
    ("Heron Bay", "FL"), ("Copper Mesa", "AZ"), ("Pinecrest Valley", "CA"), ("Lakemoor", "TX"),
    ("Saltmarsh Point", "SC"), ("Ridgeway Falls", "NC"), ("Cedar Hollow", "GA"),
    ("Silverbrook", "NV"), ("Amberfield", "OH"), ("Northgate Dunes", "MI"), ("Willow Reach", "TN"),
    ("Foxrun Hills", "VA"), ("Stonebridge", "PA"), ("Bluewater Cove", "HI"),
    ("Maple Crossing", "IL"), ("Granite Springs", "CO"), ("Palmetto Shoals", "FL"),
    ("Kestrel Ridge", "OR"), ("Sandpiper Isle", "CA"), ("Oakhaven", "MO"), ("Larkspur Glen", "WA"),
    ("Briar Lakes", "MN"), ("Tidewater Bend", "MD"), ("Quail Meadows", "OK"),
    ("Elk Canyon", "UT"), ("Harborview", "MA"), ("Juniper Flats", "NM"), ("Mossy Creek", "AL"),
    ("Redtail Plains", "KS"), ("Whitecap Bay", "NY"), ("Thistle Downs", "KY"),
    ("Falcon Crest", "AZ"), ("Rosewood Park", "LA"), ("Driftwood Key", "FL"),
    ("Summit Pines", "NC"), ("Autumn Ridge", "WI"), ("Clearwater Run", "ID"), ("Hawthorne", "CT"),
    ("Canyon Lakes", "TX"), ("Seabreeze", "SC"), ("Ironwood", "GA"), ("Glenmoor", "IN"),
]
KINDS = ["Open", "Classic", "Invitational", "Championship", "Pro-Am", "Challenge"]
SPONSORS = ["Bellcrest", "Orion Motors", "Tri-County", "Goldleaf", "Harbor Federal",
            "Sunmark", "Keystone Mutual", "Northwind", "Redwood Savings", "Atlas Freight",
            "Blue Ribbon", "Pioneer Mills"]

# Weeks in which each tour holds a tournament, and its majors.
SCHEDULE = {
    PGA: {"weeks": [w for w in range(1, 52) if w not in (24, 33, 46, 47, 48, 49, 50, 51,
                                                          26, 37, 44)],
          "majors": {14: "Azalea Crown", 23: "National Open", 28: "Links Trophy",
                     32: "Professionals Cup"},
          "rounds": 4},
    LPGA: {"weeks": [w for w in range(1, 52) if w not in (9, 12, 15, 20, 23, 27, 31, 35, 38,
                                                           41, 43, 45, 47, 49, 50, 51)],
           "majors": {13: "Desert Dinah Cup", 21: "Ladies Crown", 29: "Ladies National Open",
                      36: "Rosewater Trophy"},
           "rounds": 3},
    SENIOR: {"weeks": [w for w in range(1, 52) if w not in (7, 11, 14, 18, 22, 25, 28, 30, 34,
                                                             36, 39, 42, 45, 48, 50, 51)],
             "majors": {16: "Senior Crown", 26: "Senior National Open", 40: "Veterans Cup"},
             "rounds": 3},
}
NAME_PREFIX = {PGA: "", LPGA: "Ladies ", SENIOR: "Senior "}


def build_schedule():
    rows = []
    for tour in (PGA, LPGA, SENIOR):
        s = SCHEDULE[tour]
        weeks = set(s["weeks"])
        used_names = set()
        for i, w in enumerate(sorted(weeks)):
            # A week ends on day 7w. An event followed by a week without one
            # ends the day before, so that it counts for its own week only.
            end = 7 * w if (w + 1) in weeks else 7 * w - 1
            major = s["majors"].get(w)
            rounds = 4 if major and tour != PGA else s["rounds"]
            if tour == PGA and w in (5, 6):
                rounds = 5  # two five-round pro-ams
            start = end - rounds + 1
            place, state = PLACES[(i * 11 + tour * 5) % len(PLACES)]
            if major:
                name = major
                ttype = 2
            else:
                while True:
                    if rng.random() < 0.45:
                        name = f"{NAME_PREFIX[tour]}{rng.choice(SPONSORS)} {rng.choice(KINDS)}"
                    else:
                        name = f"{NAME_PREFIX[tour]}{place} {rng.choice(KINDS)}"
                    if len(name) <= 31 and name not in used_names:
                        break
                ttype = 1
            used_names.add(name)
            par_round = rng.choice([70, 71, 72, 72, 72]) if tour == PGA else rng.choice([71, 72, 72, 73])
            pars = [par_round] * rounds + [0] * (5 - rounds)
            sm, sd = month_day(start)
            em, ed = month_day(end)
            location = f"{place}, {state}"
            rows.append([tour, YY, sm, sd, YY, em, ed, rounds, *pars, ttype, name, location])
    return rows


# ---- golfers ----------------------------------------------------------------

FIRST_MEN = ["Alden", "Barrett", "Carson", "Dell", "Emmett", "Forrest", "Garrison", "Hollis",
             "Irving", "Jasper", "Kendall", "Lowell", "Merritt", "Nolan", "Orrin", "Preston",
             "Quentin", "Royce", "Sheldon", "Thaddeus", "Upton", "Vaughn", "Wendell", "Yates",
             "Ambrose", "Boyd", "Clement", "Dewitt", "Elbert", "Ford", "Grady", "Hubert"]
FIRST_WOMEN = ["Adela", "Bettina", "Cordelia", "Delphine", "Estelle", "Fern", "Greta",
               "Hattie", "Imogen", "Juliet", "Karin", "Lorna", "Mavis", "Noreen", "Opal",
               "Pearl", "Rosalind", "Sybil", "Thea", "Ursula", "Verna", "Wilma", "Yvette",
               "Zelda", "Aurora", "Blythe", "Celeste", "Dorothea", "Eloise", "Flora"]
PREFIX = ["Ash", "Bram", "Cal", "Dun", "El", "Fen", "Gar", "Hal", "Kel", "Lind", "Mor", "Nor",
          "Pen", "Quar", "Ros", "Sel", "Thorn", "Wen", "Yar", "Brack", "Cor", "Dray", "Frost",
          "Hart"]
SUFFIX = ["ford", "wick", "ton", "by", "more", "ley", "dale", "worth", "ridge", "stead", "holt",
          "mere", "field", "well"]
GOLFERS_PER_TOUR = 120


def build_golfers():
    rows = []
    skill = {}  # golfer_id -> strokes per round above the field's average
    gid = 0
    for tour in (PGA, LPGA, SENIOR):
        firsts = FIRST_WOMEN if tour == LPGA else FIRST_MEN
        lasts = rng.sample([p + s for p in PREFIX for s in SUFFIX], GOLFERS_PER_TOUR)
        seen = set()
        for i in range(GOLFERS_PER_TOUR):
            gid += 1
            last = lasts[i]
            first = rng.choice(firsts)
            if (last, first) in seen:
                first = rng.choice(firsts)
            seen.add((last, first))
            if tour == PGA and i == 17:
                last = "Vance, Jr."  # a comma in a name, quoted in the CSV
            if tour == SENIOR and i == 40:
                last = "O'Dunmore"
            age = {PGA: rng.randint(22, 49), LPGA: rng.randint(20, 44),
                   SENIOR: rng.randint(50, 64)}[tour]
            years = max(1, age - (21 if tour != SENIOR else 24))
            entered = min(999, years * rng.randint(14, 28))
            finished = int(entered * rng.uniform(0.55, 0.9))
            s = rng.gauss(0.0, 1.2)
            skill[gid] = s
            wins = max(0, int(rng.gauss(2 - s * 2, 2)))
            wins = min(wins, 99)
            seconds = min(99, max(0, int(rng.gauss(3 - s * 2, 2))))
            thirds = min(99, max(0, int(rng.gauss(3 - s * 2, 2))))
            scale = {PGA: 40000, LPGA: 18000, SENIOR: 30000}[tour]
            prev_money = max(0, int(scale * (1.5 - s / 2) * rng.uniform(0.6, 1.6)))
            prev_money = min(prev_money, 99999999)
            lifetime = min(99999999, prev_money * years // 2 + rng.randint(0, scale * 10))
            rows.append([gid, tour, last, first, age, entered, finished, wins, seconds, thirds,
                         prev_money, lifetime])
    return rows, skill


# ---- league, teams, rosters -------------------------------------------------

QUOTA = {PGA: 6, LPGA: 2, SENIOR: 2}
TEAMS = [
    # last, first, phone, street, city, state, zip
    ("Pemberton", "Harold", "3055550142", "14 Gull Lane", "Heron Bay", "FL", "33012"),
    ("Okafor", "Grace", "6025550199", "220 Saguaro Way", "Copper Mesa", "AZ", "85001"),
    ("Lindqvist", "Marta", "4155550123", "9 Redwood Court", "Pinecrest", "CA", "94110"),
    ("Brannigan", "Sean", "2145550167", "4401 Ranch Road", "Lakemoor", "TX", "75201"),
    ("Duchesne", "Claire", "8035550111", "17 Tideway", "Saltmarsh Point", "SC", "29401"),
    ("Whitlock", "Amos", "9195550188", "302 Falls Street", "Ridgeway Falls", "NC", "27601"),
    ("Castellano", "Rita", "4045550134", "88 Peachtree Row", "Cedar Hollow", "GA", "30303"),
    ("Fairbairn", "Ian", "7025550156", "5 Silver Drive", "Silverbrook", "NV", "89101"),
]


def build_rosters(golfer_rows):
    by_tour = {t: [r[0] for r in golfer_rows if r[1] == t] for t in (PGA, LPGA, SENIOR)}
    pool = {t: list(ids) for t, ids in by_tour.items()}
    for t in pool:
        rng.shuffle(pool[t])
    teams = {tid: {PGA: [], LPGA: [], SENIOR: []} for tid in range(1, len(TEAMS) + 1)}
    # Snake draft, tour by tour.
    for tour in (PGA, LPGA, SENIOR):
        order = list(teams)
        for rnd in range(QUOTA[tour]):
            for tid in (order if rnd % 2 == 0 else order[::-1]):
                teams[tid][tour].append(pool[tour].pop())
    def slots(t):
        return teams[t][PGA] + teams[t][LPGA] + teams[t][SENIOR]
    weeks = {0: {t: slots(t) for t in teams}, 1: {t: slots(t) for t in teams}}
    # A few trades: a golfer dropped for one nobody holds, same tour.
    trades = {2: [(3, PGA, 1), (6, SENIOR, 0)], 3: [(1, LPGA, 1), (5, PGA, 4)],
              4: [(8, PGA, 0)], 5: [(2, SENIOR, 1), (3, PGA, 3), (7, LPGA, 0)]}
    for w in range(2, 6):
        for tid, tour, idx in trades.get(w, []):
            teams[tid][tour][idx] = pool[tour].pop()
        weeks[w] = {t: slots(t) for t in teams}
    rows = []
    for t in teams:
        for w in range(52):
            rows.append([t, w, *weeks[min(w, 5)][t]])
    return rows


# ---- results of weeks 1 to 4 ------------------------------------------------

PURSE = {PGA: 1000000, LPGA: 450000, SENIOR: 500000}
SHARES = [18.0, 10.8, 6.8, 4.8, 4.0, 3.6, 3.35, 3.1, 2.9, 2.7, 2.5, 2.3, 2.1, 1.9, 1.8, 1.7,
          1.6, 1.5, 1.4, 1.3, 1.2, 1.12, 1.04, 0.96, 0.88, 0.8, 0.77, 0.74, 0.71, 0.68, 0.65,
          0.62, 0.59, 0.565, 0.54, 0.515, 0.49, 0.47, 0.45, 0.43, 0.41, 0.39, 0.37, 0.35,
          0.33, 0.31, 0.29, 0.27, 0.255, 0.24, 0.23, 0.22, 0.215, 0.21, 0.205, 0.2, 0.195,
          0.19, 0.185, 0.18, 0.175, 0.17, 0.165, 0.16, 0.155, 0.15, 0.145, 0.14, 0.135, 0.13]


def build_results(schedule, golfer_rows, skill):
    results = {}  # (golfer_id, week) -> row
    for week in range(1, 5):
        for tour in (PGA, LPGA, SENIOR):
            day = 7 * week
            # The week's tournament: the tour's latest ending on or before
            # day 7w, if it ends no earlier than day 7w - 7.
            def end_day(t):
                return sum(MONTHS[:t[5] - 1]) + t[6]
            ev = [t for t in schedule if t[0] == tour and end_day(t) <= day]
            t = max(ev, key=end_day)
            assert end_day(t) >= day - 7, (tour, week)
            rounds, par = t[7], t[8]
            ids = [r[0] for r in golfer_rows if r[1] == tour]
            field = [g for g in ids if rng.random() < 0.78]
            scores = {}
            for g in field:
                scores[g] = [max(62, min(80, round(par + 1.0 + skill[g] + rng.gauss(0, 2.6))))
                             for _ in range(rounds)]
            cut_made = field
            if tour != SENIOR:
                by_two = sorted(field, key=lambda g: sum(scores[g][:2]))
                cut_size = 70 if tour == PGA else 55
                line = sum(scores[by_two[min(len(by_two), cut_size) - 1]][:2])
                cut_made = [g for g in field if sum(scores[g][:2]) <= line]
            finishers = sorted(cut_made, key=lambda g: (sum(scores[g]), g))
            # Money by finishing position; tied totals share the positions' money.
            purse = PURSE[tour]
            money = {}
            i = 0
            while i < len(finishers):
                j = i
                while j < len(finishers) and sum(scores[finishers[j]]) == sum(scores[finishers[i]]):
                    j += 1
                shares = [SHARES[k] if k < len(SHARES) else 0.12 for k in range(i, j)]
                each = int(purse * sum(shares) / 100 / (j - i))
                for g in finishers[i:j]:
                    money[g] = each
                i = j
            # Places as the week's results give them: dense, by money.
            place, prev = 0, None
            for g in finishers:
                if money[g] != prev:
                    place += 1
                    prev = money[g]
                rs = scores[g] + [0] * (5 - rounds)
                results[(g, week)] = [g, week, *rs, money[g], place]
            for g in field:
                if g not in money:
                    results[(g, week)] = [g, week, -1, 0, 0, 0, 0, 0, 0]
    return [results[k] for k in sorted(results)]


def main():
    schedule = build_schedule()
    write_csv("tournaments.csv",
              ["tour", "start_year", "start_month", "start_day", "end_year", "end_month",
               "end_day", "rounds", "par1", "par2", "par3", "par4", "par5", "tournament_type",
               "name", "location"], schedule)
    golfers, skill = build_golfers()
    write_csv("golfers.csv",
              ["golfer_id", "tour", "last_name", "first_name", "age", "prev_events_entered",
               "prev_events_finished", "prev_first_places", "prev_second_places",
               "prev_third_places", "prev_money_won", "lifetime_money"], golfers)
    write_csv("league.csv",
              ["league_id", "league_name", "golfers_per_team", "pga_golfers", "lpga_golfers",
               "senior_golfers", "standard_draft", "top_three_finishers", "top_ten_finishers",
               "weekly_money_won", "weekly_scoring_avg", "major_tour_double_pts",
               "bonus_points", "penalty_points_if_cut", "penalty_pts_on_trades"],
              [[1, "Demo League", 10, QUOTA[PGA], QUOTA[LPGA], QUOTA[SENIOR], 1, 1, 1, 1, 1, 1,
                1, 1, 1]])
    owners = []
    for i, (last, first, phone, street, city, state, zipc) in enumerate(TEAMS):
        owners.append([i + 1, last, first, phone, street, city, state, zipc, 1,
                       2 if i == 0 else 1])
    write_csv("owners.csv",
              ["owner_id", "last_name", "first_name", "phone", "street", "city", "state", "zip",
               "league_id", "owner_kind"], owners)
    write_csv("rosters.csv",
              ["owner_id", "week"] + [f"slot{i}" for i in range(1, 11)], build_rosters(golfers))
    write_csv("results.csv",
              ["golfer_id", "week", "round1", "round2", "round3", "round4", "round5", "money",
               "place"], build_results(schedule, golfers, skill))


if __name__ == "__main__":
    main()
