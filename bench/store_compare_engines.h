// The three engines of the store comparison behind one small interface, and
// the driver that runs the workload on any of them.
//
// Each engine keeps the golfer records with the same three keys: the ID
// (unique), tour/last/first and last/first/tour (duplicates, ties in the
// order the records were added). Reads copy the whole record into the
// caller's buffer, as the keyed-file store does.
#pragma once

#include <lmdb.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <set>
#include <utility>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/store_compare_workload.h"
#include "db/layout.h"
#include "db/store.h"

namespace bench {

// ---------------------------------------------------------------- SQLite --
// One table with the record as a BLOB beside its key columns; the ID is the
// rowid, keys 7 and 8 are secondary indexes (whose ties fall in rowid order).
class SqliteEngine {
  public:
    const char* name() const { return "SQLite"; }

    // Sets synchronous=OFF, builds the table and its two indexes, then compiles the statements.
    // They are prepared last because SQLite compiles a statement against the schema that exists at
    // that moment.
    bool open(const char* dir) {
        const std::string path = std::string(dir) + "/golf.db";
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            return fail("open");
        if (!exec("PRAGMA synchronous=OFF") ||
            !exec("CREATE TABLE golfer(golfer_id INTEGER PRIMARY KEY, tour INTEGER NOT NULL,"
                  " last_name BLOB NOT NULL, first_name BLOB NOT NULL, rec BLOB NOT NULL)") ||
            !exec("CREATE INDEX golfer_tour_name ON golfer(tour, last_name, first_name)") ||
            !exec("CREATE INDEX golfer_name_tour ON golfer(last_name, first_name, tour)"))
            return false;
        // insert_ and update_ number their parameters alike (?1 ID, ?2 tour, ?3 last name, ?4
        // first name, ?5 record), so write_row can bind either; keep the two in step. Both walks
        // end their ORDER BY with golfer_id, which spells out how ties fall.
        return prepare(&insert_, "INSERT INTO golfer VALUES(?1, ?2, ?3, ?4, ?5)") &&
               prepare(&select_, "SELECT rec FROM golfer WHERE golfer_id = ?1") &&
               prepare(&update_, "UPDATE golfer SET tour = ?2, last_name = ?3, first_name = ?4,"
                                 " rec = ?5 WHERE golfer_id = ?1") &&
               prepare(&update_rec_, "UPDATE golfer SET rec = ?2 WHERE golfer_id = ?1") &&
               prepare(&delete_, "DELETE FROM golfer WHERE golfer_id = ?1") &&
               prepare(&walk7_, "SELECT rec FROM golfer ORDER BY tour, last_name, first_name,"
                                " golfer_id") &&
               prepare(&walk8_, "SELECT rec FROM golfer ORDER BY last_name, first_name, tour,"
                                " golfer_id");
    }
    bool begin(Phase) { return exec("BEGIN"); }
    bool commit(Phase) { return exec("COMMIT"); }

