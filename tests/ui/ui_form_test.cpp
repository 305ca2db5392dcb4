// Forms on the in-memory screen: pictures, field types, checks, edit and
// display runs, the key hook and the one-field prompt.
#include "tests/ui/ui_test_support.h"

#include "tests/test_seed.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The bound data of the test form, with guard bytes behind every text buffer
// so that a write past a buffer shows.
struct Record {
    std::int16_t tour = 0;
    char name[16] = {};
    char guard1[4] = {'G', 'G', 'G', 'G'};
    char phone[11] = {}; // ten digits, as the owner record keeps them
    char guard2[4] = {'G', 'G', 'G', 'G'};
    char state[3] = {};
    char guard3[4] = {'G', 'G', 'G', 'G'};
    std::int32_t money = 0;
    std::int32_t id = 0;
    char date[9] = {};
    char guard4[4] = {'G', 'G', 'G', 'G'};
    std::int16_t count = 0;
    char code[4] = {};
    char guard5[4] = {'G', 'G', 'G', 'G'};

    bool guards_intact() const {
        for (const char* g : {guard1, guard2, guard3, guard4, guard5})
            if (std::memcmp(g, "GGGG", 4) != 0)
                return false;
        return true;
    }
};

enum { kTour, kName, kPhone, kState, kMoney, kId, kDate, kCount, kCode, kFields };

class FormTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        win = win_create(15, 78, 1, true);
        win_move(win, 4, 1);
        win_set_border(win, 1, kWindowBox);
        win_show(win, true, true);
    }
    void TearDown() override {
        form_destroy(form);
        KitTest::TearDown();
    }
    void build(FieldCheck check = nullptr, FormKeyHook hook = nullptr) {
        form = form_create(kFields, 1, std::move(check), std::move(hook));
        form_text(form, 0, 0, 2, 14, "--- Test form ---");
        form_field(form, kTour, kFieldInt16, 1, 2, "Tour", 10, 1, "9", &rec.tour, 1);
        form_field(form, kName, kFieldText, 2, 2, "Name", 10, 15, nullptr, rec.name, 1);
        form_field(form, kPhone, kFieldText, 3, 2, "Phone", 10, 13, "(999)999-9999", rec.phone, 1);
        form_field(form, kState, kFieldText, 4, 2, "State", 10, 2, "!!", rec.state, 1);
        form_field(form, kMoney, kFieldMoney, 5, 2, "Money", 10, 10, "99,999,999", &rec.money, 1);
        form_field(form, kId, kFieldInt32, 6, 2, "ID", 10, 5, "99999", &rec.id, 1);
        form_field(form, kDate, kFieldDate, 7, 2, "Date", 10, 8, nullptr, rec.date, 1);
        form_field(form, kCount, kFieldInt16, 8, 2, "Count", 10, 4, nullptr, &rec.count, 1);
        form_field(form, kCode, kFieldText, 9, 2, "Code", 10, 3, "A9X", rec.code, 1);
        form_field_right_justify(form, kId, true);
    }
    void reload_all() {
        for (int i = 0; i < kFields; ++i)
            form_field_reload(form, i, true);
    }
    // A row of the window's inside, trailing blanks dropped.
    static std::string row(int r) {
        std::string s = cells(4 + r, 1, 78);
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    // Types a string, one key per character.
    static std::vector<int> keys(const std::string& s) { return {s.begin(), s.end()}; }
    static void push(std::initializer_list<std::vector<int>> parts) {
        for (const auto& p : parts)
            ui::kit_push_keys(p);
    }

    int win = 0;
    Form* form = nullptr;
    Record rec;
};

} // namespace

TEST_F(FormTest, DisplayModeShowsEveryTypeThroughItsPicture) {
    rec.tour = 2;
    std::strcpy(rec.name, "Smith");
    std::strcpy(rec.phone, "5551234567");
    std::strcpy(rec.state, "NY");
    rec.money = 1234567;
    rec.id = 42;
    std::strcpy(rec.date, "03/01/91");
    rec.count = -5;
    std::strcpy(rec.code, "B7z");
    build();
    reload_all();
    ui::kit_push_keys({'x'});
    EXPECT_EQ(form_run(form, win, 0), 0);
    EXPECT_TRUE(key_ready()); // no key was read
    const std::vector<std::string> want = {
        "  --- Test form ---", "  Tour    2",          "  Name    Smith", "  Phone   (555)123-4567",
        "  State   NY",        "  Money    1,234,567", "  ID         42", "  Date    03/01/91",
        "  Count   -5",        "  Code    B7z",
    };
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(row(r), want[r]) << "row " << r;
    EXPECT_EQ(ui::screen_attr(4, 3), 14); // the text line's own attribute
    EXPECT_EQ(ui::screen_attr(5, 11), 1); // data in the window's attribute

    // Small money shows no stray commas; places of 9 show leading zeros.
    rec.money = 500;
    rec.tour = 0;
    form_redisplay(form, win);
    EXPECT_EQ(row(5), "  Money          500");
    EXPECT_EQ(row(1), "  Tour    0");
    // A number wider than its places shows as asterisks.
    rec.id = 123456;
    form_redisplay(form, win);
    EXPECT_EQ(row(6), "  ID      *****");
}

