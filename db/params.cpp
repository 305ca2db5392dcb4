// The parameter file golf.par: a stream of decimal numbers and file names
// separated by blanks, tabs and line ends. Records are not tied to lines; a
// record ends after its count of items, and it is short when the text ends
// or an item that must be a number is not a whole decimal number.
#include "db/params.h"

#include <set>

#include "db/io.h"
#include "db/layout.h"
#include "db/store.h"

namespace db {

namespace {

// Turns the text of a parameter file into a ParamSpec, or into an error code and the number of the
// file or key it concerns. read_params loads the whole file through the store's FileIO and hands
// it to parse_params, which runs a Parser over a ParamSpec of its own. The Parser draws items one
// by one from an Items cursor that moves forward only, so the order of the reads is the format of
// the file. The first item or rule that fails ends the parse, and the caller's ParamSpec is then
// left as it was.
constexpr int kMaxFiles = 40;
constexpr int kMaxSegments = 6;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Items {
public:
    explicit Items(const std::string& text) : text_(text) {}

    // The next item as text; false at the end of the text.
    bool word(std::string* out) {
        while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
        if (at_ >= text_.size()) return false;
        const std::size_t start = at_;
        while (at_ < text_.size() && !is_blank(text_[at_])) ++at_;
        out->assign(text_, start, at_ - start);
        return true;
    }

    // The next item as a whole decimal number (an optional sign, then
    // digits, within the int range); false when there is none.
    bool number(int* out) {
        std::string w;
        if (!word(&w)) return false;
        std::size_t i = 0;
        bool negative = false;
        // An item from word has at least one character, so w[0] exists. A failed read has still
        // moved past the item.
        if (w[0] == '-' || w[0] == '+') {
            negative = w[0] == '-';
            i = 1;
        }
        if (i >= w.size()) return false;
        long long v = 0;
        for (; i < w.size(); ++i) {
            if (w[i] < '0' || w[i] > '9') return false;
            v = v * 10 + (w[i] - '0');
            // Leaving here keeps v from overflowing on a long run of digits. The bound is one
            // above the largest int because the sign is applied later: -2147483648 has to pass,
            // while 2147483648 without a minus is refused by the range check below.
            if (v > 2147483648LL) return false;
        }
        if (negative) v = -v;
        if (v > 2147483647LL || v < -2147483648LL) return false;
        *out = static_cast<int>(v);
        return true;
    }

private:
    // Only a reference is held, so the text has to outlive the Items that reads it.
    const std::string& text_;
    std::size_t at_ = 0;
};

struct Parser {
    Items items;
    ParamSpec* spec;
    int* fil;
    int highest_number = -1; // file and key numbers run 0 .. highest_number
    std::set<int> used;

    Parser(const std::string& text, ParamSpec* s, int* f) : items(text), spec(s), fil(f) {}

    int fail(int code, int number) {
        *fil = number;
        return code;
    }

    // A file or key number: inside the range and used once.
    int claim(int number) {
        if (number < 0 || number > highest_number) return fail(kStoreBadNumber, number);
        if (!used.insert(number).second) return fail(kStoreNumberTwice, number);
        return 0;
    }

    // Segment count, segment records and their lengths, of the key read so
    // far into *ix.
    int read_segments(IndexSpec* ix, int segment_count) {
        if (segment_count < 0 || segment_count > kMaxSegments)
            return fail(kStoreParSegmentCount, ix->key_number);
        long long sum = 0; // wide: lengths come from the file and may be anything
        for (int s = 0; s < segment_count; ++s) {
            Segment seg;
            if (!items.number(&seg.offset) || !items.number(&seg.length) || !items.number(&seg.mode))
                return fail(kStoreParSegmentRecord, ix->key_number);
            ix->segments.push_back(seg);
            sum += seg.length;
        }
        // With duplicates allowed the key length counts 4 bytes that no segment supplies: a key
        // length of 14 needs segments that add up to 10, such as 6 and 4. Widening before the
        // subtraction keeps a very low key length from overflowing.
        const long long wanted =
            ix->duplicates ? static_cast<long long>(ix->key_length) - 4 : ix->key_length;
        if (sum != wanted) return fail(kStoreParSegmentLengths, ix->key_number);
        return 0;
    }

