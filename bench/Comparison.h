// What each benchmark hands to the table: the time of what it measures and of each baseline it
// ran beside it in the same iterations, and the goal for a ratio where there is one.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The baselines, by the key their counters carry.
inline constexpr const char* kSolidFill = "solid_fill";     // one fill of the same bitmap
inline constexpr const char* kCairo = "cairo";              // cairo drawing the same shapes
inline constexpr const char* kStepByStep = "step_by_step";  // the shapes drawn one by one
inline constexpr const char* kCpSync = "cp_sync";           // cp --backup=simple, then sync -f

// Seconds of a monotonic clock, for timing parts of one iteration.
inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How the times of the iterations become one figure. The machine is shared: work in memory is
// given by its best iteration, which others' load can only make slower; disk work by the median,
// since the disk's own pace varies from run to run.
enum class TStatistic { Best, Median };

// Keeps the times of the measured operation and of its baselines, taken in the same iterations,
// and reports them as counters: "time_s", and one per baseline under its key. Each iteration is a
// round in which the operation and its baselines run back to back, so the load of others falls on
// both alike: the ratio of a round (measured / baseline) is kept too, and the median over rounds
// is reported ("ratio_<key>") with the spread of the middle half of the rounds ("ratio_lo_<key>"
// .. "ratio_hi_<key>"). A goal is the largest ratio that meets it, and whether equal still meets
// it.
class TComparison {
 public:
  TComparison(benchmark::State& state, TStatistic statistic) : state_(state), statistic_(statistic) {}
  // The measured operation's time in one iteration; it is the iteration's time as well.
  void Measured(double seconds) {
    measured_.push_back(seconds);
    state_.SetIterationTime(seconds);
  }
  void Baseline(const char* key, double seconds) { baselines_[key].push_back(seconds); }
  void Goal(const char* key, double maxRatio, bool strict) {
    state_.counters[std::string("goal_") + key] = maxRatio;
    state_.counters[std::string("strict_") + key] = strict ? 1 : 0;
  }
  // Sets the counters; call once after the loop.
  void Finish() {
    if (measured_.empty()) return;
    for (auto& [key, times] : baselines_) {
      std::vector<double> ratios;
      for (size_t i = 0; i < times.size() && i < measured_.size(); ++i)
        if (times[i] > 0) ratios.push_back(measured_[i] / times[i]);
      if (ratios.empty()) continue;
      std::sort(ratios.begin(), ratios.end());
      state_.counters["ratio_" + key] = ratios[ratios.size() / 2];
      state_.counters["ratio_lo_" + key] = ratios[ratios.size() / 4];
      state_.counters["ratio_hi_" + key] = ratios[std::min(ratios.size() - 1, ratios.size() * 3 / 4)];
    }
    state_.counters["time_s"] = Figure(measured_);
    for (auto& [key, times] : baselines_) state_.counters[key] = Figure(times);
  }

 private:
  double Figure(std::vector<double>& times) const {
    std::sort(times.begin(), times.end());
    return statistic_ == TStatistic::Best ? times.front() : times[times.size() / 2];
  }

  benchmark::State& state_;
  TStatistic statistic_;
  std::vector<double> measured_;
  std::map<std::string, std::vector<double>> baselines_;
};

}  // namespace bench
