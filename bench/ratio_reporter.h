// The console reporter that also keeps each benchmark's mean real time per
// iteration, so that a bench can print the ratios its goals are stated in.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
                mean_[r.benchmark_name()] =
                    r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds, or 0 for a benchmark that did not run.
    double mean(const std::string& name) const {
        const auto it = mean_.find(name);
        return it == mean_.end() ? 0.0 : it->second;
    }

  private:
    std::map<std::string, double> mean_;
};