    int run() {
        int counts[4];
        for (int& c : counts)
            if (!items.number(&c)) return fail(kStoreParInitRecord, -1);
        spec->node_buffers = counts[0];
        spec->index_file_count = counts[1];
        spec->node_sectors = counts[2];
        spec->data_file_count = counts[3];
        // Added up wide, since either count may be near the int limit. 12 keys and 3 data files
        // give 15 numbers, 0 to 14.
        const long long files = static_cast<long long>(counts[1]) + counts[3];
        if (files > kMaxFiles) return fail(kStoreParTooManyFiles, -1);
        highest_number = files < 1 ? -1 : static_cast<int>(files - 1); // negative counts: no numbers

        for (int d = 0; d < spec->data_file_count; ++d) {
            DataFileSpec df;
            int declared_keys = 0;
            // Read apart from the rest so that a later failure in this record can name the file;
            // until it is known, -1 is reported.
            if (!items.number(&df.file_number)) return fail(kStoreParDataRecord, -1);
            if (!items.word(&df.file_name) || !items.number(&df.record_length) ||
                !items.number(&df.extension_size) || !items.number(&df.file_mode) ||
                !items.number(&declared_keys))
                return fail(kStoreParDataRecord, df.file_number);
            if (int rc = claim(df.file_number)) return rc;
            if (declared_keys > kMaxKeysPerFile || declared_keys < 0)
                return fail(kStoreParTooManyKeys, df.file_number);
            df.key_count = 0;
            // Each round takes a host with its members and adds all of them to key_count: 3
            // declared keys are used up by one host with 2 members.
            while (df.key_count < declared_keys) {
                IndexFileSpec xf;
                IndexSpec host;
                int dup = 0, nul = 0, members = 0, segments = 0;
                if (!items.number(&host.key_number)) return fail(kStoreParIndexRecord, df.file_number);
                if (!items.word(&xf.file_name) || !items.number(&host.key_length) ||
                    !items.number(&host.key_type) || !items.number(&dup) || !items.number(&members) ||
                    !items.number(&xf.extension_size) || !items.number(&xf.file_mode) ||
                    !items.number(&nul) || !items.number(&host.empty_char) || !items.number(&segments))
                    return fail(kStoreParIndexRecord, host.key_number);
                if (int rc = claim(host.key_number)) return rc;
                if (members < 0 || members > layout::kMaxMembers) return fail(kStoreMemberCount, host.key_number);
                host.duplicates = dup == 1;
                host.null_key = nul == 1;
                host.member = 0;
                // read_segments looks at key_length and duplicates, so both are set before this
                // call.
                if (int rc = read_segments(&host, segments)) return rc;
                xf.indexes.push_back(host);
                for (int m = 1; m <= members; ++m) {
                    IndexSpec mx;
                    if (!items.number(&mx.key_number)) return fail(kStoreParMemberRecord, host.key_number);
                    if (!items.number(&mx.key_length) || !items.number(&mx.key_type) ||
                        !items.number(&dup) || !items.number(&nul) || !items.number(&mx.empty_char) ||
                        !items.number(&segments))
                        return fail(kStoreParMemberRecord, mx.key_number);
                    // Member numbers follow on from the host without a gap: host 4 has members 5,
                    // 6 and so on. The check precedes claim, so a gap is reported as a member
                    // fault and not as a number out of range or used twice.
                    if (mx.key_number != host.key_number + m) return fail(kStoreParMemberNumber, mx.key_number);
                    if (int rc = claim(mx.key_number)) return rc;
                    mx.duplicates = dup == 1;
                    mx.null_key = nul == 1;
                    mx.member = m;
                    if (int rc = read_segments(&mx, segments)) return rc;
                    xf.indexes.push_back(mx);
                }
                df.key_count += 1 + members;
                // The declared count alone does not bound this, as members come on top: 9 keys so
                // far and a host with 1 member make 11.
                if (df.key_count > kMaxKeysPerFile) return fail(kStoreParTooManyKeys, df.file_number);
                df.index_files.push_back(std::move(xf));
            }
            spec->data_files.push_back(std::move(df));
        }
        *fil = 0;
        return 0;
    }
};

} // namespace

int parse_params(const std::string& text, ParamSpec* out, int* fil) {
    int dummy = 0;
    if (fil == nullptr) fil = &dummy;
    ParamSpec spec;
    Parser p(text, &spec, fil);
    const int rc = p.run();
    // Filled only after a full parse. A null out makes the call a mere check of the text.
    if (rc == 0 && out != nullptr) *out = std::move(spec);
    return rc;
}

int read_params(const char* path, ParamSpec* out, int* fil) {
    int dummy = 0;
    if (fil == nullptr) fil = &dummy;
    *fil = 0;
    if (path == nullptr) return kStoreParUnreadable;
    FileIO& io = store_io();
    const int h = io.open(path, false, false);
    if (h < 0) return kStoreParUnreadable;
    std::string text;
    char buf[4096];
    std::int64_t at = 0;
    bool bad = false;
    for (;;) {
        const long n = io.pread(h, buf, sizeof buf, at);
        if (n < 0) {
            bad = true;
            break;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    io.close(h);
    // A text cut off by a read error is dropped here, or it would be reported as a short record.
    if (bad) return kStoreParUnreadable;
    return parse_params(text, out, fil);
}

} // namespace db
