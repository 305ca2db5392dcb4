// Changes on data and index files of arbitrary bytes: when the store opens
// them, adds, rewrites and deletes driven by the input, alone or in batches
// committed or rolled back (one left open at the close), must give 0 or an
// error code, never a crash, a hang or a write outside the files' layout
// that a later rebuild could not repair. The rebuild after them must leave
// a sound set or refuse.
#include "db/check.h"
#include "db/rebuild.h"
#include "db/store.h"
#include "db/store_testing.h"
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Files files = fuzz::split_input(data, size);
    // Half the inputs send a batch's added records to the data file as soon
    // as a cache chunk of them is whole, as a large import does.
    db::store_testing::stream_bytes_limit = (files.part[3].size() & 4) != 0 ? 1 : db::store_testing::kStreamBytes;
    const fuzz::InScratchDir in_scratch;
    fuzz::write_files(files);
    db::set_store_io(nullptr);
    if (store_open("golf.par") != 0) {
        if (store_is_open())
            store_abandon();
        return 0;
    }
    // The operations come from the journal part of the input (its bytes are
    // not used as a journal here: the open above does not read one).
    const std::string& ops = files.part[3];
    std::uint8_t rec[fuzz::kRecordLength];
    std::uint8_t buf[fuzz::kRecordLength];
    for (std::size_t i = 0; i + 4 <= ops.size() && i < 4 * 64; i += 4) {
        const auto op = static_cast<std::uint8_t>(ops[i]);
        std::memset(rec, 0, sizeof rec);
        rec[0] = static_cast<std::uint8_t>(ops[i + 1]);
        rec[1] = static_cast<std::uint8_t>(ops[i + 2] & 0x0f);
        rec[2] = 1;
        std::snprintf(reinterpret_cast<char*>(rec + 4), 16, "n%u", static_cast<unsigned>(ops[i + 3] & 7));
        std::memset(rec + 20, ' ', 8);
        if (op & 0x10)
            std::snprintf(reinterpret_cast<char*>(rec + 20), 8, "c%u", static_cast<unsigned>(ops[i + 1]));
        std::uint8_t key[2] = {rec[0], rec[1]};
        store_key_value(1, key);
        switch (op % 7) {
        case 0: ADDREC(0, rec); break;
        case 1:
            if (store_find_ge(1, key, buf) == 0)
                RWTREC(0, rec);
            break;
        case 2:
            if (store_find_ge(1, key, buf) == 0)
                DELREC(0);
            break;
        case 3: store_next(op & 0x20 ? 2 : 3, buf); break;
        case 4:
            if (store_first(2, buf) == 0)
                DELREC(0);
            break;
        case 5: store_begin(); break;
        case 6:
            if (op & 0x20)
                store_commit();
            else
                store_rollback();
            break;
        }
    }
    store_close();
    if (store_is_open())
        store_abandon();
    std::vector<std::string> log, errors, problems;
    if (db::rebuild_data_set("golf.par", &log, &errors) == 0) {
        db::check_data_set("golf.par", &problems);
        if (!problems.empty()) {
            for (const std::string& p : problems)
                std::fprintf(stderr, "  %s\n", p.c_str());
            std::abort();
        }
    }
    return 0;
}
