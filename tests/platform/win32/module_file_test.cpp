/*
 * Compares the paths reported for the running process and for a loaded library with independent
 * facts, and checks that a sleep lasts long enough. OwnPath gets the expected process path without
 * the calls under test. The process path tests size their buffers from that string or cut it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/win32/module_file.h"
#include "platform/win32/sleep.h"

namespace {

std::string OwnPath()
{
    // realpath allocates its result when the second argument is null, hence the free below, which
    // also accepts the null of a failed lookup.
    char* resolved = realpath("/proc/self/exe", nullptr);
    std::string path = resolved ? resolved : "";
    std::free(resolved);
    return path;
}

} // namespace

TEST(ModuleFile, TheProcessPathComesWholeInBothForms)
{
    const std::string expected = OwnPath();
    ASSERT_FALSE(expected.empty());
    // One extra place holds the NUL, which the returned length leaves out.
    std::vector<char> narrow(expected.size() + 1);
    EXPECT_EQ(GetModuleFileNameA(nullptr, narrow.data(), static_cast<DWORD>(narrow.size())), expected.size());
    EXPECT_EQ(std::string(narrow.data()), expected);
    std::vector<WCHAR> wide(expected.size() + 1);
    EXPECT_EQ(GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size())), expected.size());
    EXPECT_EQ(std::wstring(wide.data()), std::wstring(expected.begin(), expected.end()));
}

TEST(ModuleFile, AShortBufferGetsTheCutPathTerminatedAndItsSize)
{
    const std::string expected = OwnPath();
    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // Eight places hold seven characters and the NUL, yet a cut path returns the buffer size 8,
    // not 7.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 8), 8u);
    EXPECT_EQ(std::string(buffer), expected.substr(0, 7));
    // A buffer of exactly the path's length lacks room for the NUL, so it counts as short.
    std::vector<char> exact(expected.size());
    EXPECT_EQ(GetModuleFileNameA(nullptr, exact.data(), static_cast<DWORD>(exact.size())), exact.size());
    EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 10), 0u);
    WCHAR none[1];
    EXPECT_EQ(GetModuleFileNameW(nullptr, none, 0), 0u);
}

TEST(ModuleFile, AModuleNamesTheLibraryThatHoldsIt)
{
    // Any address inside a library names it; here one of this layer's own functions.
    const HMODULE inside = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(&Sleep));
    char buffer[PATH_MAX];
    ASSERT_GT(GetModuleFileNameA(inside, buffer, PATH_MAX), 0u);
    EXPECT_NE(std::string(buffer).find("libkestrova_win32.so"), std::string::npos) << buffer;
}

TEST(Sleep, WaitsAtLeastTheTimeAsked)
{
    const auto start = std::chrono::steady_clock::now();
    Sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    Sleep(0);
}
