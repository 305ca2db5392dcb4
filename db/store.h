// The keyed-file store: fixed-length data files with B+tree indexes, opened
// through the parameter file golf.par.
//
// Every operation returns 0 on success, else an error code, and on failure
// leaves the code in isam_err and the file or key concerned in isam_fil.
// "Not found", "end of key" and "empty file" are ordinary failures.
// A successful read makes the record read the current record of its data
// file; next/previous, RWTREC, DELREC and RRDREC work from it whatever key
// reached it. A failed read changes neither the buffer nor the current record.
#pragma once

#include <cstdint>

extern int isam_err;
extern int isam_fil;

int store_open(const char* par_file);
int store_close();
bool store_is_open();

int ADDREC(int datfile, const void* record);
int RWTREC(int datfile, const void* record);
int DELREC(int datfile);
int RRDREC(int datfile, void* buffer);

int store_first(int key, void* buffer);
int store_last(int key, void* buffer);
int store_next(int key, void* buffer);
int store_previous(int key, void* buffer);
// Key values are in index order (turned by store_key_value).
int store_find_equal(int key, const void* key_value, void* buffer);
int store_find_ge(int key, const void* key_value, void* buffer);
int store_find_le(int key, const void* key_value, void* buffer);
int store_first_in_set(int key, const void* key_value, void* buffer, int length);
int store_next_in_set(int key, void* buffer);
// Copies out the highest key value (index order, without the position suffix
// of a duplicates index); returns that record's position, 0 if the key is
// empty or on failure.
std::int32_t LSTKEY(int key, void* key_value);
// Turns the integer parts of a key value in place between program order
// (little-endian fields laid out one after the other) and index order.
int store_key_value(int key, void* key_value);

// The current record of a data file, saved and put back, so that a walk can
// go on after reads of other records of the same file.
struct StoreSavedState {
    int datfile = -1;
    std::int32_t position = 0; // 0 = no current record
    int key = -1;               // the key the current record was reached by
    void* buffer = nullptr;     // the buffer it was read into
};
int store_save_current(int datfile, StoreSavedState* saved);
int store_restore_current(int datfile, const StoreSavedState* saved);

// Facts of the open store, for tools.
int store_record_length(int datfile);   // 0 when no such data file
int store_key_length(int key);          // without the position suffix
int store_key_datfile(int key);         // -1 when no such key
std::int32_t store_current_position(int datfile);

// Forgets the open store without writing anything more, as if the program
// had died here (crash tests). The files keep whatever was written so far.
void store_abandon();