    bool add(const std::uint8_t* rec) { return write_row(insert_, rec); }
    // The blob is copied out before the reset, since the column pointer does not outlive it. The
    // reset itself is needed because SQLite refuses new bindings on a statement that has been
    // stepped and not reset.
    bool find(int id, std::uint8_t* buf) {
        sqlite3_bind_int(select_, 1, id);
        const bool found = sqlite3_step(select_) == SQLITE_ROW && copy_out(select_, buf);
        sqlite3_reset(select_);
        return found;
    }
    // Chooses the walk statement and rewinds it, so a walk starts at the top even if an earlier
    // one stopped half way. next() ignores its key argument and steps whichever statement was
    // chosen here.
    bool first(int key, std::uint8_t* buf) {
        walk_ = key == 7 ? walk7_ : walk8_;
        sqlite3_reset(walk_);
        return next(key, buf);
    }
    bool next(int, std::uint8_t* buf) {
        return sqlite3_step(walk_) == SQLITE_ROW && copy_out(walk_, buf);
    }
    // The old record is not needed: SQLite finds the index entries to move by itself.
    bool rewrite(const std::uint8_t*, const std::uint8_t* rec) { return write_row(update_, rec); }
    // Sets only the BLOB column, so neither name index is touched. Use it only when tour and names
    // are unchanged, or the key columns would no longer match the record.
    bool rewrite_record(const std::uint8_t* rec) {
        sqlite3_bind_int(update_rec_, 1, db::layout::get_i16(rec + kOffId));
        sqlite3_bind_blob(update_rec_, 2, rec, kRecordSize, SQLITE_STATIC);
        // An UPDATE that matches no row also ends in SQLITE_DONE, so the change count is what
        // shows that the ID existed.
        const bool done = sqlite3_step(update_rec_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
        sqlite3_reset(update_rec_);
        return done;
    }
    // Durable saves: each statement its own transaction, synced in full.
    bool durable_start() { return exec("PRAGMA synchronous=FULL"); }
    // With no BEGIN, SQLite is in autocommit mode: the commit and its sync happen inside the
    // sqlite3_step of the write itself, leaving nothing for commit_one to do. The synchronous
    // setting can't be changed within a transaction, so durable_start must come after the last
    // phase has committed.
    bool begin_one() { return true; }
    bool commit_one() { return true; }
    bool remove(const std::uint8_t* rec) {
        sqlite3_bind_int(delete_, 1, db::layout::get_i16(rec + kOffId));
        const bool done = sqlite3_step(delete_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
        sqlite3_reset(delete_);
        return done;
    }
    // Statements go first, because sqlite3_close reports busy while one is left. Finalizing a null
    // pointer does nothing, so a partly opened engine can pass through here. walk_ is missing from
    // the list because it only points at walk7_ or walk8_.
    bool close() {
        for (sqlite3_stmt* s : {insert_, select_, update_, update_rec_, delete_, walk7_, walk8_})
            sqlite3_finalize(s);
        const bool ok = sqlite3_close(db_) == SQLITE_OK;
        db_ = nullptr;
        return ok || fail("close");
    }
    std::string error;

  private:
    // Returns false so that callers can write "call || fail(...)". A later failure replaces the
    // text of an earlier one. Row operations do not come through here; they just return false and
    // the driver leaves them uncounted.
    bool fail(const char* what) {
        error = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no database");
        return false;
    }
    bool exec(const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail(sql);
    }
    bool prepare(sqlite3_stmt** s, const char* sql) {
        return sqlite3_prepare_v2(db_, sql, -1, s, nullptr) == SQLITE_OK || fail(sql);
    }
    // Accepts a blob of exactly kRecordSize bytes, so the caller's buffer can't be overrun or half
    // filled. A null pointer means a NULL or empty column.
    bool copy_out(sqlite3_stmt* s, std::uint8_t* buf) {
        const void* p = sqlite3_column_blob(s, 0);
        if (p == nullptr || sqlite3_column_bytes(s, 0) != kRecordSize)
            return false;
        std::memcpy(buf, p, kRecordSize);
        return true;
    }
    // Shared by add and rewrite. SQLITE_STATIC makes SQLite keep the pointers instead of copying
    // the bytes, so rec must stay unchanged until the step is done. The old bindings survive the
    // reset but are replaced before the statement is stepped again.
    bool write_row(sqlite3_stmt* s, const std::uint8_t* rec) {
        sqlite3_bind_int(s, 1, db::layout::get_i16(rec + kOffId));
        sqlite3_bind_int(s, 2, db::layout::get_i16(rec + kOffTour));
        sqlite3_bind_blob(s, 3, rec + kOffLast, kNameField, SQLITE_STATIC);
        sqlite3_bind_blob(s, 4, rec + kOffFirst, kNameField, SQLITE_STATIC);
        sqlite3_bind_blob(s, 5, rec, kRecordSize, SQLITE_STATIC);
        const bool done = sqlite3_step(s) == SQLITE_DONE && sqlite3_changes(db_) == 1;
        sqlite3_reset(s);
        return done;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* update_rec_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* walk7_ = nullptr;
    sqlite3_stmt* walk8_ = nullptr;
    // Borrowed from walk7_ or walk8_ by first(); null until the first walk.
    sqlite3_stmt* walk_ = nullptr;
};

// ------------------------------------------------------------------ LMDB --
// The records in a main DB by ID; keys 7 and 8 in DUPSORT sub-DBs whose
// values are the IDs, most significant byte first, so ties fall in ID order.
class LmdbEngine {
  public:
    const char* name() const { return "LMDB"; }

    // The limits on databases and map size are set before mdb_env_open, where they take effect.
    // Three named databases are opened, within the limit of four. The map size is a ceiling on the
    // data: once it is reached, writes fail with MDB_MAP_FULL.
    bool open(const char* dir, std::size_t map_size) {
        if (!ok(mdb_env_create(&env_), "env_create") ||
            !ok(mdb_env_set_maxdbs(env_, 4), "maxdbs") ||
            !ok(mdb_env_set_mapsize(env_, map_size), "mapsize") ||
            !ok(mdb_env_open(env_, dir, MDB_NOSYNC | MDB_NOMETASYNC, 0644), "env_open"))
            return false;
        // The handles are opened in a write transaction because MDB_CREATE may have to create
        // them. Committing it makes them usable by the later transactions; an abort discards them.
        MDB_txn* txn = nullptr;
        if (!ok(mdb_txn_begin(env_, nullptr, 0, &txn), "txn_begin"))
            return false;
        const bool opened =
            ok(mdb_dbi_open(txn, "id", MDB_CREATE | MDB_INTEGERKEY, &by_id_), "dbi id") &&
            ok(mdb_dbi_open(txn, "tour_name", MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED,
                            &by_tour_name_),
               "dbi tour_name") &&
            ok(mdb_dbi_open(txn, "name_tour", MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED,
                            &by_name_tour_),
               "dbi name_tour");
        if (!opened) {
            mdb_txn_abort(txn);
            return false;
        }
        return ok(mdb_txn_commit(txn), "txn_commit");
    }
    // Finds and walks get a read-only transaction, which does not take LMDB's single writer lock.
    // Any other phase, kDurable included, gets a write transaction.
    bool begin(Phase p) {
        read_only_ = p == kFind || p == kWalk;
        return ok(mdb_txn_begin(env_, nullptr, read_only_ ? MDB_RDONLY : 0, &txn_), "txn_begin");
    }
    bool commit(Phase) {
        // A cursor of a read-only transaction is not freed when the transaction ends, so it is
        // closed here explicitly.
        if (cursor_ != nullptr) {
            mdb_cursor_close(cursor_);
            cursor_ = nullptr;
        }
        const int rc = mdb_txn_commit(txn_);
        // LMDB frees the transaction handle even when the commit fails, so the pointer is dropped
        // before the result is looked at.
        txn_ = nullptr;
        return ok(rc, "txn_commit");
    }

    // MDB_NOOVERWRITE turns a duplicate ID into an error, and the && then keeps the name keys from
    // being written for it.
    bool add(const std::uint8_t* rec) {
        unsigned id = id_of(rec);
        MDB_val k{sizeof id, &id};
        // MDB_val has no const form, hence the cast; LMDB copies the record from here into its own
        // pages.
        MDB_val v{kRecordSize, const_cast<std::uint8_t*>(rec)};
        return ok(mdb_put(txn_, by_id_, &k, &v, MDB_NOOVERWRITE), "put id") && put_keys(rec);
    }
    // Works inside the current transaction, read-only or not. A missing ID returns false without
    // setting the error text.
    bool find(int id, std::uint8_t* buf) {
        unsigned u = static_cast<unsigned>(id);
        MDB_val k{sizeof u, &u};
        MDB_val v;
        if (mdb_get(txn_, by_id_, &k, &v) != 0 || v.mv_size != kRecordSize)
            return false;
        // mdb_get returns a pointer into the memory map, good only until the next write or the end
        // of the transaction, so the record is copied out at once.
        std::memcpy(buf, v.mv_data, kRecordSize);
        return true;
    }
    // Opens a new cursor for each walk, since the cursor is tied to one database and one
    // transaction.
    bool first(int key, std::uint8_t* buf) {
        if (cursor_ != nullptr)
            mdb_cursor_close(cursor_);
        cursor_ = nullptr;
        if (!ok(mdb_cursor_open(txn_, key == 7 ? by_tour_name_ : by_name_tour_, &cursor_),
                "cursor"))
            return false;
        return step(MDB_FIRST, buf);
    }
    // MDB_NEXT passes through the duplicates of one key before it moves to the next key, so
    // golfers with equal name keys are delivered one by one.
    bool next(int, std::uint8_t* buf) { return step(MDB_NEXT, buf); }
    // The index entries are found by their key bytes, so old_rec must hold the tour and names as
    // they are stored now. The old pair is removed before the new one is put, which also works
    // when the keys did not change: putting first would then hit MDB_NODUPDATA's error.
    bool rewrite(const std::uint8_t* old_rec, const std::uint8_t* rec) {
        unsigned id = id_of(rec);
        MDB_val k{sizeof id, &id};
        MDB_val v{kRecordSize, const_cast<std::uint8_t*>(rec)};
        return del_keys(old_rec) && ok(mdb_put(txn_, by_id_, &k, &v, 0), "put id") && put_keys(rec);
    }
    // Replaces the record under its ID and leaves both name indexes alone, so it is valid only
    // when tour and names stay the same.
    bool rewrite_record(const std::uint8_t* rec) {
        unsigned id = id_of(rec);
        MDB_val k{sizeof id, &id};
        MDB_val v{kRecordSize, const_cast<std::uint8_t*>(rec)};
        return ok(mdb_put(txn_, by_id_, &k, &v, 0), "put id");
    }
    // rec must be the record as stored: its name keys are rebuilt from these bytes to find the
    // index entries.
    bool remove(const std::uint8_t* rec) {
        unsigned id = id_of(rec);
        MDB_val k{sizeof id, &id};
        return del_keys(rec) && ok(mdb_del(txn_, by_id_, &k, nullptr), "del id");
    }
    // Durable saves: LMDB's default, every commit synced.
    bool durable_start() { return ok(mdb_env_set_flags(env_, MDB_NOSYNC | MDB_NOMETASYNC, 0), "set_flags"); }
    // kDurable is neither kFind nor kWalk, so begin opens a write transaction; the driver's find
    // before a rewrite or delete runs inside that same transaction.
    bool begin_one() { return begin(kDurable); }
    bool commit_one() { return commit(kDurable); }
    bool close() {
        mdb_env_close(env_);
        env_ = nullptr;
        return true;
    }
    std::string error;

  private:
    // Keeps only the first error, which is nearer the cause than the failures that follow from it.
    bool ok(int rc, const char* what) {
        if (rc == 0)
            return true;
        if (error.empty())
            error = std::string(what) + ": " + mdb_strerror(rc);
        return false;
    }
    // MDB_INTEGERKEY wants keys in a native integer size, the same for the whole database, so the
    // 16-bit ID is widened to unsigned here and in find().
    static unsigned id_of(const std::uint8_t* rec) {
        return static_cast<unsigned>(db::layout::get_i16(rec + kOffId));
    }
    // The index yields only an ID, so each step of a walk costs a second lookup, by ID, for the
    // record. Reaching the end returns false, as a failed read does.
    bool step(MDB_cursor_op op, std::uint8_t* buf) {
        MDB_val k, v;
        if (mdb_cursor_get(cursor_, &k, &v, op) != 0 || v.mv_size != 4)
            return false;
        return find(
            static_cast<int>(db::layout::get_u32be(static_cast<const std::uint8_t*>(v.mv_data))),
            buf);
    }
    bool put_keys(const std::uint8_t* rec) {
        std::uint8_t k7[kNameKeyLength], k8[kNameKeyLength], idv[4];
        key_tour_name(rec, k7);
        key_name_tour(rec, k8);
        // LMDB orders these duplicates byte by byte. ID 1 is stored as 00 00 00 01 and ID 256 as
        // 00 00 01 00, so 1 comes first; low byte first, 256 (00 01 00 00) would sort ahead of 1
        // (01 00 00 00).
        db::layout::put_u32be(idv, id_of(rec));
        MDB_val v{4, idv};
        MDB_val a{kNameKeyLength, k7}, b{kNameKeyLength, k8};
        // MDB_NODUPDATA reports an error if this very key and ID pair is already there; other IDs
        // under the same key are welcome.
        return ok(mdb_put(txn_, by_tour_name_, &a, &v, MDB_NODUPDATA), "put tour_name") &&
               ok(mdb_put(txn_, by_name_tour_, &b, &v, MDB_NODUPDATA), "put name_tour");
    }
    bool del_keys(const std::uint8_t* rec) {
        std::uint8_t k7[kNameKeyLength], k8[kNameKeyLength], idv[4];
        key_tour_name(rec, k7);
        key_name_tour(rec, k8);
        db::layout::put_u32be(idv, id_of(rec));
        MDB_val v{4, idv};
        MDB_val a{kNameKeyLength, k7}, b{kNameKeyLength, k8};
        // Passing the ID as data removes that one pair. With a null data pointer LMDB would delete
        // every golfer who shares the key.
        return ok(mdb_del(txn_, by_tour_name_, &a, &v), "del tour_name") &&
               ok(mdb_del(txn_, by_name_tour_, &b, &v), "del name_tour");
    }

    MDB_env* env_ = nullptr;
    MDB_txn* txn_ = nullptr;
    MDB_cursor* cursor_ = nullptr;
    MDB_dbi by_id_ = 0, by_tour_name_ = 0, by_name_tour_ = 0;
    bool read_only_ = false;
};

// ----------------------------------------------------- the keyed-file store --
// The program's own data set in the run's folder; the data file and keys
// are the golfer file 5 with keys 6, 7 and 8. In batches, each phase is one
// batch, as each phase is one transaction of the others; otherwise every
// write is a batch of its own (committed, not synced). Without sync on
// either side (LMDB with MDB_NOSYNC, SQLite with synchronous=OFF), the
// like-for-like store is a batch per phase committed unsynced.
class StoreEngine {
  public:
    // synced: each phase's batch committed with store_commit (synced), or
    // with store_commit_unsynced, as the other engines commit without sync.
    explicit StoreEngine(bool batches, bool synced = true) : batches_(batches), synced_(synced) {}
    const char* name() const { return "store"; }

    // The data set must already be in the current directory.
    bool open() { return ok(store_open("golf.par"), "store_open"); }
    // Read phases open no batch, and without batches_ no phase does. commit tests the same
    // conditions, so both must be called with the same phase.
    bool begin(Phase p) {
        return !batches_ || p == kFind || p == kWalk || ok(store_begin(), "store_begin");
    }
    bool commit(Phase p) {
        return !batches_ || p == kFind || p == kWalk ||
               (synced_ ? ok(store_commit(), "store_commit")
                        : ok(store_commit_unsynced(), "store_commit_unsynced"));
    }

    bool add(const std::uint8_t* rec) { return ok(ADDREC(kGolferFile, rec), "ADDREC"); }
    // The ID becomes a two-byte key value, which store_key_value must accept before the lookup is
    // made with it.
    bool find(int id, std::uint8_t* buf) {
        std::uint8_t kv[2];
        db::layout::put_i16(kv, static_cast<std::int16_t>(id));
        return store_key_value(kKeyId, kv) == 0 && store_find_equal(kKeyId, kv, buf) == 0;
    }
    bool first(int key, std::uint8_t* buf) { return store_first(key, buf) == 0; }
    bool next(int key, std::uint8_t* buf) { return store_next(key, buf) == 0; }
    // Only the new record is passed on; the old one is needed by the engines that keep their name
    // keys by hand.
    bool rewrite(const std::uint8_t*, const std::uint8_t* rec) {
        return ok(RWTREC(kGolferFile, rec), "RWTREC");
    }
    bool rewrite_record(const std::uint8_t* rec) { return ok(RWTREC(kGolferFile, rec), "RWTREC"); }
    // DELREC gets neither record nor ID, so which record goes depends on the store's own state.
    // The driver finds the record immediately before each call; keep that order.
    bool remove(const std::uint8_t*) { return ok(DELREC(kGolferFile), "DELREC"); }
    // Durable saves: a write, then store_sync.
    bool durable_start() { return true; }
    bool begin_one() { return true; }
    // The write has been made by now; the sync is what this step adds, and the driver's timing
    // includes it.
    bool commit_one() { return ok(store_sync(), "store_sync"); }
    bool close() { return ok(store_close(), "store_close"); }
    std::string error;

  private:
    static constexpr int kGolferFile = 5;
    static constexpr int kKeyId = 6;
    bool batches_;
    bool synced_;
    // Reads isam_err and isam_fil right after the failing call, before another call can change
    // them, and keeps only the first failure.
    bool ok(int rc, const char* what) {
        if (rc == 0)
            return true;
        if (error.empty())
            error = std::string(what) + " failed: isam_err=" + std::to_string(isam_err) +
                    " isam_fil=" + std::to_string(isam_fil);
        return false;
    }
};

// --------------------------------------------------------------- the floor --
// Copies of the records in an ordered map by ID, and the two name keys in
// ordered sets: what finds and walks cost with no file format at all.
class FloorEngine {
  public:
    const char* name() const { return "floor"; }
    bool open() { return true; }
    bool begin(Phase) { return true; }
    bool commit(Phase) { return true; }
    // emplace refuses an ID that is already present, and the return comes before the key sets are
    // touched, so map and sets stay in step.
    bool add(const std::uint8_t* rec) {
        Rec r;
        std::memcpy(r.data(), rec, kRecordSize);
        const int id = db::layout::get_i16(rec + kOffId);
        if (!by_id_.emplace(id, r).second) return false;
        put_keys(rec, id);
        return true;
    }
    bool find(int id, std::uint8_t* buf) {
        const auto it = by_id_.find(id);
        if (it == by_id_.end()) return false;
        std::memcpy(buf, it->second.data(), kRecordSize);
        return true;
    }
    // Remembers which set is being walked, because deliver must compare it_ with the end of that
    // same set.
    bool first(int key, std::uint8_t* buf) {
        walk7_ = key == 7;
        it_ = (walk7_ ? k7_ : k8_).begin();
        return deliver(buf);
    }
    // Must not be called again after it or first() has returned false: it_ would then be moved
    // past the end of the set.
    bool next(int, std::uint8_t* buf) {
        ++it_;
        return deliver(buf);
    }
    // Erases the old keys while old_rec still describes them, then stores the record and its new
    // keys. by_id_[id] would create an entry for an unknown ID, so the record must exist; the
    // driver finds it first.
    bool rewrite(const std::uint8_t* old_rec, const std::uint8_t* rec) {
        const int id = db::layout::get_i16(rec + kOffId);
        del_keys(old_rec, id);
        std::memcpy(by_id_[id].data(), rec, kRecordSize);
        put_keys(rec, id);
        return true;
    }
    bool rewrite_record(const std::uint8_t* rec) {
        std::memcpy(by_id_[db::layout::get_i16(rec + kOffId)].data(), rec, kRecordSize);
        return true;
    }
    bool remove(const std::uint8_t* rec) {
        const int id = db::layout::get_i16(rec + kOffId);
        del_keys(rec, id);
        return by_id_.erase(id) == 1;
    }
    bool durable_start() { return true; }
    bool begin_one() { return true; }
    bool commit_one() { return true; }
    bool close() { return true; }
    std::string error;

  private:
    using Rec = std::array<std::uint8_t, kRecordSize>;
    using Key = std::pair<std::array<std::uint8_t, kNameKeyLength>, int>;
    // The ID is the second half of the pair, so golfers with equal names remain separate entries
    // in ID order: IDs 12 and 40 under one key sort as (key, 12), (key, 40). Without it the set
    // would drop the second. std::array compares the unsigned bytes from the front, as LMDB does
    // by default.
    void put_keys(const std::uint8_t* rec, int id) {
        Key a{{}, id}, b{{}, id};
        key_tour_name(rec, a.first.data());
        key_name_tour(rec, b.first.data());
        k7_.insert(a);
        k8_.insert(b);
    }
    void del_keys(const std::uint8_t* rec, int id) {
        Key a{{}, id}, b{{}, id};
        key_tour_name(rec, a.first.data());
        key_name_tour(rec, b.first.data());
        k7_.erase(a);
        k8_.erase(b);
    }
    // The sets hold keys and IDs only, so the record is fetched from the map, a second lookup like
    // the one in LmdbEngine::step.
    bool deliver(std::uint8_t* buf) {
        if (it_ == (walk7_ ? k7_ : k8_).end()) return false;
        return find(it_->second, buf);
    }
    std::map<int, Rec> by_id_;
    std::set<Key> k7_, k8_;
    // Set by first() and meaningful only during a walk; erasing the entry it points at would
    // invalidate it.
    std::set<Key>::const_iterator it_;
    bool walk7_ = true;
};

// ------------------------------------------------------------ the driver --
// The resident anonymous and file-backed memory of this process now.
inline void read_rss(long* anon_kb, long* file_kb) {
    // Linux only: where /proc can't be read, the caller's values are left as they were.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // sscanf stores nothing when the label does not match, so both patterns can be tried on
        // every line.
        std::sscanf(line, "RssAnon: %ld", anon_kb);
        std::sscanf(line, "RssFile: %ld", file_kb);
    }
    std::fclose(f);
}

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs every phase of the plan on an opened engine, then the untimed check
// walk by key 8, then closes it.
template <class Engine> void run_workload(Engine& e, const Plan& plan, EngineResult* r) {
    using clock = std::chrono::steady_clock;
    // One buffer serves all phases, and every find or walk step overwrites it. old_rec keeps the
    // record as it was before a change.
    alignas(8) std::uint8_t buf[kRecordSize];
    alignas(8) std::uint8_t old_rec[kRecordSize];
    // The time covers begin, body and commit, so the cost of committing a batch counts towards its
    // phase. The result tells only whether begin and commit worked; a record that fails shows up
    // as a lower count in r->ops.
    auto phase = [&](Phase p, auto&& body) {
        const auto t0 = clock::now();
        if (!e.begin(p))
            return false;
        body();
        const bool committed = e.commit(p);
        r->seconds[p] = seconds_since(t0);
        return committed;
    };
    // first() already delivers a record, hence do/while. Each record's checksum starts from the
    // one before it, so the whole walk ends in one number that can be compared between engines. An
    // empty walk gives count 0 and the starting value.
    auto walk = [&](int key, std::uint64_t* count, std::uint64_t* sum) {
        std::uint64_t h = 0xCBF29CE484222325ull;
        if (e.first(key, buf)) {
            do {
                ++*count;
                h = fold_ordered(h, buf);
            } while (e.next(key, buf));
        }
        *sum = h;
    };

    bool good = phase(kAdd, [&] {
        for (int id = 1; id <= plan.records; ++id) {
            make_golfer(id, buf);
            if (e.add(buf))
                ++r->ops[kAdd];
        }
    });
    good = good && phase(kFind, [&] {
               // Seeded from the plan, so each engine is asked for the same IDs in the same
               // sequence. The 1 + shifts a draw that starts at 0 to IDs that start at 1: with
               // 30000 records, a draw of 0 asks for ID 1.
               SplitMix64 g(plan.find_seed);
               for (int i = 0; i < plan.finds; ++i) {
                   const int id =
                       1 + static_cast<int>(g.below(static_cast<std::uint32_t>(plan.records)));
                   if (e.find(id, buf)) {
                       ++r->ops[kFind];
                       r->sums[kFind] += record_sum(buf);
                   }
               }
           });
    good = good && phase(kWalk, [&] { walk(7, &r->ops[kWalk], &r->sums[kWalk]); });
    good = good && phase(kRewrite, [&] {
               for (const std::int16_t id : plan.rewrite_order) {
                   if (!e.find(id, buf))
                       continue;
                   r->sums[kRewrite] += record_sum(buf);
                   // Saved before change_golfer alters buf, because LMDB and the floor need the
                   // old tour and names to remove their old keys.
                   std::memcpy(old_rec, buf, kRecordSize);
                   change_golfer(buf);
                   if (e.rewrite(old_rec, buf))
                       ++r->ops[kRewrite];
               }
           });
    good = good && phase(kScore, [&] {
               for (const std::int16_t id : plan.rewrite_order) {
                   if (!e.find(id, buf))
                       continue;
                   r->sums[kScore] += record_sum(buf);
                   change_money(buf);
                   // The short rewrite is allowed here because the money is no part of a name key.
                   if (e.rewrite_record(buf))
                       ++r->ops[kScore];
               }
           });
    good = good && phase(kDelete, [&] {
               for (const std::int16_t id : plan.delete_order) {
                   // The find is part of the timed work and is needed: it supplies the stored
                   // bytes from which LMDB and the floor rebuild their keys, and it comes right
                   // before the store's DELREC.
                   if (!e.find(id, buf))
                       continue;
                   r->sums[kDelete] += record_sum(buf);
                   if (e.remove(buf))
                       ++r->ops[kDelete];
               }
           });
    // Durable saves: no phase transaction; each write is its own, synced.
    if (good && e.durable_start()) {
        const auto t0 = clock::now();
        for (int i = 0; i < plan.durable; ++i) {
            // New IDs start just above the planned ones: with 30000 records the first is 30001. A
            // round that succeeds adds, rewrites and deletes its record, so it counts three
            // operations and leaves the data as the delete phase left it.
            const int id = plan.records + 1 + i;
            make_golfer(id, buf);
            if (e.begin_one() && e.add(buf) && e.commit_one())
                ++r->ops[kDurable];
            // begin_one comes before the find because LMDB can read only inside a transaction.
            if (!e.begin_one() || !e.find(id, buf))
                continue;
            std::memcpy(old_rec, buf, kRecordSize);
            change_money(buf);
            if (e.rewrite_record(buf) && e.commit_one())
                ++r->ops[kDurable];
            if (!e.begin_one() || !e.find(id, buf))
                continue;
            if (e.remove(buf) && e.commit_one())
                ++r->ops[kDurable];
        }
        r->seconds[kDurable] = seconds_since(t0);
    } else {
        good = false;
    }
    // The check walk uses kWalk for begin and commit, so LMDB opens it read-only and the store
    // opens no batch. It leaves r->seconds alone.
    good = good && e.begin(kWalk);
    if (good) {
        walk(8, &r->final_count, &r->final_sum);
        good = e.commit(kWalk);
    }
    // Measured before close, while the engine still holds its memory.
    read_rss(&r->rss_anon_kb, &r->rss_file_kb);
    const auto t0 = clock::now();
    // close() stands first so that it runs even after an earlier failure.
    good = e.close() && good;
    r->close_seconds = seconds_since(t0);
    r->ok = good;
    // Copied after close so that an error from closing is reported too; snprintf cuts a text that
    // is too long for the fixed array.
    if (!e.error.empty())
        std::snprintf(r->error, sizeof r->error, "%s", e.error.c_str());
}

} // namespace bench
