#pragma once
// What the benchmarks here share: a console reporter that keeps each run's
// time, and the goal lines scripts/bench gathers, one per goal:
// "goal NAME: RATIO (limit LIMIT) met" or "... not met". A goal that cannot
// be measured (a reference missing, nothing drawn) prints no goal line but
// "not measured: NAME (limit LIMIT): WHY", so that scripts/bench names it.
//
// Each goal sets like against like: both sides warm (run before, their memory
// touched), or both cold; the opening comment of each benchmark says which.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

// Colour only on a terminal: the console reporter ends each coloured line
// with a reset that lands at the start of the next line, and a goal line
// written after it would no longer begin with "goal" for a reader of a pipe.
inline benchmark::ConsoleReporter::OutputOptions benchConsoleOptions()
{
    return isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}

// Console output, keeping each run's real time per iteration (in the run's
// unit) by its function and arguments, "BM_Name/argument": settings such as
// a fixed iteration count stay out of the name. Of repeated runs the least
// is kept (also when only their aggregates are reported, through a "min"
// statistic): the machines we measure on are shared, and others' work only
// adds time.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes; // the same runs' processor time of the benchmark's thread

    RecordingReporter() : ConsoleReporter(benchConsoleOptions()) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool least = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (run.run_type != Run::RT_Iteration && !least) continue;
            const std::string& args = run.run_name.args;
            const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
            const double time = run.GetAdjustedRealTime(), cpu = run.GetAdjustedCPUTime();
            const auto kept = times.find(name);
            times[name] = kept == times.end() ? time : std::min(kept->second, time);
            const auto keptCpu = cpuTimes.find(name);
            cpuTimes[name] = keptCpu == cpuTimes.end() ? cpu : std::min(keptCpu->second, cpu);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of a run, 0 when it did not run.
    double time(const std::string& name) const
    {
        const auto found = times.find(name);
        return found != times.end() ? found->second : 0.0;
    }
    // The processor time of a run, 0 when it did not run: what one core spent, whatever else the machine ran.
    double cpuTime(const std::string& name) const
    {
        const auto found = cpuTimes.find(name);
        return found != cpuTimes.end() ? found->second : 0.0;
    }
};

// One goal line: met when the ratio is at most the limit, the one place
// that decides it (scripts/bench takes each line's own word). Two decimals,
// more when a ratio over its limit would read the same as the limit.
// Written after whatever the reporter still holds, on a line of its own.
inline void printGoal(const std::string& name, double ratio, double limit)
{
    const bool met = ratio <= limit;
    int digits = 2;
    auto reads = [&digits](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", digits, v);
        return std::string(text);
    };
    while (!met && digits < 17 && reads(ratio) == reads(limit)) ++digits;
    std::cout.flush();
    std::printf("goal %s: %s (limit %s) %s\n", name.c_str(), reads(ratio).c_str(), reads(limit).c_str(),
                met ? "met" : "not met");
    std::fflush(stdout);
}

// A goal that could not be measured, and why: no goal line.
inline void printGoalNotMeasured(const std::string& name, double limit, const char* why)
{
    std::cout.flush();
    std::printf("not measured: %s (limit %.2f): %s\n", name.c_str(), limit, why);
    std::fflush(stdout);
}
