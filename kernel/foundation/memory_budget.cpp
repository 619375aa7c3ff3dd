#include "kernel/foundation/memory_budget.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "kernel/foundation/status.h"
#include "platform/win32/memory_status.h"

namespace {

std::atomic<int> sharePercent{KRT_MEMORY_SHARE_DEFAULT};
std::atomic<KRTUndoReclaimer> undoReclaimer{nullptr};

constexpr uint64_t kUnknownMachineMemory = uint64_t(4) << 30;

// What one holder holds.
struct Holding {
    uint64_t bytes = 0;
    bool keptForUndo = false;
};

// The holders and the last refusal. The interface thread enters holders while a worker's build may check.
struct Ledger {
    std::mutex lock;
    std::map<const void*, Holding> held;
    uint64_t total = 0;
    uint64_t kept = 0; // of the total, what holders kept for Undo hold
    uint64_t refusedBytes = 0;
    uint64_t refusedLeft = 0;
    uint64_t refusedKept = 0;
};

Ledger& TheLedger()
{
    // Never destroyed: a grid freed while other statics are torn down may still ask.
    static Ledger* ledger = new Ledger();
    return *ledger;
}

// What the holders other than `holders` hold, and of that what is kept for Undo. The lock is held.
struct Others {
    uint64_t bytes = 0;
    uint64_t kept = 0;
};

Others othersThan(const Ledger& ledger, std::initializer_list<const void*> holders)
{
    Others others{ledger.total, ledger.kept};
    // A holder named twice counts as free once.
    for (auto at = holders.begin(); at != holders.end(); ++at) {
        if (*at == nullptr || std::find(holders.begin(), at, *at) != at) continue;
        const auto found = ledger.held.find(*at);
        if (found == ledger.held.end()) continue;
        others.bytes -= found->second.bytes;
        if (found->second.keptForUndo) others.kept -= found->second.bytes;
    }
    return others;
}

// The budget less what the others hold; 0 when they take it all.
uint64_t leftBeside(const Others& others)
{
    const uint64_t budget = KRTMemoryBudget();
    return others.bytes < budget ? budget - others.bytes : 0;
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

uint64_t KRTMemoryBudget()
{
    // The share of the whole, rounded down, without overflow: at 100% the budget is the machine's memory itself, as
    // the messages that name both say.
    const uint64_t machine = KRTMachineMemory(), share = uint64_t(KRTMemoryShare());
    return machine / 100 * share + machine % 100 * share / 100;
}

// ---- What is held ----

void KRTHoldMemory(const void* holder, uint64_t bytes, bool keptForUndo)
{
    if (holder == nullptr) return;
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    const auto found = ledger.held.find(holder);
    if (found != ledger.held.end()) {
        ledger.total -= found->second.bytes;
        if (found->second.keptForUndo) ledger.kept -= found->second.bytes;
        ledger.held.erase(found);
    }
    if (bytes == 0) return;
    ledger.held.emplace(holder, Holding{bytes, keptForUndo});
    ledger.total += bytes;
    if (keptForUndo) ledger.kept += bytes;
}

void KRTForgetHeldMemory()
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    ledger.held.clear();
    ledger.total = 0;
    ledger.kept = 0;
}

uint64_t KRTKeptMemory()
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    return ledger.kept;
}

uint64_t KRTHeldMemory(const void* holder)
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    if (holder == nullptr) return ledger.total;
    const auto found = ledger.held.find(holder);
    return found != ledger.held.end() ? found->second.bytes : 0;
}

uint64_t KRTMemoryLeft(const void* holder)
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    return leftBeside(othersThan(ledger, {holder}));
}

// ---- Checks ----

// ---- Letting Undo go ----

KRTUndoReclaimer KRTSetUndoReclaimer(KRTUndoReclaimer reclaimer) { return undoReclaimer.exchange(reclaimer); }

uint64_t KRTReclaimUndoMemory(uint64_t wanted)
{
    const KRTUndoReclaimer reclaimer = undoReclaimer.load();
    return reclaimer != nullptr && wanted > 0 ? reclaimer(wanted) : 0;
}

// ---- Checks ----

