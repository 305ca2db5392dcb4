// The next start of a program after an interrupted run, as the tests make
// it: the data set opened (repaired first by qvlmend's rebuild when the
// store asks for it), then what history.pending says finished or dropped.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/rebuild.h"
#include "db/store.h"
#include "season/points_history.h"

namespace season_test {

inline void next_start() {
    if (store_open("golf.par") != 0) {
        std::vector<std::string> log, errors;
        ASSERT_EQ(db::rebuild_data_set("golf.par", &log, &errors), 0);
    } else {
        store_close();
    }
    season::finish_interrupted_changes();
}

} // namespace season_test
