// The seed of a random test: FQ_TEST_SEED from the environment when it is
// set (to replay a failure), else the test's own fixed seed. A test puts
//   SCOPED_TRACE(seed_trace(seed));
// before its random steps, so that every failure names the seed to replay:
//   FQ_TEST_SEED=1234 ctest --preset default -R RandomOperationsAgreeWithAModel
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace fqtest {

inline std::uint32_t test_seed(std::uint32_t fixed) {
    const char* s = std::getenv("FQ_TEST_SEED");
    if (s == nullptr || *s == '\0') return fixed;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s, &end, 0);
    return *end == '\0' ? static_cast<std::uint32_t>(v) : fixed;
}

inline std::string seed_trace(std::uint32_t seed) {
    return "random seed " + std::to_string(seed) + " (replay with FQ_TEST_SEED=" +
           std::to_string(seed) + ")";
}

} // namespace fqtest
