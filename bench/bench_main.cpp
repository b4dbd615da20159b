// orvalet_bench: Orvalet's speed beside baselines measured in the same run.
//
//   orvalet_bench [--table=FILE] [Google Benchmark flags]
//
// Besides Google Benchmark's own report, --table writes one line per comparison, tab-separated:
// what, measured time, baseline, baseline time, ratio, goal, verdict, note. The ratio is the median
// over the rounds of measured / baseline in the same round where the benchmark gives one (the note
// then shows the middle half of the rounds), else the ratio of the two times.
// scripts/bench prints these lines as a table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "bench/Comparison.h"

namespace {

struct TRow {
  std::string what, baseline;
  double measured = 0, base = 0;
  double ratio = 0, ratioLo = 0, ratioHi = 0;  // over rounds; ratio 0 when not given
  double goal = 0;
  bool hasGoal = false, strict = false;
  std::string note;
};

std::string Duration(double seconds) {
  char text[32];
  if (seconds >= 1)
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  else if (seconds >= 1e-3)
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
  else
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  return text;
}

// Google Benchmark's console report, and the comparisons of each run kept for the table.
class TTableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The step-by-step drawing goes into a note on the solid-fill row: how much longer it takes.
    static const std::pair<std::string, std::string> kBaselines[] = {
        {bench::kSolidFill, "solid fill"}, {bench::kCairo, "cairo"}, {bench::kCpSync, "cp + sync"}};
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto time = run.counters.find("time_s");
      if (time == run.counters.end()) continue;
      // The name without the parts Google Benchmark adds ("/iterations:N", "/manual_time").
      std::string what;
      for (size_t at = 0; at <= run.benchmark_name().size();) {
        size_t slash = run.benchmark_name().find('/', at);
        if (slash == std::string::npos) slash = run.benchmark_name().size();
        const std::string part = run.benchmark_name().substr(at, slash - at);
        if (part.rfind("iterations:", 0) != 0 && part != "manual_time") what += (what.empty() ? "" : "/") + part;
        at = slash + 1;
      }
      std::string note;
      auto stepwise = run.counters.find(bench::kStepByStep);
      if (stepwise != run.counters.end() && time->second.value > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "drawn step by step: %.1fx the time", stepwise->second.value / time->second.value);
        note = text;
      }
      for (const auto& [key, label] : kBaselines) {
        auto base = run.counters.find(key);
        if (base == run.counters.end()) continue;
        TRow row;
        row.what = what;
        row.baseline = label;
        row.measured = time->second.value;
        row.base = base->second.value;
        auto counter = [&](const std::string& name) {
          auto it = run.counters.find(name);
          return it == run.counters.end() ? 0.0 : it->second.value;
        };
        row.ratio = counter("ratio_" + key);
        row.ratioLo = counter("ratio_lo_" + key);
        row.ratioHi = counter("ratio_hi_" + key);
        auto goal = run.counters.find("goal_" + key);
        if (goal != run.counters.end()) {
          row.hasGoal = true;
          row.goal = goal->second.value;
          auto strict = run.counters.find("strict_" + key);
          row.strict = strict != run.counters.end() && strict->second.value != 0;
        }
        if (key == bench::kSolidFill) row.note = note;
        if (row.ratio > 0) {
          char spread[64];
          std::snprintf(spread, sizeof spread, "rounds %.2f-%.2f", row.ratioLo, row.ratioHi);
          row.note = row.note.empty() ? spread : std::string(spread) + "; " + row.note;
        }
        rows_.push_back(row);
      }
    }
  }

  bool Write(const char* path) const {
    FILE* out = std::fopen(path, "w");
    if (!out) return false;
    for (const TRow& r : rows_) {
      const double ratio = r.ratio > 0 ? r.ratio : r.base > 0 ? r.measured / r.base : 0;
      std::string goal = "-", verdict = "-";
      if (r.hasGoal) {
        char text[32];
        std::snprintf(text, sizeof text, "%s %.3g", r.strict ? "<" : "<=", r.goal);
        goal = text;
        verdict = (r.strict ? ratio < r.goal : ratio <= r.goal) ? "met" : "MISSED";
      }
      std::fprintf(out, "%s\t%s\t%s\t%s\t%.2f\t%s\t%s\t%s\n", r.what.c_str(), Duration(r.measured).c_str(),
                   r.baseline.c_str(), Duration(r.base).c_str(), ratio, goal.c_str(), verdict.c_str(), r.note.c_str());
    }
    return std::fclose(out) == 0;
  }

 private:
  std::vector<TRow> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* table = nullptr;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--table=", 8) == 0)
      table = argv[i] + 8;
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  TTableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (table && !reporter.Write(table)) {
    std::fprintf(stderr, "orvalet_bench: cannot write %s\n", table);
    return 1;
  }
  return 0;
}