TEST_F(FormTest, EditStoresEveryTypeOnCtrlEnter) {
    build();
    push({keys("3"),
          {kKeyEnter},
          keys("Jones"),
          {kKeyTab},
          keys("8005551212"),
          {kKeyDown},
          keys("ca"),
          {kKeyEnter},
          keys("1234567"),
          {kKeyEnter},
          keys("77"),
          {kKeyEnter},
          keys("12/31/99"),
          {kKeyEnter},
          keys("-12"),
          {kKeyEnter},
          keys("c4q"),
          {kKeyCtrlEnter}});
    EXPECT_EQ(form_run(form, win, 1), 0);
    EXPECT_EQ(rec.tour, 3);
    EXPECT_STREQ(rec.name, "Jones");
    EXPECT_STREQ(rec.phone, "8005551212"); // ten digits, no punctuation
    EXPECT_STREQ(rec.state, "CA");         // '!' turns letters upper case
    EXPECT_EQ(rec.money, 1234567);
    EXPECT_EQ(rec.id, 77);
    EXPECT_STREQ(rec.date, "12/31/99");
    EXPECT_EQ(rec.count, -12);
    EXPECT_STREQ(rec.code, "c4q"); // A takes a letter of either case
    EXPECT_TRUE(rec.guards_intact());
    EXPECT_EQ(row(3), "  Phone   (800)555-1212");
    EXPECT_EQ(row(5), "  Money    1,234,567");
    EXPECT_EQ(row(6), "  ID         77");
    EXPECT_EQ(ui::beep_count(), 0);
}

// Characters that do not fit the picture are refused with the bell and never
// stored; a full field takes no more; literal characters are never typed.
TEST_F(FormTest, PictureRefusesWhatDoesNotFit) {
    struct Case {
        int field;
        std::string typed;
        std::string shown; // the field's row afterwards
        int beeps;
    };
    const std::vector<Case> cases = {
        {kTour, "x5", "  Tour    5", 1},
        {kTour, "12", "  Tour    1", 1},                           // one place only
        {kPhone, "(555)1234567890", "  Phone   (555)123-4567", 5}, // '(' ')' and 3 extra digits
        {kState, "n1y", "  State   N1", 1},                        // '!' takes any character
        {kMoney, "12,345", "  Money       12,345", 1},
        {kCode, "1A", "  Code    A", 1}, // A wants a letter
        {kCode, "Zz", "  Code    Z", 1},
        {kCount, "+7", "  Count   +7", 0}, // # takes a sign
    };
    for (const Case& c : cases) {
        SetUp(); // a fresh screen, beep count 0
        form_destroy(form);
        build();
        form_set_current_field(form, c.field);
        ui::kit_push_keys(keys(c.typed));
        ui::kit_push_keys({kKeyEsc});
        EXPECT_NE(form_run(form, win, 1), 0);
        EXPECT_EQ(row(c.field + 1), c.shown) << c.typed;
        EXPECT_EQ(ui::beep_count(), c.beeps) << c.typed;
        EXPECT_TRUE(rec.guards_intact());
    }
    EXPECT_EQ(rec.tour, 0); // Esc stored nothing
}

