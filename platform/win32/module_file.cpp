/*
 * Finds a module's path in two steps that the wide and the narrow form share: modulePath gets it
 * as a byte string and copyOut writes it under the truncation rule. The wide form converts from
 * UTF-8 in between, so its sizes count wide characters, not bytes.
 */
#include "platform/win32/module_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/win32/wide_text.h"

namespace {

// The executable's path, however long.
bool executablePath(std::string& path)
{
    std::string buffer(256, '\0');
    for (;;) {
        // readlink adds no NUL and does not report a cut, so a result that fills the buffer may be
        // incomplete; the buffer then doubles, 256 to 512 and on.
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            path.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool modulePath(HMODULE module, std::string& path)
{
    if (module == nullptr) return executablePath(path);
    Dl_info info;
    // dladdr looks up an address, so the handle must point inside the loaded library.
    if (dladdr(module, &info) == 0 || info.dli_fname == nullptr) return false;
    char* resolved = realpath(info.dli_fname, nullptr);
    if (resolved == nullptr) return false;
    path = resolved;
    std::free(resolved);
    return true;
}

template <typename Char>
DWORD copyOut(const std::basic_string<Char>& path, Char* buffer, DWORD size)
{
    if (buffer == nullptr || size == 0) return 0;
    // A path of 10 characters with size 10 is cut to 9 and returns 10; with size 11 it fits.
    const std::size_t copied = path.size() < size ? path.size() : size - 1;
    std::memcpy(buffer, path.data(), copied * sizeof(Char));
    buffer[copied] = Char(0);
    return path.size() < size ? static_cast<DWORD>(copied) : size;
}

} // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    std::string path;
    std::wstring wide;
    if (!modulePath(module, path) || !WideFromUtf8(path, wide)) return 0;
    return copyOut(wide, buffer, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string path;
    if (!modulePath(module, path)) return 0;
    return copyOut(path, buffer, size);
}
