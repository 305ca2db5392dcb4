// The record browser that every data-entry screen is: a banner, a record
// window that shows one record through a form, and a commands window with a
// one-key command line. The user steps through a data file in the order of
// a chosen key (Next, Prev, Key), finds a record by a typed key value (Find)
// and, where the screen allows it, adds, edits or deletes the record shown.
//
// A screen is a BrowserScreen: a small table of its data file, keys, texts,
// commands and form, and hooks for its own steps. run_browser() then runs the
// whole screen. A screen that differs more (the weekly scores) builds on a
// Browser directly and uses its pieces: the windows, the store's opening, the
// message line, the command loop, Key and Edit.
//
// Every hook gets the Browser, whose public members are the screen's state:
// its windows, its form, the empty flag and the message line.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "league/records.h"
#include "db/store.h"
#include "ui/kit.h"

namespace screens {

// One search priority of a screen: the key it browses and finds by, and the
// name "Search Priority: %s" shows for it.
struct SearchKey {
    int key;
    const char* name;
};

// The store operations on one screen's records, between its two buffers:
// every read goes into the read buffer (a failed read changes neither
// buffer), the form is bound to the working buffer, and each is copied into
// the other whole. All return the store's result code.
struct RecordAccess {
    std::function<int(int key)> first;
    std::function<int(int key)> next;
    std::function<int(int key)> previous;
    std::function<int(int key, const void* value)> find_equal; // value in index order
    std::function<int(int key, const void* value)> find_ge;
    std::function<int()> add_working;     // ADDREC of the working buffer
    std::function<int()> rewrite_working; // RWTREC of the working buffer
    std::function<int()> reread;          // RRDREC into the read buffer
    std::function<int()> erase;           // DELREC of the current record
    std::function<void()> read_to_working;
    std::function<void()> working_to_read;
    // The working buffer as the user typed it, kept before a save's
    // completion steps and put back when the write failed, so that the
    // form can be saved again as typed.
    std::function<void()> keep_typed;
    std::function<void()> restore_typed;
};

// The access for one record type over the screen's two buffers.
template <class R> RecordAccess record_access(int datfile, R* working, R* read);

// What a screen's Find prompts asked for.
struct FindRequest {
    std::vector<std::uint8_t> value; // the key value in program order, zero-filled
    bool by_id = false;              // an ID key: read equal, with the ID messages
    std::string found_message;       // the screen's "First Record >= ..." line
};

// The answer of a screen's check when the user accepts an Add or Edit form.
enum class Accept {
    kSave,     // go on and write the record
    kRunAgain, // the check showed why not: the form runs again, all typed kept
};

class Browser;
using BrowserStep = std::function<void(Browser&)>;

struct BrowserScreen {
    RecordAccess records;
    std::vector<SearchKey> keys; // by search priority
    int* priority = nullptr;     // program-wide: kept from one visit to the next
    int id_key = 0;              // key whose highest value + 1 is a new record's ID

    std::string title;                          // the banner's line at row 0, column 6
    BrowserStep draw_banner;                    // more of the banner, drawn after the title
    const char* label = "";                     // of the record window
    const char* prompt = "";                    // the full command line
    const char* empty_prompt = "(A)dd  (Q)uit"; // the command line while the file is empty
    int priority_col = 50; // "Search Priority: %s" on the commands window's row 0

    // Command letters (upper case): those the screen has (any other key
    // sounds the bell), and of those the ones that work while the file is
    // empty and while a record is shown (the others do nothing).
    std::string commands;
    std::string empty_commands;
    std::string showing_commands;

    // Key: the choice line and, by search priority, the letter choosing it
    // (a blank for a priority the screen never selects).
    const char* key_choice = "";
    std::string key_letters;

    int edit_message_col = 6; // where Edit's messages stand on the message line
    const char* rrdrec_message = "RRDREC error %d  %d";
    const char* delete_question = "Are you sure you want to DELETE this record (Y/N) ";
    bool edit_reads_back = true; // RRDREC after a rewrite and "Record has been Updated"

    // The form, built on entry and again after every Add and Edit (its
    // initial field settings). The browser owns it.
    std::function<Form*(Browser&)> build_form;
    // Shows the working buffer; without it the form runs in display mode.
    BrowserStep display;
    // Asks for a key value by the current priority; false when the user
    // left a prompt with Esc (nothing changes).
    std::function<bool(Browser&, FindRequest*)> find;

