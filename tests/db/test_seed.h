// The seed of a random test: FQ_TEST_SEED when it is set, else the test's
// own. A random test puts seed_trace(seed) into its failures (SCOPED_TRACE),
// so that a failed run can be replayed:
//   FQ_TEST_SEED=1234 ctest --preset default -R RandomOperationsAgreeWithAModel
#pragma once

#include <cstdlib>
#include <string>

namespace fqtest {

inline unsigned test_seed(unsigned own) {
    const char* text = std::getenv("FQ_TEST_SEED");
    if (text == nullptr || *text == '\0')
        return own;
    char* end = nullptr;
    const unsigned long seed = std::strtoul(text, &end, 10);
    return *end == '\0' ? static_cast<unsigned>(seed) : own;
}

inline std::string seed_trace(unsigned seed) {
    return "seed " + std::to_string(seed) + " (FQ_TEST_SEED=" + std::to_string(seed) +
           " runs this test again with it)";
}

} // namespace fqtest
