// The console reporter that also keeps each benchmark's mean real time per
// iteration, so that a bench can print the ratios its goals are stated in.
// With repetitions, the median of the repetitions' means is kept: one slow
// repetition on a busy machine does not move it.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
                means_[r.benchmark_name()].push_back(r.real_accumulated_time /
                                                     static_cast<double>(r.iterations));
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds, or 0 for a benchmark that did not run.
    double mean(const std::string& name) const {
        const auto it = means_.find(name);
        if (it == means_.end())
            return 0.0;
        std::vector<double> m = it->second;
        std::sort(m.begin(), m.end());
        const std::size_t n = m.size();
        return n % 2 == 1 ? m[n / 2] : (m[n / 2 - 1] + m[n / 2]) / 2;
    }

  private:
    std::map<std::string, std::vector<double>> means_;
};