// Characters code page 437 lacks, typed or pasted: their closest letters
// go in, shown as they will be stored, and one with no letter (or no room
// for its letters) sounds the bell and types nothing.
TEST_F(FormTest, CharactersTheCodePageLacksGoInAsTheirClosestLetters) {
    const auto u = [](char32_t cp) { return kKeyUnicode + static_cast<int>(cp); };
    struct Case {
        int field;
        std::vector<int> typed;
        std::string shown; // the field's row afterwards (UTF-8)
        std::string stored;
        int beeps;
    };
    const std::vector<Case> cases = {
        {kName, {'H', u(0xF8), 'j', 'g', 'a', 'a', 'r', 'd'}, "  Name    Hojgaard", "Hojgaard", 0},
        {kName, {'B', u(0x153), 'u', 'f'}, "  Name    Boeuf", "Boeuf", 0},
        {kName, {'J', 'o', 's', 'e', u(0x301)}, "  Name    José", "Jos\x82", 0},
        {kName, {'J', 'o', 's', 'e', 'X', kKeyLeft, u(0x301)}, "  Name    JoséX", "Jos\x82X", 0},
        {kName, {'A', u(0x1F600), 'B', u(0x416)}, "  Name    AB", "AB", 2},
        {kName, {u(0x301), 'x'}, "  Name    x", "x", 1}, // a mark with no letter before it
        {kName, {'S', 'c', 'h', 'w', 'a', 'r', 'z', 'e', 'n', 'b', 'e', 'r', 'g', 'e', u(0x153)},
         "  Name    Schwarzenberge", "Schwarzenberge", 1}, // œ needs two places, one is left
        {kState, {u(0xF8), 'k'}, "  State   OK", "OK", 0},
        {kCode, {u(0x142), '1', 'x'}, "  Code    l1x", "l1x", 0},
        {kPhone, {u(0xF8)}, "  Phone   (   )   -", "", 1},
    };
    for (const bool overwrite : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.shown + (overwrite ? " overwriting" : " inserting"));
            SetUp();
            form_destroy(form);
            rec = Record{};
            build();
            form_set_current_field(form, c.field);
            // Ins switches to overwriting; at the end of the text it types the
            // same as inserting. Ins again leaves the mode as it was.
            if (overwrite)
                ui::kit_push_keys({kKeyIns});
            ui::kit_push_keys(c.typed);
            if (overwrite)
                ui::kit_push_keys({kKeyIns});
            ui::kit_push_keys({kKeyCtrlEnter});
            EXPECT_EQ(form_run(form, win, 1), 0);
            EXPECT_EQ(row(c.field + 1), c.shown);
            const char* stored = c.field == kName ? rec.name : c.field == kState ? rec.state
                               : c.field == kCode ? rec.code : rec.phone;
            EXPECT_EQ(std::string(stored), c.stored);
            EXPECT_EQ(ui::beep_count(), c.beeps);
            EXPECT_TRUE(rec.guards_intact());
        }
    }
}

// Places of 9 in a number take a minus sign as its first character, so that
// a negative value (a missed cut's -1) can be typed; it shows just left of
// the digits and nowhere else.
TEST_F(FormTest, NumberPlacesTakeALeadingMinus) {
    struct Case {
        int field;
        std::string typed;
        std::string shown;
        std::int32_t stored;
        int beeps;
    };
    const std::vector<Case> cases = {
        {kMoney, "-500", "  Money         -500", -500, 0},
        {kMoney, "-1234", "  Money       -1,234", -1234, 0},
        {kId, "-1", "  ID         -1", -1, 0},
        {kMoney, "5-", "  Money            5", 5, 1}, // only in front
        {kId, "--1", "  ID         -1", -1, 1},
        {kTour, "-", "  Tour    0", 0, 0}, // no room for a digit: no number
    };
    for (const Case& c : cases) {
        SetUp();
        form_destroy(form);
        rec = Record{};
        build();
        form_set_current_field(form, c.field);
        push({keys(c.typed), {kKeyCtrlEnter}});
        EXPECT_EQ(form_run(form, win, 1), 0);
        EXPECT_EQ(row(c.field + 1), c.shown) << c.typed;
        const std::int32_t stored = c.field == kTour ? rec.tour : c.field == kId ? rec.id : rec.money;
        EXPECT_EQ(stored, c.stored) << c.typed;
        EXPECT_EQ(ui::beep_count(), c.beeps) << c.typed;
    }
}

