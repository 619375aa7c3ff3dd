/*
 * Keeps a table of open language libraries, one entry per real path with a count of its loads.
 * LoadLibraryW resolves the path, hands out the module of a known entry or reads and parses the
 * file into a new one; FreeLibrary counts down and drops the entry at zero. One mutex guards the
 * table in both.
 */
#include "platform/mfc/resource_library.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mfc/afx_module_state.h"
#include "platform/win32/wide_text.h"
#include "resources/language_library.h"
#include "resources/string_table.h"

namespace {

// A language file larger than this is no translation of a plug-in's resources.
constexpr long maxFileSize = 64L * 1024 * 1024;

struct Loaded {
    std::string path; // the file's real path: the same file loaded again is found by it
    std::unique_ptr<LanguageLibrary> library;
    // Starts at 1 and is at least 1 while the entry is in the table.
    int loads;
};

std::mutex lock;
// Growing the vector moves the entries, but each library object stays at its address behind its
// unique_ptr.
std::vector<Loaded> loaded;

// The whole file in `bytes`; false with errno set when it cannot be read.
bool ReadFile(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = read && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read && size > maxFileSize) {
        errno = EFBIG;
        read = false;
    }
    if (read) {
        bytes.resize(static_cast<std::size_t>(size));
        // One read past the end must give EOF; a file that grew since its size was taken is
        // refused, not cut.
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fgetc(file) == EOF &&
               !std::ferror(file);
        if (!read && errno == 0) errno = EIO;
    }
    // fclose may change errno, and the caller prints it.
    const int fault = errno;
    std::fclose(file);
    errno = fault;
    return read;
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR path)
{
    if (path == nullptr || *path == L'\0') return nullptr;
    const std::string name = Utf8FromWide(path);
    char* resolved = realpath(name.c_str(), nullptr);
    if (resolved == nullptr) {
        if (errno != ENOENT && errno != ENOTDIR)
            std::fprintf(stderr, "%s: cannot be read (%s)\n", name.c_str(), std::strerror(errno));
        return nullptr;
    }
    const std::string real = resolved;
    std::free(resolved);

    // Held through reading and parsing, so two threads loading the same file cannot both add an
    // entry.
    std::lock_guard<std::mutex> guard(lock);
    for (Loaded& entry : loaded)
        if (entry.path == real) {
            ++entry.loads;
            return entry.library->Module();
        }
    std::string bytes;
    // ReadFile puts EIO only where errno is 0, so an older value must not linger.
    errno = 0;
    if (!ReadFile(real, bytes)) {
        if (errno != ENOENT) std::fprintf(stderr, "%s: cannot be read (%s)\n", name.c_str(), std::strerror(errno));
        return nullptr;
    }
    LanguageReadError error;
    std::unique_ptr<LanguageLibrary> library = ReadLanguageLibrary(bytes, error);
    if (library == nullptr) {
        std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), error.line, error.reason.c_str());
        return nullptr;
    }
    loaded.push_back({real, std::move(library), 1});
    return loaded.back().library->Module();
}

BOOL FreeLibrary(HMODULE module)
{
    std::lock_guard<std::mutex> guard(lock);
    for (auto entry = loaded.begin(); entry != loaded.end(); ++entry) {
        if (module == nullptr || entry->library->Module() != module) continue;
        if (--entry->loads > 0) return TRUE;
        // Must come before the erase, while the handle is still valid.
        for (AFX_MODULE_STATE* state : {AfxGetAppModuleState(), AfxGetStaticModuleState()})
            if (state->m_hCurrentResourceHandle == module) state->m_hCurrentResourceHandle = KestrovaResources();
        loaded.erase(entry);
        return TRUE;
    }
    return FALSE;
}
