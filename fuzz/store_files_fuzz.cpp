// Data and index files of arbitrary bytes under a fixed golf.par: the store
// opens them or refuses them with a code, and reads through every key
// without a crash or a hang; the integrity check reads them; the rebuild
// repairs them or refuses. When the rebuild says it repaired the set, the set
// must be sound: the check finds nothing, the store opens it, every record is
// found by each unique key, and an add and a delete keep it sound.
#include "db/check.h"
#include "db/rebuild.h"
#include "db/store.h"
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kKeys[] = {1, 2, 3};
constexpr int kMaxSteps = 4000;

// Reads through a key both ways; returns the records met going forward.
int walk(int key, const std::uint8_t* probe, std::size_t probe_len) {
    std::uint8_t buf[fuzz::kRecordLength];
    int forward = 0;
    for (int r = store_first(key, buf); r == 0 && forward < kMaxSteps; r = store_next(key, buf))
        ++forward;
    int back = 0;
    for (int r = store_last(key, buf); r == 0 && back < kMaxSteps; r = store_previous(key, buf))
        ++back;
    std::uint8_t value[64] = {};
    std::memcpy(value, probe, probe_len < sizeof value ? probe_len : sizeof value);
    store_find_equal(key, value, buf);
    store_find_ge(key, value, buf);
    store_find_le(key, value, buf);
    if (store_first_in_set(key, value, buf, 2) == 0)
        for (int i = 0; i < kMaxSteps && store_next_in_set(key, buf) == 0; ++i) {
        }
    LSTKEY(key, value);
    return forward;
}

void fail(const char* what, const std::vector<std::string>& lines) {
    std::fprintf(stderr, "store_files_fuzz: %s\n", what);
    for (const std::string& l : lines)
        std::fprintf(stderr, "  %s\n", l.c_str());
    std::abort();
}

std::vector<std::string> check() {
    std::vector<std::string> problems;
    if (db::check_data_set("golf.par", &problems) != 0)
        fail("golf.par refused by the check", problems);
    return problems;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Files files = fuzz::split_input(data, size);
    const fuzz::InScratchDir in_scratch;
    fuzz::write_files(files);
    db::set_store_io(nullptr);
    const std::uint8_t* probe = data + (size > 6 ? 6 : size);
    const std::size_t probe_len = size > 6 ? size - 6 : 0;

    // The store on the bytes as they are.
    if (store_open("golf.par") == 0) {
        for (int k : kKeys)
            walk(k, probe, probe_len);
        store_close();
    }
    if (store_is_open())
        store_abandon();
    check();

    // The rebuild: refused, or the set is sound afterwards.
    std::vector<std::string> log, errors;
    if (db::rebuild_data_set("golf.par", &log, &errors) != 0)
        return 0;
    std::vector<std::string> problems = check();
    if (!problems.empty())
        fail("problems after a rebuild that succeeded", problems);
    const int rc = store_open("golf.par");
    if (rc != 0)
        fail(("store_open refuses the rebuilt set with " + std::to_string(rc) + " fil " +
              std::to_string(isam_fil)).c_str(),
             log);
    const int by_id = walk(1, probe, probe_len);
    walk(2, probe, probe_len);
    walk(3, probe, probe_len);
    // Key 1 is unique and holds every record; so does key 2 (duplicates).
    std::uint8_t rec[fuzz::kRecordLength] = {};
    std::uint8_t buf[fuzz::kRecordLength];
    int by_name = 0;
    for (int r = store_first(2, buf); r == 0 && by_name < kMaxSteps; r = store_next(2, buf))
        ++by_name;
    if (by_id != by_name && by_id < kMaxSteps)
        fail("keys 1 and 2 of the rebuilt set hold different numbers of records", log);
    // An add and a delete on the rebuilt trees.
    rec[0] = 0x31;
    rec[1] = 0x7a; // an id unlikely to be there
    std::memcpy(rec + 4, "fuzz", 4);
    std::memset(rec + 20, ' ', 8); // a null key of key 3
    if (ADDREC(0, rec) == 0 && DELREC(0) != 0)
        fail("DELREC of the record just added fails", log);
    if (store_close() != 0)
        fail("store_close fails on the rebuilt set", log);
    problems = check();
    if (!problems.empty())
        fail("problems after an add and a delete on the rebuilt set", problems);
    return 0;
}