TEST_F(FormTest, EditingKeysWithinAField) {
    std::strcpy(rec.name, "Smith");
    build();
    reload_all();
    form_set_current_field(form, kName);
    struct Case {
        std::vector<int> keys;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {keys("Al"), "Al"},                 // typing replaces the whole text
        {{kKeyBackspace}, ""},              // so does a deletion
        {{kKeyEnd, kKeyBackspace}, "Smit"}, // a cursor key keeps the text
        {{kKeyHome, kKeyDel}, "mith"},
        {{kKeyRight, 'X'}, "SXmith"},                       // typing inserts
        {{kKeyRight, kKeyIns, 'X', 'Y', kKeyIns}, "SXYth"}, // Ins: overwrite and back
        {{kKeyEnd, kKeyLeft, kKeyLeft, kKeyBackspace, 'u'}, "Smuth"},
        {{kKeyHome, kKeyDel, kKeyDel, kKeyDel, kKeyDel, kKeyDel, kKeyDel}, ""},
    };
    for (const Case& c : cases) {
        std::strcpy(rec.name, "Smith");
        ui::kit_push_keys(c.keys);
        ui::kit_push_keys({kKeyCtrlEnter});
        EXPECT_EQ(form_run(form, win, 1), 0);
        EXPECT_STREQ(rec.name, c.stored.c_str());
    }
}

TEST_F(FormTest, InvalidOrEmptyNumbersStoreZero) {
    rec.count = 99;
    rec.money = 5;
    build();
    form_set_current_field(form, kCount);
    // "-" alone is no number; the money field was left blank.
    push({keys("-"), {kKeyCtrlEnter}});
    EXPECT_EQ(form_run(form, win, 1), 0);
    EXPECT_EQ(rec.count, 0);
    EXPECT_EQ(rec.money, 0); // shown blank, so stored as 0
    EXPECT_EQ(row(8), "  Count   0");
}

// Enter, Tab and Down go forward, Shift-Tab and Up back, wrapping and
// skipping fields that cannot be entered.
TEST_F(FormTest, MovingBetweenFields) {
    std::vector<int> visited;
    auto hook = [&](Form* f, int) {
        visited.push_back(form_current_field(f));
        return KeyHookResult::kPass;
    };
    build(nullptr, hook);
    form_field_enterable(form, kName, false);
    form_field_enterable(form, kPhone, false);
    ui::kit_push_keys({kKeyEnter, kKeyTab, kKeyDown, kKeyUp, kKeyShiftTab, kKeyShiftTab,
                       kKeyShiftTab, kKeyEnter, kKeyEsc});
    form_run(form, win, 1);
    EXPECT_EQ(visited,
              (std::vector<int>{kTour, kState, kMoney, kId, kMoney, kState, kTour, kCode, kTour}));
}

// The check sees the value already stored; a refusal keeps the cursor in the
// field; it may change bound data and redisplay, and choose the next field.
TEST_F(FormTest, FieldCheckRefusesAndRedisplays) {
    char title[21] = {};
    std::vector<std::pair<int, int>> calls; // field left, tour at that time
    auto check = [&](Form* f) {
        const int field = form_current_field(f);
        calls.emplace_back(field, rec.tour);
        if (field != kTour)
            return FieldVerdict::kAccept;
        if (rec.tour < 1 || rec.tour > 3) {
            win_puts(win, 14, 6, 13, "[Invalid Tour, use 1,2 or 3]");
            beep();
            return FieldVerdict::kRefuse;
        }
        std::strcpy(title, rec.tour == 1 ? "< P. G. A.  TOUR >" : "< OTHER TOUR >");
        form_set_current_field(f, kMoney); // go on at the money field
        form_redisplay(f, win);
        return FieldVerdict::kAccept;
    };
    // When the '1' is typed, the cursor must still be in the tour field.
    int cursor_row = -1, cursor_col = -1, field_then = -1;
    bool cursor_shown = false;
    auto hook = [&](Form* f, int key) {
        if (key == '1') {
            cursor_shown = ui::screen_cursor(cursor_row, cursor_col);
            field_then = form_current_field(f);
        }
        return KeyHookResult::kPass;
    };
    form = form_create(kFields + 1, 0, check, hook);
    form_field(form, kTour, kFieldInt16, 1, 2, "Tour", 10, 1, "9", &rec.tour, 1);
    form_field(form, kName, kFieldText, 2, 2, "Name", 10, 15, nullptr, rec.name, 1);
    form_field(form, kMoney, kFieldMoney, 5, 2, "Money", 10, 10, "99,999,999", &rec.money, 1);
    form_field(form, kFields, kFieldText, 1, 20, "", 20, 20, nullptr, title, 1);
    form_field_refreshable(form, kFields, true);
    form_field_enterable(form, kFields, false);

    ui::kit_push_keys({'7', kKeyEnter, '1', kKeyEnter, '9', kKeyCtrlEnter});
    EXPECT_EQ(form_run(form, win, 1), 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(int(kTour), 7)); // stored before the check
    EXPECT_EQ(calls[1], std::make_pair(int(kTour), 1));
    EXPECT_EQ(calls[2], std::make_pair(int(kMoney), 1)); // the check chose Money
    EXPECT_TRUE(cursor_shown);
    EXPECT_EQ(field_then, kTour);
    EXPECT_EQ(cursor_row, 4 + 1);
    EXPECT_EQ(cursor_col, 1 + 10);
    EXPECT_EQ(rec.tour, 1);
    EXPECT_EQ(rec.money, 9);
    EXPECT_EQ(row(1), "  Tour    1         < P. G. A.  TOUR >");
    EXPECT_EQ(row(14), "      [Invalid Tour, use 1,2 or 3]");
    EXPECT_EQ(ui::beep_count(), 1);
}

