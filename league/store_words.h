// A failure of the league's keyed files in the secretary's words: what went
// wrong and, where there is one, what to do about it, with the store's two
// numbers after them for those who know them. The screens, the reports and
// the weekly run all say a store failure this way.
#pragma once

#include <string>

namespace league {

// The words alone: "the disk is full or cannot be written", "no league in
// this folder: run fairquill-data init", "the league is in use by fairquill
// (pid 1234)", ...
std::string store_failure_words(int err);

// The words and the numbers: "the disk is full or cannot be written [212 5]".
std::string store_failure_text(int err, int fil);

} // namespace league
