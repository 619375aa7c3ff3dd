#include "kernel/foundation/memory_budget.h"

#include <atomic>
#include <cstdio>

#include "kernel/foundation/status.h"
#include "platform/win32/memory_status.h"

namespace {

std::atomic<int> sharePercent{KRT_MEMORY_SHARE_DEFAULT};
std::atomic<uint64_t> lastRefused{0};

constexpr uint64_t kUnknownMachineMemory = uint64_t(4) << 30;

} // namespace

int KRTSetMemoryShare(int percent)
{
    return sharePercent.exchange(percent >= 1 && percent <= 100 ? percent : KRT_MEMORY_SHARE_DEFAULT);
}

int KRTMemoryShare() { return sharePercent.load(); }

uint64_t KRTMachineMemory()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return kUnknownMachineMemory;
    return status.ullTotalPhys;
}

uint64_t KRTMemoryBudget() { return KRTMachineMemory() / 100 * uint64_t(KRTMemoryShare()); }

int KRTCheckMemory(uint64_t bytes)
{
    if (bytes <= KRTMemoryBudget()) return KRT_OK;
    lastRefused.store(bytes);
    return KRT_ERR_MEMORY_SHARE;
}

uint64_t KRTLastRefusedBytes() { return lastRefused.load(); }

std::wstring KRTFormatBytes(uint64_t bytes)
{
    static const wchar_t* const units[] = {L"bytes", L"KB", L"MB", L"GB", L"TB", L"PB", L"EB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024.0 && unit < 6) {
        value /= 1024.0;
        ++unit;
    }
    wchar_t text[32];
    if (unit == 0)
        std::swprintf(text, 32, L"%llu bytes", static_cast<unsigned long long>(bytes));
    else
        std::swprintf(text, 32, value < 10.0 ? L"%.1f %ls" : L"%.0f %ls", value, units[unit]);
    return text;
}
