// Fuzz target: the plug-in's settings read from the registry, as the plug-in
// loads them at its start, from a user's hive that may hold anything under
// the plug-in's key: values of another type, out of their range, texts that
// are no numbers, names past their length. Loading must never crash or leak,
// must leave the memory share in range and handed to the kernel, and what it
// leaves must survive a save: after one save and load, a second gives the
// same hive again (each value the loader takes is saved in a form it takes).
//
// Input: the text of the user's hive file. Seed: the hive the plug-in's own
// save writes from its construction values.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/foundation/memory_budget.h"
#include "plugin/KestrovaCmdHandler.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

// The key the plug-in's settings live under, below HKEY_CURRENT_USER.
const wchar_t* const kKey = L"Software\\Kestrova Fuzz\\Plug-ins\\Kestrova";

std::string folder;

std::string HivePath() { return folder + "/HKEY_CURRENT_USER.reg"; }

// Replaces the hive file by the text through a new file, so that the registry sees another file, not a stale one.
void WriteHive(const uint8_t* data, size_t size)
{
    const std::string temporary = HivePath() + ".next";
    std::ofstream(temporary, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Check(std::rename(temporary.c_str(), HivePath().c_str()) == 0);
}

std::string ReadHive()
{
    std::ifstream in(HivePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads the settings and checks what the load must leave whatever the hive held.
void Load(CKestrovaCmdHandler& handler)
{
    handler.LoadSettings(kKey);
    Check(handler.memoryShare >= 1 && handler.memoryShare <= 100 && KRTMemoryShare() == handler.memoryShare);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder in memory when there is one: every save syncs its file.
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/kestrova-fuzz-XXXXXX");
    Check(mkdtemp(pattern.data()) != nullptr);
    folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    setenv("KESTROVA_REGISTRY", folder.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Check(handler != nullptr);
    WriteHive(data, size);
    Load(*handler);
    // A hive the registry refuses (malformed) is never rewritten: the defaults stand and there is nothing to save.
    if (!handler->SaveSettings()) return 0;
    Load(*handler);
    Check(handler->SaveSettings());
    const std::string once = ReadHive();
    Load(*handler);
    Check(handler->SaveSettings());
    Check(ReadHive() == once);
    return 0;
}
