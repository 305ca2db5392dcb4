// The record browser: the windows, the command loop and the commands that
// every data-entry screen shares.
#include "screens/browser.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "league/store_words.h"

namespace screens {

namespace {

// The ID of a key value from LSTKEY (index order): 2- and 4-byte ID keys.
long id_of_last_key(int key, std::uint8_t* value) {
    // The value is converted in place, so the caller's buffer changes too. find() uses the same
    // call for the opposite direction, from a typed value to index order.
    store_key_value(key, value);
    // The key's length picks the integer type, and memcpy reads it without needing an aligned
    // buffer. Both types are signed.
    if (store_key_length(key) == 2) {
        std::int16_t v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

// Keys outside 1 to 127 are refused before the cast to char, so an extended key code cannot be cut
// down to a letter that happens to be in the list.
bool has(const std::string& letters, int c) {
    return c > 0 && c < 0x80 && letters.find(static_cast<char>(c)) != std::string::npos;
}

} // namespace

Browser::Browser(const BrowserScreen& s) : screen(s) {}

Browser::~Browser() {
    form_destroy(form);
}

// Builds the screen from top to bottom: banner, record window with its form, commands window. It
// has to run before open_store() and show_priority(), which write into commands_win.
void Browser::open_windows() {
    banner = win_open(1, 78, kAttrLabel, kAttrLabel, kWindowBox, "");
    win_puts(banner, 0, 6, kAttrLabel, screen.title.c_str());
    if (screen.draw_banner)
        screen.draw_banner(*this);

    record_win = win_create(15, 78, kAttrLabel, false);
    win_move(record_win, 4, 1);
    win_set_label(record_win, 1, 0, kAttrLabel, screen.label);
    win_set_border(record_win, kAttrLabel, kWindowBox);
    win_show(record_win, true, false);
    win_set_view(record_win, 15, 78);
    rebuild_form();

    commands_win = win_create(3, 78, kAttrLabel, false);
    win_set_view(commands_win, 3, 78);
    win_move(commands_win, 21, 1);
    win_set_border(commands_win, kAttrLabel, kWindowBox);
    win_set_label(commands_win, 1, 0, kAttrLabel, "< Commands >");
    win_show(commands_win, true, true);
}

void Browser::close_windows() {
    win_select(commands_win);
    form_destroy(form);
    // The destructor calls form_destroy on this field as well; clearing it keeps the destroyed
    // form from being handed over a second time.
    form = nullptr;
    win_destroy(banner, 0);
    win_destroy(record_win, 0);
    win_destroy(commands_win, 0);
}

// Returns true with the store open. On failure the reason stays on the commands window until a key
// is pressed, because run_browser() closes the windows straight afterwards.
bool Browser::open_store() {
    win_select(commands_win);
    if (store_open("golf.par") == 0)
        return true;
    win_puts(commands_win, 1, 5, kAttrInfo, "Could not open ISAM files");
    win_printf(commands_win, 2, 5, kAttrLabel, "%.68s",
               league::store_failure_text(isam_err, isam_fil).c_str());
    key_read();
    return false;
}

// Maps the chosen priority, an index into screen.keys held outside the Browser, to the store's key
// number. An index out of range is pulled to the nearest entry: with three keys, 7 gives entry 2
// and -1 gives entry 0. screen.keys must have at least one entry, since the upper bound is its
// size less one.
int Browser::search_key() const {
    const int p = std::clamp(*screen.priority, 0, static_cast<int>(screen.keys.size()) - 1);
    return screen.keys[static_cast<std::size_t>(p)].key;
}

void Browser::show_priority() {
    // The new name replaces the old one completely.
    int width = 0;
    // The widest name sets the padding: with names of 4 and 9 characters, the shorter one is
    // printed with five blanks after it, which cover the rest of the longer one.
    for (const SearchKey& k : screen.keys)
        width = std::max(width, static_cast<int>(std::strlen(k.name)));
    const int p = std::clamp(*screen.priority, 0, static_cast<int>(screen.keys.size()) - 1);
    win_printf(commands_win, 0, screen.priority_col, kAttrLabel, "Search Priority: %-*s", width,
               screen.keys[static_cast<std::size_t>(p)].name);
}

// Replaces the current form with a new one from the screen's build_form. Whoever kept the old form
// pointer must not use it after this call.
void Browser::rebuild_form() {
    form_destroy(form);
    form = screen.build_form(*this);
}

// Shows the working record, so callers fill that first, usually with read_to_working(). Without a
// display function of the screen's own, the form is run with mode 0; data entry runs it with mode
// 1.
void Browser::display() {
    if (screen.display)
        screen.display(*this);
    else
        form_run(form, record_win, 0);
}

// Blanks the message row from from_col to its end. While a failed save is pending, its "not saved"
// words are painted again, so unsaved_ must be emptied first when the row is really to become
// blank.
void Browser::clear_message(int from_col) {
    win_goto(record_win, message_row, from_col);
    win_clear_eol(record_win);
    if (!unsaved_.empty())
        win_puts(record_win, message_row, unsaved_col_, kAttrError, unsaved_.c_str());
}

// Formats into 256 bytes, so a longer text is cut at 255 characters. The text is printed over the
// row without clearing it first, unless "not saved" words are pending; callers otherwise call
// clear_message() beforehand.
void Browser::message(int col, int attr, const char* fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (!unsaved_.empty()) {
        // Nothing of the "not saved" words stays beside a shorter message.
        win_goto(record_win, message_row, 0);
        win_clear_eol(record_win);
    }
    win_puts(record_win, message_row, col, attr, text);
}

void Browser::error(int col, const char* fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    beep();
    // The finished text goes through "%s" so that a percent sign in it, say from a store failure
    // text, is not taken as a format.
    message(col, kAttrError, "%s", text);
}

void Browser::clear_command_line() {
    win_goto(commands_win, 1, 0);
    win_clear_eol(commands_win);
}

void Browser::show_prompt() {
    win_puts(commands_win, 1, 5, kAttrInfo, empty ? screen.empty_prompt : screen.prompt);
}

// Reads keys until last_key is 'Q' and hands each permitted command to run. A key not in
// screen.commands beeps; one that is listed but does not fit the present state, empty or showing a
// record, is passed over silently. The test of last_key comes after run returns, so a command that
// sets it to 'Q' also ends the loop.
void Browser::command_loop(const std::function<void(int command)>& run) {
    last_key = 0;
    while (last_key != 'Q') {
        win_select(commands_win);
        clear_command_line();
        show_prompt();
        const int key = key_read();
        // Only 1 to 127 go through toupper, which is not defined for arbitrary integers; other key
        // codes keep their value and are then turned down by has().
        const int command = key > 0 && key < 0x80 ? std::toupper(key) : key;
        last_key = command;
        if (!has(screen.commands, command)) {
            beep();
            continue;
        }
        if (!has(empty ? screen.empty_commands : screen.showing_commands, command))
            continue;
        if (command != 'Q')
            run(command);
    }
}

// The standard commands, as run_browser() passes them to command_loop(). 'Q' does not arrive here
// because the loop handles it, and a letter without a case does nothing.
void Browser::run_command(int command) {
    switch (command) {
    case 'N':
        next();
        break;
    case 'P':
        previous();
        break;
    case 'K':
        choose_key();
        break;
    case 'F':
        find();
        break;
    case 'A':
        add();
        break;
    case 'E':
        edit();
        break;
    case 'D':
        // A screen's delete_command replaces remove() entirely, including its question and the
        // move to a neighbouring record.
        if (screen.delete_command)
            screen.delete_command(*this);
        else
            remove();
        break;
    default:
        break;
    }
}

// Moves one record along the current search key. When there is none, the working record and the
// display are left as they were and false is returned; only after a successful move is the read
// buffer copied to the working record and shown.
bool Browser::step(bool forward) {
    win_select(record_win);
    clear_message();
    const int rc =
        forward ? screen.records.next(search_key()) : screen.records.previous(search_key());
    if (rc != 0) {
        message(6, kAttrError,
                forward ? "No NEXT record for present Index: %d  %d"
                        : "No PREVIOUS record for present Index: %d  %d",
                isam_err, isam_fil);
        beep();
        return false;
    }
    screen.records.read_to_working();
    display();
    message(6, kAttrInfo,
            forward ? "NEXT record found and displayed" : "PREVIOUS record found and displayed");
    return true;
}

void Browser::next() {
    step(true);
}

void Browser::previous() {
    step(false);
}

void Browser::choose_key() {
    clear_command_line();
    win_puts(commands_win, 1, 6, kAttrInfo, screen.key_choice);
    // There is no way out without a choice: the loop goes on until a listed letter is typed. The
    // letter's position is the new priority, so key_letters must be in the order of screen.keys;
    // with "IN", typing n gives position 1 and thus keys[1].
    for (;;) {
        const int key = key_read();
        const int c = key > 0 && key < 0x80 ? std::toupper(key) : 0;
        // A blank is never a choice, even where key_letters contains one.
        const std::size_t p =
            c == ' ' ? std::string::npos : screen.key_letters.find(static_cast<char>(c));
        if (c != 0 && p != std::string::npos) {
            *screen.priority = static_cast<int>(p);
            break;
        }
    }
    show_priority();
}

void Browser::find() {
    // The whole line: some messages stand from column 5.
    clear_message();
    clear_command_line();
    FindRequest req;
    // The screen asks for the value and fills req; a false return means there is nothing to search
    // for, and the record shown stays.
    if (!screen.find || !screen.find(*this, &req))
        return;
    const int key = search_key();
    // The typed value must be in index order before either search below compares it with the
    // stored keys.
    store_key_value(key, req.value.data());
    win_select(record_win);
    // An ID has to match exactly. Other searches take the first record at or after the value, so a
    // partial name lands on the next name in order rather than failing.
    if (req.by_id) {
        if (screen.records.find_equal(key, req.value.data()) != 0) {
            error(6, "ID Number NOT in use");
            return;
        }
        screen.records.read_to_working();
        display();
        message(6, kAttrInfo, "Record Found");
        return;
    }
    if (screen.records.find_ge(key, req.value.data()) != 0) {
        error(6, "Unsuccessful Find   %d  %d", isam_err, isam_fil);
        return;
    }
    screen.records.read_to_working();
    display();
    message(6, kAttrInfo, "%s", req.found_message.c_str());
}

// Runs the form until the user escapes (nonzero result) or check accepts the entries. Escape is
// tested first, so check never sees an abandoned form; without a check the first acceptance
// counts.
int Browser::run_form_until_accepted(const std::function<Accept(Browser&)>& check) {
    for (;;) {
        const int escaped = form_run(form, record_win, 1);
        if (escaped != 0 || !check || check(*this) == Accept::kSave)
            return escaped;
    }
}

// Returns 0 once write has succeeded, or the form's nonzero result when the user escapes. A failed
// write leads back to the form, so the entries are not lost and check and complete run again on
// the next try.
int Browser::run_form_until_written(const std::function<Accept(Browser&)>& check,
                                    const BrowserStep& complete,
                                    const std::function<int()>& write, int message_col) {
    for (;;) {
        const int escaped = run_form_until_accepted(check);
        if (escaped != 0) {
            unsaved_.clear();
            return escaped;
        }
        clear_message();
        // complete may alter the working record after the user has accepted it. The typed state is
        // kept beforehand so that a failed write can put it back, and a second attempt does not
        // start from already completed values.
        screen.records.keep_typed();
        // Emptied for each attempt, so a note left by a failed one is not appended to the success
        // message of a later one.
        saved_note.clear();
        if (complete)
            complete(*this);
        if (write() == 0) {
            unsaved_.clear();
            return 0;
        }
        // Nothing was written: the form stays as typed, for another
        // Ctrl-Enter or Esc, and says so until then.
        const int err = isam_err, fil = isam_fil;
        screen.records.restore_typed();
        unsaved_ = "not saved: " + league::store_failure_text(err, fil);
        unsaved_col_ = message_col;
        beep();
        message(message_col, kAttrError, "%s", unsaved_.c_str());
    }
}

// Adds a record under the next free ID. The setup, the new ID and the form work on the working
// record; every way out that adds nothing goes through show_again().
void Browser::add() {
    clear_command_line();
    win_puts(commands_win, 1, 6, kAttrInfo, "<Ctrl-Enter> to ADD, <Esc> to abort");
    win_select(record_win);
    win_clear(record_win);
    if (screen.add_setup)
        screen.add_setup(*this);

    // An empty file starts at ID 1. Otherwise the new ID is one above the highest in the ID index:
    // if that is 41, the new record gets 42. Gaps left by deleted records are not filled.
    long id = 1;
    if (!empty) {
        std::uint8_t value[64] = {};
        if (LSTKEY(screen.id_key, value) == 0) {
            rebuild_form();
            show_again();
            beep();
            message(5, kAttrError, "LSTKEY error, ADD Aborted");
            return;
        }
        id = id_of_last_key(screen.id_key, value) + 1;
    }
    if (screen.add_new_id && !screen.add_new_id(*this, id)) {
        // The screen has shown why; the record it showed comes back.
        rebuild_form();
        show_again();
        return;
    }

    const int escaped = run_form_until_written(screen.add_check, screen.add_complete,
                                               screen.records.add_working, 6);
    // The normal form must be back before show_again(), because display() may run it. By now
    // unsaved_ is empty in either outcome, so clear_message() really blanks the row.
    rebuild_form();
    clear_message();
    if (escaped != 0) {
        // Nothing was added: the record shown before comes back (a blank
        // window while the file is empty), and the read buffer still holds
        // the store's current record.
        show_again();
        message(6, kAttrInfo, "ADD Record ABORTED by User");
        return;
    }
    message(6, kAttrInfo, "Record has been ADDED%s", saved_note.c_str());
    // Cleared before after_add runs, so that the hook already finds the browser in its non-empty
    // state.
    empty = false;
    if (screen.after_add)
        screen.after_add(*this);
}

// An Add that did not happen: the record shown before it comes back from
// the read buffer, or a blank window while the file is empty.
void Browser::show_again() {
    if (empty) {
        win_clear(record_win);
        return;
    }
    screen.records.read_to_working();
    display();
}

void Browser::edit() {
    const int col = screen.edit_message_col;
    // Editing starts from the record last read, not from whatever an earlier command left in the
    // working record.
    screen.records.read_to_working();
    clear_command_line();
    win_puts(commands_win, 1, 6, kAttrInfo, "<Ctrl-Enter> to SAVE Edits,  <Esc> to abort");
    win_select(record_win);
    win_clear(record_win);
    if (screen.edit_setup)
        screen.edit_setup(*this);

    const int escaped = run_form_until_written(screen.edit_check, screen.edit_complete,
                                               screen.records.rewrite_working, col);
    rebuild_form();
    clear_message();
    if (escaped != 0) {
        // The record as it is on file, whatever a failed save left typed.
        screen.records.read_to_working();
        display();
        message(col, kAttrInfo, "Edit Aborted by User");
        return;
    }
    if (!screen.edit_reads_back) {
        // Nothing shown: the form keeps the values entered, and the read
        // buffer takes them as the record on file.
        screen.records.working_to_read();
    } else if (screen.records.reread() != 0) {
        beep();
        message(col, kAttrError, screen.rrdrec_message, isam_err, isam_fil);
    } else {
        message(col, kAttrInfo, "Record has been Updated%s", saved_note.c_str());
    }
    if (screen.after_edit)
        screen.after_edit(*this);
}

// Deletes the current record after a Y, then moves to a neighbour. Nothing is erased when
// delete_begin returns false or any other key is pressed.
void Browser::remove() {
    screen.records.read_to_working();
    clear_command_line();
    if (screen.delete_begin && !screen.delete_begin(*this))
        return;
    win_puts(commands_win, 1, 5, kAttrError, screen.delete_question);
    const int answer = key_read();
    if (answer != 'Y' && answer != 'y')
        return;
    win_select(record_win);
    clear_message();
    if (screen.records.erase() != 0) {
        error(6, "not deleted: %s", league::store_failure_text(isam_err, isam_fil).c_str());
        return;
    }
    if (screen.after_delete)
        screen.after_delete(*this);
    const int key = search_key();
    // The following record in search order is tried first, and the preceding one only when that
    // fails, as after deleting the last record. If neither can be read, the browser switches to
    // its empty state, which changes the prompt and the commands allowed.
    if (screen.records.next(key) != 0 && screen.records.previous(key) != 0) {
        message(6, kAttrError, "Data Base Empty or Err %d  %d", isam_err, isam_fil);
        empty = true;
        beep();
        return;
    }
    message(6, kAttrInfo, "Record DELETED, New current record shown");
    screen.records.read_to_working();
    display();
}


// Runs one data-entry screen from opening its windows to closing them. The store is open only
// during the command loop, and it is closed here only if open_store() succeeded; the windows are
// closed either way.
void run_browser(const BrowserScreen& screen) {
    Browser b(screen);
    b.open_windows();
    if (b.open_store()) {
        b.show_priority();
        // Any failure to read a first record counts as an empty file.
        if (screen.records.first(b.search_key()) != 0) {
            b.empty = true;
        } else {
            b.empty = false;
            screen.records.read_to_working();
            b.display();
        }
        b.command_loop([&b](int command) { b.run_command(command); });
        store_close();
    }
    b.close_windows();
}

bool prompt_number(int win, const char* prompt, int data_col, int width, const char* picture,
                   long* value) {
    char text[32] = {};
    // At most 30 characters leaves room in text for the terminating zero.
    width = std::clamp(width, 1, 30);
    // An abandoned prompt returns false and leaves *value untouched. An accepted entry without
    // digits gives 0, the result of strtol.
    if (prompt_value(win, 1, 6, prompt, data_col, width, picture, text, 1, kFieldText) != 0)
        return false;
    *value = std::strtol(text, nullptr, 10);
    return true;
}

// text must have room for width + 1 bytes. It is zeroed before the prompt, so whatever it held
// earlier is lost even when the user abandons the entry.
bool prompt_text(int win, const char* prompt, int data_col, int width, char* text) {
    std::memset(text, 0, static_cast<std::size_t>(width) + 1);
    return prompt_value(win, 1, 6, prompt, data_col, width, nullptr, text, 1, kFieldText) == 0;
}

} // namespace screens