// A refused field also holds Ctrl-Enter back: the form goes on.
TEST_F(FormTest, RefusalHoldsCtrlEnterBack) {
    build([&](Form* f) {
        return form_current_field(f) != kTour || (rec.tour >= 1 && rec.tour <= 3)
                   ? FieldVerdict::kAccept
                   : FieldVerdict::kRefuse;
    });
    ui::kit_push_keys({'5', kKeyCtrlEnter, '2', kKeyCtrlEnter});
    EXPECT_EQ(form_run(form, win, 1), 0);
    EXPECT_EQ(rec.tour, 2);
    EXPECT_FALSE(key_ready());
}

TEST_F(FormTest, EscAbandonsTheFieldBeingEdited) {
    rec.tour = 1;
    std::strcpy(rec.name, "Smith");
    build();
    reload_all();
    ui::kit_push_keys({'2', kKeyEnter, 'J', 'o', kKeyEsc});
    EXPECT_NE(form_run(form, win, 1), 0);
    EXPECT_EQ(rec.tour, 2);          // left, so stored for its check
    EXPECT_STREQ(rec.name, "Smith"); // being edited: not stored
}

// Reload fills a field from its data at every run; without it a field keeps
// what it showed (blank when new), and refreshable fields follow the data at
// every redisplay.
TEST_F(FormTest, ReloadAndRefreshable) {
    rec.tour = 1;
    std::strcpy(rec.name, "Smith");
    build();
    form_field_reload(form, kTour, true);
    form_run(form, win, 0);
    EXPECT_EQ(row(1), "  Tour    1");
    EXPECT_EQ(row(2), "  Name"); // not reloaded: starts blank
    ui::kit_push_keys({kKeyDown, 'J', 'o', kKeyEnter, kKeyCtrlEnter});
    EXPECT_EQ(form_run(form, win, 1), 0);
    EXPECT_STREQ(rec.name, "Jo");
    std::strcpy(rec.name, "Other");
    rec.tour = 3;
    form_run(form, win, 0);
    EXPECT_EQ(row(1), "  Tour    3");
    EXPECT_EQ(row(2), "  Name    Jo"); // keeps its own text
    form_redisplay(form, win);
    EXPECT_EQ(row(2), "  Name    Jo");
    form_field_refreshable(form, kName, true);
    form_redisplay(form, win);
    EXPECT_EQ(row(2), "  Name    Other");
    std::strcpy(rec.name, "Single");
    form_field_refreshable(form, kName, false);
    form_field_redisplay(form, kName);
    EXPECT_EQ(row(2), "  Name    Single");
}

// A field the user never touched keeps what a check wrote to its data: only
// typed fields and fields never filled from their data are stored.
TEST_F(FormTest, CheckWritesToAnotherFieldSurviveCtrlEnter) {
    rec.tour = 1;
    rec.id = 10;
    build([&](Form* f) {
        if (form_current_field(f) == kTour)
            rec.id = 500;
        return FieldVerdict::kAccept;
    });
    form_field_reload(form, kTour, true);
    form_field_reload(form, kId, true);
    for (int i : {kName, kPhone, kState, kMoney, kDate, kCount, kCode})
        form_field_enterable(form, i, false);
    ui::kit_push_keys({'2', kKeyCtrlEnter});
    EXPECT_EQ(form_run(form, win, 1), 0);
    EXPECT_EQ(rec.tour, 2);
    EXPECT_EQ(rec.id, 500);
}

