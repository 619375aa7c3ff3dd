#include "kernel/foundation/memory_budget.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "kernel/foundation/status.h"
#include "platform/win32/memory_status.h"

namespace {

std::atomic<int> sharePercent{KRT_MEMORY_SHARE_DEFAULT};

constexpr uint64_t kUnknownMachineMemory = uint64_t(4) << 30;

// The holders and the last refusal. The interface thread enters holders while a worker's build may check.
struct Ledger {
    std::mutex lock;
    std::map<const void*, uint64_t> held;
    uint64_t total = 0;
    uint64_t refusedBytes = 0;
    uint64_t refusedLeft = 0;
};

Ledger& TheLedger()
{
    // Never destroyed: a grid freed while other statics are torn down may still ask.
    static Ledger* ledger = new Ledger();
    return *ledger;
}

// The budget less what the holders other than `holder` hold; 0 when they take it all. The lock is held.
uint64_t leftBeside(const Ledger& ledger, const void* holder)
{
    uint64_t others = ledger.total;
    if (holder != nullptr) {
        const auto found = ledger.held.find(holder);
        if (found != ledger.held.end()) others -= found->second;
    }
    const uint64_t budget = KRTMemoryBudget();
    return others < budget ? budget - others : 0;
}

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

// ---- What is held ----

void KRTHoldMemory(const void* holder, uint64_t bytes)
{
    if (holder == nullptr) return;
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    const auto found = ledger.held.find(holder);
    if (found != ledger.held.end()) {
        ledger.total -= found->second;
        ledger.held.erase(found);
    }
    if (bytes == 0) return;
    ledger.held.emplace(holder, bytes);
    ledger.total += bytes;
}

void KRTForgetHeldMemory()
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    ledger.held.clear();
    ledger.total = 0;
}

uint64_t KRTHeldMemory(const void* holder)
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    if (holder == nullptr) return ledger.total;
    const auto found = ledger.held.find(holder);
    return found != ledger.held.end() ? found->second : 0;
}

uint64_t KRTMemoryLeft(const void* holder)
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    return leftBeside(ledger, holder);
}

// ---- Checks ----

int KRTCheckMemoryInPlace(const void* holder, uint64_t bytes)
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    const uint64_t left = leftBeside(ledger, holder);
    if (bytes <= left) return KRT_OK;
    ledger.refusedBytes = bytes;
    ledger.refusedLeft = left;
    return KRT_ERR_MEMORY_SHARE;
}

int KRTCheckMemory(uint64_t bytes) { return KRTCheckMemoryInPlace(nullptr, bytes); }

uint64_t KRTLastRefusedBytes()
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    return ledger.refusedBytes;
}

uint64_t KRTLastRefusedLeft()
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    return ledger.refusedLeft;
}

// ---- Sizes for people ----

namespace {

// The size in its unit (powers of 1024) and the unit's index.
double inUnit(uint64_t bytes, int* unit)
{
    double value = double(bytes);
    *unit = 0;
    while (value >= 1024.0 && *unit < 6) {
        value /= 1024.0;
        ++*unit;
    }
    return value;
}

// The size with `extra` decimals beyond the usual (one below 10 of its unit, none from 10 on); bytes are whole.
std::wstring formatted(uint64_t bytes, int extra)
{
    static const wchar_t* const units[] = {L"bytes", L"KB", L"MB", L"GB", L"TB", L"PB", L"EB"};
    int unit = 0;
    const double value = inUnit(bytes, &unit);
    wchar_t text[64];
    if (unit == 0)
        std::swprintf(text, 64, L"%llu bytes", static_cast<unsigned long long>(bytes));
    else
        std::swprintf(text, 64, L"%.*f %ls", (value < 10.0 ? 1 : 0) + extra, value, units[unit]);
    return text;
}

} // namespace

std::wstring KRTFormatBytes(uint64_t bytes) { return formatted(bytes, 0); }

std::vector<std::wstring> KRTFormatBytesApart(std::initializer_list<uint64_t> sizes)
{
    const std::vector<uint64_t> values(sizes);
    std::vector<std::wstring> texts;
    // Twenty decimals tell apart any two sizes a double holds apart; sizes closer than that are written in bytes.
    for (int extra = 0; extra <= 20; ++extra) {
        texts.clear();
        for (uint64_t value : values) texts.push_back(formatted(value, extra));
        bool apart = true;
        for (size_t a = 0; a < values.size() && apart; ++a)
            for (size_t b = a + 1; b < values.size() && apart; ++b)
                if (values[a] != values[b] && texts[a] == texts[b]) apart = false;
        if (apart) return texts;
    }
    texts.clear();
    for (uint64_t value : values) texts.push_back(std::to_wstring(static_cast<unsigned long long>(value)) + L" bytes");
    return texts;
}
