#include "platform/win32/html_help.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win32/wide_text.h"

extern char** environ;

namespace {

bool OnDesktop()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop != nullptr && *desktop != '\0';
}

// Starts xdg-open on the file, without a shell; a thread of its own waits for it so that it leaves no zombie.
bool OpenWithDesktop(const std::string& file)
{
    std::string program = "xdg-open";
    std::string argument = file;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

} // namespace

HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    if (file == nullptr || command != HH_HELP_CONTEXT) return nullptr;
    const std::string path = Utf8FromWide(file);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    if (OnDesktop()) return OpenWithDesktop(path) ? caller : nullptr;
    std::printf("help: %s context %lu\n", path.c_str(), static_cast<unsigned long>(data));
    std::fflush(stdout);
    return caller;
}
