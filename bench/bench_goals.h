#pragma once
// What the benchmarks here share: a console reporter that keeps each run's
// time, and the goal lines scripts/bench gathers, one per goal:
// "goal NAME: RATIO (limit LIMIT) met", "... not met", or
// "goal NAME: not measured (limit LIMIT): WHY" when a reference cannot run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Console output, keeping each run's real time per iteration (in the run's
// unit) by its function and arguments, "BM_Name/argument": settings such as
// a fixed iteration count stay out of the name.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes; // the same runs' processor time of the benchmark's thread

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string& args = run.run_name.args;
            const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
            times[name] = run.GetAdjustedRealTime();
            cpuTimes[name] = run.GetAdjustedCPUTime();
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

// One goal line: met when the ratio is at most the limit.
inline void printGoal(const std::string& name, double ratio, double limit)
{
    std::printf("goal %s: %.2f (limit %.2f) %s\n", name.c_str(), ratio, limit, ratio <= limit ? "met" : "not met");
}

// A goal that could not be measured, and why.
inline void printGoalNotMeasured(const std::string& name, double limit, const char* why)
{
    std::printf("goal %s: not measured (limit %.2f): %s\n", name.c_str(), limit, why);
}
