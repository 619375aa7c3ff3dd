// Several processes on one registry: nothing is lost, a killed writer leaves
// a readable hive, a write that fails leaves the file as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win32/registry.h"
#include "registry_folder.h"

using kestrova_test::ReadFileBytes;
using kestrova_test::RegistryFolder;

namespace {

// Runs `body` in a child process; its result is the child's exit code.
pid_t Spawn(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

int ExitCode(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes values "<prefix><k>" = k for k from 0 below `count` (forever with count < 0);
// 0 when every write succeeded. With `written` >= 0, one byte goes to that pipe once
// `announceAfter` values are stored.
int WriteValues(const std::wstring& prefix, int count, int written = -1, int announceAfter = 0)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Race", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 2;
    for (int k = 0; count < 0 || k < count; ++k) {
        const DWORD value = static_cast<DWORD>(k);
        const std::wstring name = prefix + std::to_wstring(k);
        if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) != ERROR_SUCCESS)
            return 3;
        if (written >= 0 && k + 1 == announceAfter && write(written, "w", 1) != 1) return 4;
    }
    RegCloseKey(key);
    return 0;
}

// The names of the values under HKEY_CURRENT_USER\Race; the status of the first failing call.
LONG RaceValues(std::vector<std::wstring>& names)
{
    names.clear();
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, L"Race", 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return status;
    WCHAR name[64];
    for (DWORD index = 0;; ++index) {
        DWORD length = 64;
        status = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return status == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : status;
}

std::vector<std::string> Temporaries(const RegistryFolder& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : folder.Files())
        if (name.find(".tmp.") != std::string::npos) found.push_back(name);
    return found;
}

} // namespace

TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing)
{
    RegistryFolder folder;
    const pid_t first = Spawn([] { return WriteValues(L"first", 500); });
    const pid_t second = Spawn([] { return WriteValues(L"second", 500); });
    EXPECT_EQ(ExitCode(first), 0);
    EXPECT_EQ(ExitCode(second), 0);
    std::vector<std::wstring> names;
    ASSERT_EQ(RaceValues(names), ERROR_SUCCESS);
    EXPECT_EQ(names.size(), 1000u);
    for (int k = 0; k < 500; ++k) {
        for (const std::wstring prefix : {L"first", L"second"}) {
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Race", 0, KEY_READ, &key), ERROR_SUCCESS);
            DWORD value = 0xFFFFFFFF;
            DWORD size = 4;
            EXPECT_EQ(RegQueryValueExW(key, (prefix + std::to_wstring(k)).c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(&value), &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(value, static_cast<DWORD>(k));
            RegCloseKey(key);
        }
    }
    EXPECT_TRUE(Temporaries(folder).empty());
}

TEST(RegistryProcesses, ThreadsOfOneProcessShareOneRegistry)
{
    RegistryFolder folder;
    int results[4] = {-1, -1, -1, -1};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &results] { results[t] = WriteValues(L"thread" + std::to_wstring(t) + L"-", 50); });
    for (std::thread& thread : threads) thread.join();
    for (int result : results) EXPECT_EQ(result, 0);
    std::vector<std::wstring> names;
    ASSERT_EQ(RaceValues(names), ERROR_SUCCESS);
    EXPECT_EQ(names.size(), 200u);
}

TEST(RegistryProcesses, AWriterKilledMidLoopLeavesAReadableHive)
{
    RegistryFolder folder;
    // The writer says when it has stored 40 values through a pipe: polling the key instead
    // re-reads a hive that changes under every call, and on a loaded machine the writer can
    // get so far ahead that each poll takes minutes.
    int announced[2];
    ASSERT_EQ(pipe(announced), 0);
    const pid_t writer = Spawn([&] {
        close(announced[0]);
        return WriteValues(L"v", -1, announced[1], 40);
    });
    close(announced[1]);
    // Let it write for a while, then kill it wherever it is.
    char byte = 0;
    const bool reached = read(announced[0], &byte, 1) == 1;
    close(announced[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
    kill(writer, SIGKILL);
    EXPECT_EQ(ExitCode(writer), 128 + SIGKILL);
    ASSERT_TRUE(reached) << "the writer stopped before storing 40 values";

    std::vector<std::wstring> names;
    ASSERT_EQ(RaceValues(names), ERROR_SUCCESS);
    ASSERT_GE(names.size(), 40u);
    for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(names[k], L"v" + std::to_wstring(k));
    // The next change goes through and clears whatever temporary file the killed one left.
    const DWORD value = 1;
    EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, L"after", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_SUCCESS);
    EXPECT_TRUE(Temporaries(folder).empty());
}

TEST(RegistryProcesses, AFailingWriteLeavesTheFileByteForByte)
{
    RegistryFolder folder;
    ASSERT_EQ(WriteValues(L"kept", 20), 0);
    const std::string before = ReadFileBytes(folder.Hive("HKEY_CURRENT_USER"));
    ASSERT_FALSE(before.empty());
    // In a child, files may not grow past the hive's present size: the next write cannot be stored.
    const pid_t child = Spawn([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = static_cast<rlim_t>(before.size());
        const rlimit bound{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &bound) != 0) return 10;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Race", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 11;
        const DWORD value = 7;
        if (RegSetValueExW(key, L"lost", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) !=
            ERROR_REGISTRY_IO_FAILED)
            return 12;
        // The failed change is not kept in the process either.
        DWORD size = 4;
        if (RegQueryValueExW(key, L"lost", nullptr, nullptr, nullptr, &size) != ERROR_FILE_NOT_FOUND) return 13;
        return 0;
    });
    EXPECT_EQ(ExitCode(child), 0);
    EXPECT_TRUE(ReadFileBytes(folder.Hive("HKEY_CURRENT_USER")) == before);
    EXPECT_TRUE(Temporaries(folder).empty());
    std::vector<std::wstring> names;
    ASSERT_EQ(RaceValues(names), ERROR_SUCCESS);
    EXPECT_EQ(names.size(), 20u);
}
