// The registration tool, run as the program it is, on a registry of the test's own.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win32/registry.h"
#include "registry_folder.h"

using kestrova_test::RegistryFolder;

namespace {

const std::string kProgram = KESTROVA_REGISTER_PROGRAM;
const char kHost[] = "Software\\McNeel\\Rhinoceros\\4.0";
const char kPlugIns[] = "Software\\McNeel\\Rhinoceros\\4.0\\4.0\\Plug-ins";
const char kPlugInKey[] = "Software\\McNeel\\Rhinoceros\\4.0\\4.0\\Plug-ins\\900B004D-582D-44B7-A17E-E9DC3504DCF0";

struct Outcome {
    int exitCode = -1;
    double seconds = 0;
    std::string printed; // standard output and error
    int pauses = -1; // sleeping system calls of the program's thread; -1 when not counted
};

// Follows the traced child, stopped at its exec, to its end: *pauses counts the sleeping system calls it enters
// (the tool's pause between attempts is one each). Whatever the load, a pause shows as a call, not as time.
void FollowPauses(pid_t pid, int* status, int* pauses)
{
    if (!WIFSTOPPED(*status) || ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL))
        return;
    *pauses = 0;
    long signal = 0;
    while (ptrace(PTRACE_SYSCALL, pid, nullptr, signal) == 0 && waitpid(pid, status, 0) == pid && WIFSTOPPED(*status)) {
        signal = 0;
        if (WSTOPSIG(*status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(*status); // the child's own signal, passed on
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY &&
            (info.entry.nr == SYS_nanosleep || info.entry.nr == SYS_clock_nanosleep))
            ++*pauses;
    }
}

// Runs the program with `args`; with `fileLimit` its files may not grow past that many bytes; with `countPauses`
// it runs traced and the outcome counts its pauses (-1 when the system refuses the tracing).
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, long fileLimit = -1,
                   bool countPauses = false)
{
    const auto start = std::chrono::steady_clock::now();
    // A pipe, not a file: a file size limit would stop the program's printing too.
    int output[2];
    EXPECT_EQ(pipe(output), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(output[0]);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        if (fileLimit >= 0) {
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of killing
            const rlimit bound{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
            setrlimit(RLIMIT_FSIZE, &bound);
        }
        if (countPauses && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0) {
            // The leak checker cannot run in a traced process (it traces the process itself).
            const char* options = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(output[1]);
    int status = 0;
    int pauses = -1;
    // A traced child stops at its exec and goes on only while it is followed: read what it printed afterwards
    // (a line or two, well within the pipe's buffer).
    waitpid(pid, &status, 0);
    if (countPauses) FollowPauses(pid, &status, &pauses);
    std::string printed;
    char buffer[512];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, std::size_t(n));
    close(output[0]);
    Outcome outcome;
    outcome.printed = printed;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.pauses = pauses;
    return outcome;
}

HKEY CreateA(const std::string& path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

void SetA(const std::string& path, const char* name, DWORD type, const std::string& data)
{
    HKEY key = CreateA(path);
    EXPECT_EQ(
        RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size())),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

// The host as installed: its key with "MostRecent" naming installation "4.0".
void InstallHost() { SetA(kHost, "MostRecent", REG_SZ, "4.0"); }

bool Exists(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A value as the narrow calls read it; "<missing>" when it cannot be read.
std::string ValueA(const std::string& path, const char* name, DWORD* type = nullptr)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<missing>";
    char data[4096];
    DWORD size = sizeof data;
    const LONG status = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(data, size) : "<missing>";
}

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// A copy of the program in a fresh folder of the given mode, removed afterwards.
class ProgramCopy {
public:
    explicit ProgramCopy(mode_t mode)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-register-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        m_folder = pattern;
        m_program = m_folder + "/KestrovaRegister";
        std::filesystem::copy_file(kProgram, m_program);
        chmod(m_folder.c_str(), mode);
    }
    ~ProgramCopy()
    {
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    const std::string& Folder() const { return m_folder; }
    const std::string& Program() const { return m_program; }

private:
    std::string m_folder;
    std::string m_program;
};

class KestrovaRegisterTest : public ::testing::Test {
protected:
    RegistryFolder folder;
};

// The one line the tool prints, on standard error, for what it did or why it could not.
void ExpectOneLine(const Outcome& outcome, const std::string& line)
{
    EXPECT_EQ(outcome.printed, "KestrovaRegister: " + line + "\n");
}

} // namespace

TEST_F(KestrovaRegisterTest, AnyOtherCommandLineEndsAtOnceTouchingNothing)
{
    const std::vector<std::vector<std::string>> commandLines = {
        {}, {"/I"}, {"/U"}, {"-i"}, {"-u"}, {"i"}, {"/install"}, {"/i "}, {""}, {"/i", "/u"}, {"/u", "extra"},
    };
    for (const auto& args : commandLines) {
        const Outcome outcome = RunProgram(kProgram, args);
        EXPECT_EQ(outcome.exitCode, 0) << (args.empty() ? "(none)" : args[0]);
        ExpectOneLine(outcome, "usage: KestrovaRegister /i (register the plug-in with the host) or /u (unregister "
                               "it); nothing done");
        EXPECT_TRUE(folder.Files().empty()) << (args.empty() ? "(none)" : args[0]) << ": the registry was touched";
    }
}

TEST_F(KestrovaRegisterTest, InstallWritesThePlugInFileBesideTheProgram)
{
    InstallHost();
    ASSERT_FALSE(Exists(kPlugIns));
    const Outcome installed = RunProgram(kProgram, {"/i"});
    EXPECT_EQ(installed.exitCode, 0);
    EXPECT_TRUE(Exists(kPlugIns));
    DWORD type = 0;
    const std::string expected = FolderOf(kProgram) + "/Kestrova.rhp";
    ExpectOneLine(installed,
                  "registered " + expected + " with the host installation \"4.0\" in the registry in " + folder.Path());
    EXPECT_EQ(ValueA(kPlugInKey, "FileName", &type), expected);
    EXPECT_EQ(type, REG_SZ);
    // Stored as the UTF-16 of the path and nothing more: no NUL.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPlugInKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"FileName", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2 * expected.size());
    RegCloseKey(key);
    // Again: the value is written over, whatever it held.
    SetA(kPlugInKey, "FileName", REG_SZ, "/elsewhere/old.rhp");
    EXPECT_EQ(RunProgram(kProgram, {"/i"}).exitCode, 0);
    EXPECT_EQ(ValueA(kPlugInKey, "FileName"), expected);
}

TEST_F(KestrovaRegisterTest, UninstallRemovesThePlugInKeyWithWhatTheHostAddedBelowIt)
{
    InstallHost();
    ASSERT_EQ(RunProgram(kProgram, {"/i"}).exitCode, 0);
    SetA(std::string(kPlugInKey) + "\\CommandList\\Deeper", "Seen", REG_DWORD, std::string("\x01\0\0\0", 4));
    SetA(kPlugInKey, "Name", REG_SZ, "Kestrova");
    SetA(std::string(kPlugIns) + "\\11111111-2222-3333-4444-555555555555", "FileName", REG_SZ, "/other.rhp");
    const Outcome removed = RunProgram(kProgram, {"/u"});
    EXPECT_EQ(removed.exitCode, 0);
    ExpectOneLine(removed, "unregistered the plug-in from the host installation \"4.0\"");
    EXPECT_FALSE(Exists(kPlugInKey));
    EXPECT_TRUE(Exists(kPlugIns));
    EXPECT_EQ(ValueA(std::string(kPlugIns) + "\\11111111-2222-3333-4444-555555555555", "FileName"), "/other.rhp");
    EXPECT_EQ(ValueA(kHost, "MostRecent"), "4.0");
    // Nothing left to remove is no failure.
    const Outcome again = RunProgram(kProgram, {"/u"});
    EXPECT_EQ(again.exitCode, 0);
    ExpectOneLine(again, "the plug-in was not registered with the host installation \"4.0\"; nothing to remove");
}

TEST_F(KestrovaRegisterTest, AKeyThatCannotBeRemovedFailsTheUninstall)
{
    InstallHost();
    ASSERT_EQ(RunProgram(kProgram, {"/i"}).exitCode, 0);
    const std::string before = kestrova_test::ReadFileBytes(folder.Hive());
    // No file may grow at all: the registry cannot store the removal.
    const Outcome refused = RunProgram(kProgram, {"/u"}, 0);
    EXPECT_EQ(refused.exitCode, 1);
    ExpectOneLine(refused, "the plug-in's key of the host installation \"4.0\" cannot be removed from the registry "
                           "in " +
                               folder.Path() + " (its file cannot be written?)");
    EXPECT_TRUE(Exists(kPlugInKey));
    EXPECT_TRUE(kestrova_test::ReadFileBytes(folder.Hive()) == before);
    ASSERT_EQ(RunProgram(kProgram, {"/u"}).exitCode, 0);
    EXPECT_EQ(RunProgram(kProgram, {"/u"}, 0).exitCode, 0); // absent: nothing to store
}

TEST_F(KestrovaRegisterTest, WithoutTheHostKeyTheToolGivesUpAfterItsRetries)
{
    const Outcome outcome = RunProgram(kProgram, {"/i"}, -1, true);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_GE(outcome.seconds, 2.0); // four pauses of 500 ms between five attempts: a bound load cannot break
    if (outcome.pauses >= 0) {
        EXPECT_EQ(outcome.pauses, 4);
    }
    EXPECT_TRUE(folder.Files().empty());
    ExpectOneLine(outcome, "the host's key HKEY_LOCAL_MACHINE\\Software\\McNeel\\Rhinoceros\\4.0 is missing from "
                           "the registry in " +
                               folder.Path() + ": run the host once, then again KestrovaRegister /i");
}

TEST_F(KestrovaRegisterTest, MostRecentMustNameOneInstallation)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
        int exitCode;
    };
    const Case cases[] = {
        {"empty", REG_SZ, "", 1},
        {"a path", REG_SZ, "4.0\\x", 1},
        {"a number", REG_DWORD, std::string("\x04\0\0\0", 4), 1},
        {"expandable text", REG_EXPAND_SZ, "4.0", 1},
        {"only a NUL", REG_SZ, std::string("\0", 1), 1},
        {"text with its NUL", REG_SZ, std::string("4.0\0", 4), 0},
    };
    // A refusal at once makes none of the pauses between retries: counted as calls, not timed, so that no load
    // can fail it.
    for (const Case& c : cases) {
        SetA(kHost, "MostRecent", c.type, c.data);
        const Outcome outcome = RunProgram(kProgram, {"/i"}, -1, true);
        if (outcome.pauses < 0) GTEST_SKIP() << "the system refuses tracing: pauses cannot be counted";
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(outcome.pauses, 0) << c.what << ": refused at once, without retries";
        EXPECT_EQ(Exists(kPlugInKey), c.exitCode == 0) << c.what;
        if (c.exitCode == 1)
            ExpectOneLine(outcome, "the host's \"MostRecent\" does not name one installation (text without a "
                                   "backslash); nothing done");
    }
}

