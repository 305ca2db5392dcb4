// golf.par parsing: a valid file in any line layout, and every failure code
// the syntax can produce, each from a small parameter file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "db/params.h"

namespace {

// One data file (5) of record length 100 with an index file holding key 6
// (unique, golfer_id) and a member, key 7 (duplicates, tour + names).
const char* kGood =
    "3 10 8 1\n"
    "5 g.dat 100 512 0 2\n"
    "6 g.idx 2 0 0 1 1024 0 0 0 1\n"
    "0 2 1\n"
    "7 38 0 1 0 32 3\n"
    "2 2 1  4 16 0  20 16 0\n";

// Passes small parameter texts to db::parse_params and compares the filled ParamSpec, the return
// code and the fil number with values written out by hand. Code 0 means success, and the failure
// table pairs a code with the fil expected beside it. The position of a number in the text decides
// its meaning, so a failure text is cut short or altered at the place under test. The last test
// goes through db::read_params, which takes a path instead of the text, and makes a temporary file
// for it.
TEST(StoreParams, ReadsEveryItemOfAValidFile) {
    db::ParamSpec spec;
    int fil = -9;
    ASSERT_EQ(db::parse_params(kGood, &spec, &fil), 0);
    EXPECT_EQ(spec.node_buffers, 3);
    EXPECT_EQ(spec.index_file_count, 10);
    EXPECT_EQ(spec.node_sectors, 8);
    EXPECT_EQ(spec.data_file_count, 1);
    ASSERT_EQ(spec.data_files.size(), 1u);
    const db::DataFileSpec& df = spec.data_files[0];
    EXPECT_EQ(df.file_number, 5);
    EXPECT_EQ(df.file_name, "g.dat");
    EXPECT_EQ(df.record_length, 100);
    EXPECT_EQ(df.extension_size, 512);
    // The count includes the member: two keys are declared here although they share one index
    // file.
    EXPECT_EQ(df.key_count, 2);
    ASSERT_EQ(df.index_files.size(), 1u);
    const db::IndexFileSpec& xf = df.index_files[0];
    EXPECT_EQ(xf.file_name, "g.idx");
    EXPECT_EQ(xf.extension_size, 1024);
    ASSERT_EQ(xf.indexes.size(), 2u);
    EXPECT_EQ(xf.indexes[0].key_number, 6);
    EXPECT_EQ(xf.indexes[0].key_length, 2);
    EXPECT_FALSE(xf.indexes[0].duplicates);
    EXPECT_EQ(xf.indexes[0].member, 0);
    ASSERT_EQ(xf.indexes[0].segments.size(), 1u);
    EXPECT_EQ(xf.indexes[0].segments[0].mode, 1);
    const db::IndexSpec& m = xf.indexes[1];
    EXPECT_EQ(m.key_number, 7);
    // The segments give 2 + 16 + 16 = 34 bytes, and a key with duplicates needs 4 more for the
    // record position, hence 38.
    EXPECT_EQ(m.key_length, 38);
    EXPECT_TRUE(m.duplicates);
    EXPECT_EQ(m.empty_char, 32);
    EXPECT_EQ(m.member, 1);
    ASSERT_EQ(m.segments.size(), 3u);
    EXPECT_EQ(m.segments[2].offset, 20);
    EXPECT_EQ(m.segments[2].length, 16);
}

TEST(StoreParams, RecordsAreNotTiedToLines) {
    std::string one_line = kGood;
    for (char& c : one_line)
        if (c == '\n') c = ' ';
    // Mixes tabs, a carriage return, blank lines and breaks inside records, and ends without a
    // newline after the last number.
    std::string scattered = "3\t10\r\n8\n\n1 5\ng.dat\t100 512 0 2 6 g.idx 2 0 0 1 1024 0 0 0\n1 0 2 1 "
                            "7 38 0 1 0 32 3 2 2 1 4 16 0 20\n16\n0";
    for (const std::string& text : {one_line, scattered}) {
        db::ParamSpec spec;
        int fil = 0;
        EXPECT_EQ(db::parse_params(text, &spec, &fil), 0) << text;
        // This is the last number in the text, so a parse that stopped early cannot pass. The at()
        // calls throw on a missing element instead of reading past the end.
        EXPECT_EQ(spec.data_files.at(0).index_files.at(0).indexes.at(1).segments.at(2).length, 16);
    }
}

struct BadCase {
    const char* what;
    const char* text;
    int code;
    // Number of the file or key at which parsing stopped. It is -1 when no number had been read
    // yet, and also when the bad number is itself -1.
    int fil;
};

TEST(StoreParams, EveryFailureCodeOfTheSyntax) {
    // Several texts hold more than one defect, so they also fix the order of the checks. The
    // member with seven segments ends right after the count 7 and still gives 109, not 110: the
    // count is tested before the segments are read. File and key numbers share one range, bounded
    // by the second number of the first record, so key 7 fails with 22 when that number is 6.
    const BadCase cases[] = {
        {"empty file", "", 103, -1},
        {"init record short", "3 10 8", 103, -1},
        {"init record not a number", "3 10 8.0 1", 103, -1},
        {"more than 40 files", "3 30 8 11", 104, -1},
        {"data record short at the end", "3 10 8 1 5 g.dat 100 512 0", 106, 5},
        {"data record file number not a number", "3 10 8 1 x g.dat 100 512 0 1", 106, -1},
        {"data record key count not a number", "3 10 8 1 5 g.dat 100 512 0 two", 106, 5},
        {"more than 10 keys", "3 20 8 1 5 g.dat 100 512 0 11", 107, 5},
        {"index record short", "3 10 8 1 5 g.dat 100 512 0 1 6 g.idx 2 0 0 0 1024 0 0 0", 111, 6},
        {"index record with a word for a number",
         "3 10 8 1 5 g.dat 100 512 0 1 6 g.idx 2 zero 0 0 1024 0 0 0 1 0 2 1", 111, 6},
        {"member record short",
         "3 10 8 1 5 g.dat 100 512 0 2 6 g.idx 2 0 0 1 1024 0 0 0 1 0 2 1 7 38 0 1 0 32", 117, 7},
        {"member key number not the next one",
         "3 10 8 1 5 g.dat 100 512 0 2 6 g.idx 2 0 0 1 1024 0 0 0 1 0 2 1 8 6 0 1 0 0 1 2 2 1", 108, 8},
        {"seven segments",
         "3 10 8 1 5 g.dat 100 512 0 1 6 g.idx 7 0 0 0 1024 0 0 0 7 0 1 0 1 1 0 2 1 0 3 1 0 4 1 0 5 1 0 6 1 0",
         109, 6},
        {"member with seven segments",
         "3 10 8 1 5 g.dat 100 512 0 2 6 g.idx 2 0 0 1 1024 0 0 0 1 0 2 1 7 11 0 1 0 0 7", 109, 7},
        {"segment record short", "3 10 8 1 5 g.dat 100 512 0 1 6 g.idx 2 0 0 0 1024 0 0 0 1 0 2", 110, 6},
        {"segment mode not a number", "3 10 8 1 5 g.dat 100 512 0 1 6 g.idx 2 0 0 0 1024 0 0 0 1 0 2 x", 110, 6},
        {"segment lengths short of the key",
         "3 10 8 1 5 g.dat 100 512 0 1 6 g.idx 4 0 0 0 1024 0 0 0 1 0 2 1", 115, 6},
        {"duplicates key without room for the position",
         "3 10 8 1 5 g.dat 100 512 0 1 6 g.idx 2 0 1 0 1024 0 0 0 1 0 2 1", 115, 6},
        {"member segment lengths wrong",
         "3 10 8 1 5 g.dat 100 512 0 2 6 g.idx 2 0 0 1 1024 0 0 0 1 0 2 1 7 6 0 0 0 0 1 2 2 1", 115, 7},
        {"data file number outside the range", "3 10 8 1 11 g.dat 100 512 0 0", 22, 11},
        {"negative data file number", "3 10 8 1 -1 g.dat 100 512 0 0", 22, -1},
        {"key number outside the range",
         "3 10 8 1 5 g.dat 100 512 0 1 11 g.idx 2 0 0 0 1024 0 0 0 1 0 2 1", 22, 11},
        {"member number outside the range",
         "3 6 8 1 5 g.dat 100 512 0 2 6 g.idx 2 0 0 1 1024 0 0 0 1 0 2 1 7 6 0 1 0 0 1 2 2 1", 22, 7},
        {"key number used by a data file",
         "3 10 8 1 5 g.dat 100 512 0 1 5 g.idx 2 0 0 0 1024 0 0 0 1 0 2 1", 46, 5},
        {"data file number used twice",
         "3 10 8 2 5 g.dat 100 512 0 0 5 h.dat 100 512 0 0", 46, 5},
        {"32 additional indexes", "3 10 8 1 5 g.dat 100 512 0 1 6 g.idx 2 0 0 32 1024 0 0 0 1 0 2 1", 23,
         6},
        {"members carry the keys past 10",
         "3 20 8 1 5 g.dat 100 512 0 1 6 g.idx 2 0 0 10 1024 0 0 0 1 0 2 1 "
         "7 2 0 0 0 0 1 0 2 1 8 2 0 0 0 0 1 0 2 1 9 2 0 0 0 0 1 0 2 1 10 2 0 0 0 0 1 0 2 1 "
         "11 2 0 0 0 0 1 0 2 1 12 2 0 0 0 0 1 0 2 1 13 2 0 0 0 0 1 0 2 1 14 2 0 0 0 0 1 0 2 1 "
         "15 2 0 0 0 0 1 0 2 1 16 2 0 0 0 0 1 0 2 1",
         107, 5},
    };
    for (const BadCase& c : cases) {
        db::ParamSpec spec;
        // 12345 differs from the fil of each case, so a parse that leaves fil untouched fails the
        // second check.
        int fil = 12345;
        EXPECT_EQ(db::parse_params(c.text, &spec, &fil), c.code) << c.what;
        EXPECT_EQ(fil, c.fil) << c.what;
    }
}

TEST(StoreParams, MissingFileIs102) {
    db::ParamSpec spec;
    int fil = 0;
    EXPECT_EQ(db::read_params("/nonexistent-dir/golf.par", &spec, &fil), 102);
    // mkstemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/store_params_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The stream takes over the descriptor, and fclose releases both. The close must also come
    // before the read, since the text may sit in the stream's buffer until then.
    FILE* f = fdopen(fd, "w");
    std::fputs(kGood, f);
    std::fclose(f);
    EXPECT_EQ(db::read_params(path, &spec, &fil), 0);
    EXPECT_EQ(spec.data_files.at(0).index_files.at(0).indexes.size(), 2u);
    std::remove(path);
}

} // namespace