int KRTCheckMemoryInPlace(std::initializer_list<const void*> holders, uint64_t bytes)
{
    Ledger& ledger = TheLedger();
    // Twice at most: once as things stand, once after Undo let go of what was missing. The reclaimer runs without
    // the lock, as the steps it forgets take their holdings out of the ledger.
    for (int turn = 0;; ++turn) {
        uint64_t missing = 0;
        {
            std::lock_guard<std::mutex> guard(ledger.lock);
            const Others others = othersThan(ledger, holders);
            const uint64_t left = leftBeside(others);
            if (bytes <= left) return KRT_OK;
            // Undo is asked only when what it keeps would make the step fit: it never lets go of its steps for a
            // step that would be refused all the same.
            if (turn > 0 || others.kept < bytes - left) {
                ledger.refusedBytes = bytes;
                ledger.refusedLeft = left;
                ledger.refusedKept = others.kept;
                return KRT_ERR_MEMORY_SHARE;
            }
            missing = bytes - left;
        }
        if (KRTReclaimUndoMemory(missing) == 0) {
            // Nothing was let go: the refusal as it stands.
            std::lock_guard<std::mutex> guard(ledger.lock);
            const Others others = othersThan(ledger, holders);
            ledger.refusedBytes = bytes;
            ledger.refusedLeft = leftBeside(others);
            ledger.refusedKept = others.kept;
            return KRT_ERR_MEMORY_SHARE;
        }
    }
}

int KRTCheckMemoryInPlace(const void* holder, uint64_t bytes) { return KRTCheckMemoryInPlace({holder}, bytes); }

int KRTCheckMemory(uint64_t bytes) { return KRTCheckMemoryInPlace({}, bytes); }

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

uint64_t KRTLastRefusedKept()
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> guard(ledger.lock);
    return ledger.refusedKept;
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

std::wstring inBytes(uint64_t bytes) { return std::to_wstring(static_cast<unsigned long long>(bytes)) + L" bytes"; }

// The size with `extra` decimals beyond the usual (one below 10 of its unit, none from 10 on), or with
// `significant` digits when that is given; bytes are whole.
std::wstring formatted(uint64_t bytes, int extra, int significant = 0)
{
    static const wchar_t* const units[] = {L"bytes", L"KB", L"MB", L"GB", L"TB", L"PB", L"EB"};
    int unit = 0;
    const double value = inUnit(bytes, &unit);
    if (unit == 0) return inBytes(bytes);
    const int whole = value < 10.0 ? 1 : value < 100.0 ? 2 : 3;
    const int decimals = significant > 0 ? std::max(significant - whole, 0) : (value < 10.0 ? 1 : 0) + extra;
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f %ls", decimals, value, units[unit]);
    return text;
}

// Decimals past which a size is written in bytes: twenty tell apart any two sizes a double holds apart.
constexpr int kMostExtraDecimals = 20;

} // namespace

std::wstring KRTFormatBytes(uint64_t bytes) { return formatted(bytes, 0); }

std::wstring KRTFormatMachineMemory() { return formatted(KRTMachineMemory(), 0, 3); }

std::vector<std::wstring> KRTFormatBytesApart(std::initializer_list<uint64_t> sizes)
{
    const std::vector<uint64_t> values(sizes);
    const size_t count = values.size();
    const uint64_t machine = KRTMachineMemory();
    // Each size's decimals beyond the usual; past the most, the size is written in bytes.
    std::vector<int> extra(count, 0);
    std::vector<std::wstring> texts(count);
    for (;;) {
        for (size_t k = 0; k < count; ++k)
            texts[k] = values[k] == machine           ? KRTFormatMachineMemory()
                       : extra[k] > kMostExtraDecimals ? inBytes(values[k])
                                                       : formatted(values[k], extra[k]);
        // Sizes that read like a different size take a decimal more, and with them the sizes equal to them.
        std::vector<bool> grow(count, false);
        bool apart = true;
        for (size_t a = 0; a < count; ++a)
            for (size_t b = a + 1; b < count; ++b)
                if (values[a] != values[b] && texts[a] == texts[b]) grow[a] = grow[b] = true, apart = false;
        if (apart) return texts;
        for (size_t a = 0; a < count; ++a)
            for (size_t b = 0; b < count; ++b)
                if (values[a] == values[b] && grow[b]) grow[a] = true;
        // The machine's figure never changes; a size read like it grows alone, and bytes always read apart.
        for (size_t k = 0; k < count; ++k)
            if (grow[k] && values[k] != machine) ++extra[k];
    }
}