TEST_F(KestrovaRegisterTest, AFolderEveryoneMayWriteIsRefused)
{
    InstallHost();
    ProgramCopy open(0777);
    ASSERT_FALSE(open.Folder().empty());
    const Outcome refused = RunProgram(open.Program(), {"/i"});
    EXPECT_EQ(refused.exitCode, 1);
    ExpectOneLine(refused, open.Folder() + " may be written by every user, who could replace the plug-in the host "
                                           "loads; not registered");
    EXPECT_FALSE(Exists(kPlugInKey));
    // With the sticky bit nobody can replace another's file: accepted.
    ProgramCopy sticky(01777);
    EXPECT_EQ(RunProgram(sticky.Program(), {"/i"}).exitCode, 0);
    EXPECT_EQ(ValueA(kPlugInKey, "FileName"), sticky.Folder() + "/Kestrova.rhp");
    // Unregistering from such a folder changes nothing anyone could exploit.
    EXPECT_EQ(RunProgram(open.Program(), {"/u"}).exitCode, 0);
    EXPECT_FALSE(Exists(kPlugInKey));
}

TEST_F(KestrovaRegisterTest, AnInstallTheRegistryCannotStoreSaysWhy)
{
    InstallHost();
    // No file may grow at all: the plug-in's key cannot be stored.
    const Outcome refused = RunProgram(kProgram, {"/i"}, 0);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(Exists(kPlugInKey));
    ExpectOneLine(refused, "the plug-in's key cannot be written in the registry in " + folder.Path() +
                               " (the registry file could not be written)");
}
