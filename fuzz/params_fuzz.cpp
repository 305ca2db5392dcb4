// golf.par of arbitrary text: the parser gives 0 or an error code, and what
// it accepts keeps the limits it promises. The integrity check then reads the
// data set it declares (files missing or not) without a crash.
#include "db/check.h"
#include "db/params.h"
#include "fuzz_files.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool plain_name(const std::string& n) {
    return !n.empty() && n[0] != '.' && n.find('/') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    db::ParamSpec spec;
    int fil = 0;
    const int rc = db::parse_params(text, &spec, &fil);
    if (rc != 0)
        return 0;
    bool plain = true;
    for (const db::DataFileSpec& d : spec.data_files) {
        plain = plain && plain_name(d.file_name);
        int keys = 0;
        for (const db::IndexFileSpec& x : d.index_files) {
            plain = plain && plain_name(x.file_name);
            for (const db::IndexSpec& ix : x.indexes) {
                ++keys;
                if (ix.segments.size() > 6)
                    std::abort();
                long long sum = 0;
                for (const db::Segment& s : ix.segments)
                    sum += s.length;
                if (sum != (ix.duplicates ? ix.key_length - 4LL : ix.key_length))
                    std::abort();
            }
        }
        if (keys != d.key_count || keys > 10)
            std::abort();
    }
    // The check reads only files of the scratch directory (never a device
    // or a path a name could reach).
    if (plain) {
        const fuzz::InScratchDir in_scratch;
        fuzz::write_file("golf.par", text);
        std::vector<std::string> problems;
        if (db::check_data_set("golf.par", &problems) != 0)
            std::abort(); // it parsed a moment ago
    }
    return 0;
}