TEST_F(FormTest, KeyHookSeesEveryKeyFirst) {
    std::vector<int> seen;
    build(nullptr, [&](Form*, int key) {
        seen.push_back(key);
        if (key == kKeyF1)
            return KeyHookResult::kTaken;
        if (key == 'q')
            return KeyHookResult::kAsEsc;
        if (key == kKeyPgDn)
            return KeyHookResult::kAsCtrlEnter;
        return KeyHookResult::kPass;
    });
    ui::kit_push_keys({'4', kKeyF1, 'q'});
    EXPECT_NE(form_run(form, win, 1), 0);
    EXPECT_EQ(seen, (std::vector<int>{'4', kKeyF1, 'q'}));
    EXPECT_EQ(rec.tour, 0);
    ui::kit_push_keys({'4', kKeyPgDn});
    EXPECT_EQ(form_run(form, win, 1), 0);
    EXPECT_EQ(rec.tour, 4);
}

TEST_F(FormTest, PromptValue) {
    int commands = win_create(3, 78, 7, true);
    win_move(commands, 21, 1);
    win_puts(commands, 1, 0, 7, std::string(78, '#').c_str());
    std::int16_t week = 5;
    ui::kit_push_keys({'x', '1', '2', kKeyEnter});
    EXPECT_EQ(prompt_value(commands, 1, 2, "Enter new week number or <ESC>", 33, 2, "99", &week, 1,
                           kFieldInt16),
              0);
    EXPECT_EQ(week, 12);
    EXPECT_EQ(ui::beep_count(), 1); // the x
    EXPECT_EQ(cells(22, 1, 40), "##Enter new week number or <ESC> 12     ");
    ui::kit_push_keys({'3', kKeyEsc});
    EXPECT_NE(prompt_value(commands, 1, 2, "Enter new week number or <ESC>", 33, 2, "99", &week, 1,
                           kFieldInt16),
              0);
    EXPECT_EQ(week, 12); // Esc stores nothing
    // The prompt shows the value it is given; Enter alone keeps it.
    ui::kit_push_keys({kKeyEnter});
    EXPECT_EQ(prompt_value(commands, 1, 2, "Enter new week number or <ESC>", 33, 2, "99", &week, 1,
                           kFieldInt16),
              0);
    EXPECT_EQ(week, 12);
    EXPECT_EQ(cells(22, 1, 40), "##Enter new week number or <ESC> 12     ");
    char date[9] = {};
    ui::kit_push_keys(keys("03/01/91"));
    ui::kit_push_keys({'x', kKeyEnter}); // a ninth character is refused
    EXPECT_EQ(prompt_value(commands, 1, 6, "Enter Search Date (mm/dd/yy)", 40, 8, nullptr, date, 1,
                           kFieldDate),
              0);
    EXPECT_STREQ(date, "03/01/91");
    int cr, cc;
    EXPECT_FALSE(ui::screen_cursor(cr, cc)); // hidden once the prompt is done
}

// Random keys in every field, many runs: no write ever goes past a buffer,
// and every text stays within its field.
TEST_F(FormTest, RandomKeysNeverWritePastABuffer) {
    build();
    reload_all();
    const int pool[] = {kKeyEnter, kKeyTab,  kKeyShiftTab, kKeyUp,  kKeyDown,      kKeyLeft,
                        kKeyRight, kKeyHome, kKeyEnd,      kKeyIns, kKeyBackspace, kKeyDel,
                        '0',       '9',      '-',          '+',     ' ',           'a',
                        'Z',       '!',      '(',          0x82,    0xFF,          kKeyF1,
                        kKeyUnicode + 0x153, kKeyUnicode + 0x301, kKeyUnicode + 0x1F600};
    std::uint32_t seed = fqtest::test_seed(12345);
    SCOPED_TRACE(fqtest::seed_trace(seed));
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int run = 0; run < 200; ++run) {
        std::vector<int> keys;
        for (int i = 0; i < 60; ++i)
            keys.push_back(pool[next() % (sizeof pool / sizeof *pool)]);
        keys.push_back(next() % 2 ? kKeyCtrlEnter : kKeyEsc);
        ui::kit_push_keys(keys);
        form_run(form, win, 1);
        ASSERT_TRUE(rec.guards_intact()) << "run " << run;
        EXPECT_LE(std::strlen(rec.name), 15u);
        EXPECT_LE(std::strlen(rec.phone), 10u);
        EXPECT_LE(std::strlen(rec.state), 2u);
        EXPECT_LE(std::strlen(rec.date), 8u);
        EXPECT_LE(std::strlen(rec.code), 3u);
        EXPECT_GE(rec.tour, 0);
        EXPECT_LE(rec.tour, 9);
        EXPECT_LE(rec.id, 99999);
    }
}
