#pragma once
// What the benchmarks read of their own process: a steady clock in seconds and the resident memory the kernel
// reports in /proc/self/status, with a way to start its peak again.

#include <chrono>
#include <fstream>
#include <string>

namespace bench_process {

inline double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline double StatusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024.0;
    return 0;
}

// Starts a new peak of the resident memory (the kernel's clear_refs); false where it cannot.
inline bool RestartPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

} // namespace bench_process
