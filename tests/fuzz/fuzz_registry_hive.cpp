// Fuzz target: the registry hive reader on arbitrary text. It must never crash
// or leak; a hive it reads must write back to text that reads as the same
// hive, and writing that again must give the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win32/hive_file.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<HiveKey> root;
    HiveFault fault;
    if (!HiveRead(text, L"HKEY_CURRENT_USER", root, fault)) {
        Check(!root && !fault.message.empty() && fault.line >= 0);
        return 0;
    }
    Check(root != nullptr);
    const std::string written = HiveWrite(*root);
    std::unique_ptr<HiveKey> again;
    if (written.size() > kHiveMaxBytes) {
        // The writer's form may be longer than the input (every key gets its section); too
        // long, it is refused like any other file of that size.
        Check(!HiveRead(written, L"HKEY_CURRENT_USER", again, fault) && fault.line == 0);
        return 0;
    }
    Check(HiveRead(written, L"HKEY_CURRENT_USER", again, fault));
    Check(HiveEqual(*root, *again));
    Check(HiveWrite(*again) == written);
    return 0;
}
