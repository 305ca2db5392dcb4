// The parameter file golf.par, parsed: which data files and indexes make up
// a data set, and how each key is built from a record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace db {

struct Segment {
    int offset = 0; // in the record
    int length = 0;
    int mode = 0;   // 0 bytes, 1 reversed (integers), 2/3 the same upper-cased
};

// One index: the host index of an index file or one of its members.
struct IndexSpec {
    int key_number = 0;
    int key_length = 0;   // includes the 4-byte position when duplicates are allowed
    int key_type = 0;
    bool duplicates = false;
    bool null_key = false;
    int empty_char = 0;
    std::vector<Segment> segments;
    int member = 0;       // 0 for the host, 1.. for additional indexes
};

struct IndexFileSpec {
    std::string file_name;
    int extension_size = 0;
    int file_mode = 0;
    std::vector<IndexSpec> indexes; // [0] is the host, then the members in order
};

// Keys of one data file, every index and member counted: golf.par declares
// no more, and the store sizes the keys of one operation by it.
inline constexpr int kMaxKeysPerFile = 10;

struct DataFileSpec {
    int file_number = 0;
    std::string file_name;
    int record_length = 0;
    int extension_size = 0;
    int file_mode = 0;
    int key_count = 0; // every index, members included
    std::vector<IndexFileSpec> index_files;
};

struct ParamSpec {
    int node_buffers = 0;
    int index_file_count = 0; // every member counted
    int node_sectors = 0;     // node size = sectors * 128
    int data_file_count = 0;
    std::vector<DataFileSpec> data_files;
};

// Parses the text of a parameter file. Returns 0 or the store's code
// (db/store.h: a kStorePar... code, kStoreNumberTwice, kStoreBadNumber or
// kStoreMemberCount) with *fil set to the file or key concerned.
int parse_params(const std::string& text, ParamSpec* out, int* fil);
// Reads and parses a file: kStoreParUnreadable when it cannot be read.
int read_params(const char* path, ParamSpec* out, int* fil);

} // namespace db