    // Add: the form's entry settings and the working buffer's first values;
    // then the new ID into the working buffer (false refuses the Add, with
    // the screen's own message shown); the check when the user accepts; the
    // completion steps before the record is written; after a successful add.
    // A write that fails keeps the form open as typed, its message line
    // saying "not saved" and why, until a save succeeds or Esc ends the Add
    // (or the Edit, which then shows the record as it is on file again).
    BrowserStep add_setup;
    std::function<bool(Browser&, long id)> add_new_id;
    std::function<Accept(Browser&)> add_check;
    BrowserStep add_complete;
    BrowserStep after_add;
    // Edit: which fields can be entered (default: every field), the check
    // when the user accepts, the steps before the rewrite, after it succeeded.
    BrowserStep edit_setup;
    std::function<Accept(Browser&)> edit_check;
    BrowserStep edit_complete;
    BrowserStep after_edit;
    // Delete: the screen's own refusals (false ends the command), and what
    // follows a successful DELREC.
    std::function<bool(Browser&)> delete_begin;
    BrowserStep after_delete;
    // A screen whose Delete writes more than its own file (the team owners:
    // the team and its league together) runs the whole command here, in
    // place of the browser's; it may use the browser's pieces.
    BrowserStep delete_command;
};

class Browser {
  public:
    explicit Browser(const BrowserScreen& screen);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    const BrowserScreen& screen;
    int banner = 0;
    int record_win = 0; // the window the form is shown in
    int commands_win = 0;
    int message_row = 14; // the record window's message line
    Form* form = nullptr;
    bool empty = true;
    int last_key = 0;
    // Words a screen's completion step adds to the Add's or Edit's success
    // message ("; weeks 2-3 keep their own rosters"); cleared before it.
    std::string saved_note;

    // The three windows of a browser (banner, record window, commands
    // window, made current) and the form; and their removal.
    void open_windows();
    void close_windows();
    // Opens the store through golf.par; on failure shows why in the
    // commands window, waits for a key and returns false.
    bool open_store();
    int search_key() const; // the key of the current priority
    void show_priority();

    void rebuild_form();
    void display();

    // The message line: cleared from a column, or a message put there (the
    // bell first for an error). While a failed save waits in its form, a
    // cleared line shows the "not saved" words again, and a message takes
    // the whole line.
    void clear_message(int from_col = 0);
    void message(int col, int attr, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
    void error(int col, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    void clear_command_line(); // row 1 of the commands window
    void show_prompt();

    // Reads keys, runs the command of each through run_command (the key
    // upper-cased) until Q; keys that are no command of the screen sound
    // the bell, commands the present state does not allow do nothing.
    void command_loop(const std::function<void(int command)>& run_command);
    // The commands as every browser has them.
    void run_command(int command);
    void next();
    void previous();
    void choose_key();
    void find();
    void add();
    void edit();
    void remove();

  private:
    bool step(bool forward);
    void show_again();
    int run_form_until_accepted(const std::function<Accept(Browser&)>& check);
    // Runs the Add or Edit form until its record is written (0) or the user
    // leaves it with Esc (non-zero): the completion steps, then the write; a
    // failed write puts the typed values back, says why and runs the form
    // again.
    int run_form_until_written(const std::function<Accept(Browser&)>& check,
                               const BrowserStep& complete, const std::function<int()>& write,
                               int message_col);

    std::string unsaved_; // the "not saved" words while a failed save waits
    int unsaved_col_ = 6;
};


// Runs a whole screen: windows, store, first record, commands, and back.
void run_browser(const BrowserScreen& screen);

// One-field prompts in the commands window at row 1 that start blank: a
// number through its picture (false after Esc), a text of up to width
// characters (false after Esc).
bool prompt_number(int win, const char* prompt, int data_col, int width, const char* picture,
                   long* value);
bool prompt_text(int win, const char* prompt, int data_col, int width, char* text);

// ---- record access, for each record type -------------------------------

// A save the screen reports done is on the disk: outside a batch, synced.
inline int synced(int rc) { return rc == 0 && !store_in_batch() ? store_sync() : rc; }

template <class R> RecordAccess record_access(int datfile, R* working, R* read) {
    RecordAccess a;
    a.first = [read](int key) { return league::first_record(key, read); };
    a.next = [read](int key) { return league::next_record(key, read); };
    a.previous = [read](int key) { return league::previous_record(key, read); };
    a.find_equal = [read](int key, const void* v) { return league::find_equal(key, v, read); };
    a.find_ge = [read](int key, const void* v) { return league::find_ge(key, v, read); };
    a.add_working = [datfile, working, read] {
        std::array<std::uint8_t, sizeof(R) + 64> bytes{};
        league::encode(*working, bytes.data());
        const int rc = synced(ADDREC(datfile, bytes.data()));
        if (rc == 0)
            *read = *working;
        return rc;
    };
    a.rewrite_working = [datfile, working] {
        std::array<std::uint8_t, sizeof(R) + 64> bytes{};
        league::encode(*working, bytes.data());
        return synced(RWTREC(datfile, bytes.data()));
    };
    a.reread = [datfile, read] { return league::reread_record(datfile, read); };
    a.erase = [datfile] { return synced(DELREC(datfile)); };
    a.read_to_working = [working, read] { *working = *read; };
    a.working_to_read = [working, read] { *read = *working; };
    auto typed = std::make_shared<R>();
    a.keep_typed = [working, typed] { *typed = *working; };
    a.restore_typed = [working, typed] { *working = *typed; };
    return a;
}

} // namespace screens
