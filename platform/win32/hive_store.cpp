#include "platform/win32/hive_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/error_codes.h"
#include "platform/win32/file_access.h"
#include "platform/win32/wide_text.h"

namespace {

// What tells one version of a file from another.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity Of(const struct stat& s)
    {
        return FileIdentity{true, s.st_dev, s.st_ino, s.st_size, s.st_mtim, s.st_ctim};
    }
    bool operator==(const FileIdentity& o) const
    {
        if (exists != o.exists) return false;
        return !exists || (device == o.device && inode == o.inode && size == o.size &&
                           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
                           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec);
    }
};

// The process's copy of one hive file.
struct HiveCache {
    bool valid = false; // the copy matches `identity` of the file at `path`
    std::string path;   // the file the copy was read from
    FileIdentity identity;
    int fd = -1;                   // that version of the file, held open; -1 for a missing file
    std::unique_ptr<HiveKey> root; // null while the file is malformed

    void Invalidate()
    {
        if (fd >= 0) close(fd);
        fd = -1;
        valid = false;
        root.reset();
    }
};

std::mutex storeMutex; // guards both caches; held through every read and change
HiveCache caches[2];

HiveCache& cacheOf(HiveRoot root) { return caches[root == HiveRoot::LocalMachine ? 0 : 1]; }

LONG statusOfErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    default: return ERROR_REGISTRY_IO_FAILED;
    }
}

LONG statusOrSuccess(int error) { return error == 0 ? ERROR_SUCCESS : statusOfErrno(error); }

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->pw_dir;
    return ".";
}

// Makes the folder and its missing parents, each 0700.
bool makeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// The file's bytes, as many as it had when opened.
bool readAll(ReadOnlyFile& file, std::string& text)
{
    text.resize(static_cast<std::size_t>(file.Size()));
    return file.ReadAt(0, text.data(), text.size());
}

// Brings the copy up to date with the file. ERROR_BADDB leaves the copy marked
// valid for that version, with no tree, so that the fault is reported once.
LONG refresh(HiveRoot root, HiveCache& cache)
{
    const std::string path = HivePath(root);
    if (cache.path != path) {
        cache.Invalidate();
        cache.path = path;
    }
    struct stat now;
    if (stat(path.c_str(), &now) != 0) {
        if (errno != ENOENT) return statusOfErrno(errno);
        if (!cache.valid || cache.identity.exists) {
            cache.Invalidate();
            cache.root = std::make_unique<HiveKey>(HiveRootName(root));
            cache.identity = FileIdentity{};
            cache.valid = true;
        }
        return ERROR_SUCCESS;
    }
    if (cache.valid && cache.identity == FileIdentity::Of(now)) return cache.root ? ERROR_SUCCESS : ERROR_BADDB;

    cache.Invalidate();
    // Opened without waiting: a FIFO in the hive's place would otherwise hold the open until a writer came.
    ReadOnlyFile file;
    if (!file.Open(path) && !file.NotRegular()) {
        if (file.Error() == ENOENT) return refresh(root, cache);
        return statusOfErrno(file.Error());
    }
    if (file.NotRegular()) {
        // Something other than a file is no hive: every call fails and it is left as it is.
        cache.identity = FileIdentity::Of(file.Status());
        cache.valid = true;
        std::fprintf(stderr, "%s: not a regular file\n", path.c_str());
        return ERROR_BADDB;
    }
    const struct stat& opened = file.Status();
    std::string text;
    HiveFault fault;
    std::unique_ptr<HiveKey> tree;
    bool wellFormed = false;
    if (static_cast<std::size_t>(opened.st_size) > kHiveMaxBytes) {
        fault = HiveFault{0, "larger than 1 MiB"};
    } else if (!readAll(file, text)) {
        return statusOfErrno(file.Error() != 0 ? file.Error() : EIO);
    } else {
        wellFormed = HiveRead(text, HiveRootName(root), tree, fault);
    }
    cache.identity = FileIdentity::Of(opened);
    cache.fd = file.Release();
    cache.valid = true;
    if (!wellFormed) {
        if (fault.line > 0)
            std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), fault.line, fault.message.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", path.c_str(), fault.message.c_str());
        return ERROR_BADDB;
    }
    cache.root = std::move(tree);
    return ERROR_SUCCESS;
}

// The exclusive lock of a hive's writers, released when it goes.
class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                return;
            }
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0) close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

} // namespace

const wchar_t* HiveRootName(HiveRoot root)
{
    return root == HiveRoot::LocalMachine ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER";
}

std::string HiveFolder()
{
    const char* named = std::getenv("KESTROVA_REGISTRY");
    if (named != nullptr && named[0] != '\0') return named;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = (config != nullptr && config[0] == '/') ? config : homeFolder() + "/.config";
    return base + "/kestrova/registry";
}

std::string HivePath(HiveRoot root) { return HiveFolder() + "/" + Utf8FromWide(HiveRootName(root)) + ".reg"; }

LONG HiveStoreRead(HiveRoot root, const std::function<LONG(const HiveKey&)>& read)
{
    std::lock_guard<std::mutex> guard(storeMutex);
    HiveCache& cache = cacheOf(root);
    try {
        const LONG status = refresh(root, cache);
        return status != ERROR_SUCCESS ? status : read(*cache.root);
    } catch (const std::bad_alloc&) {
        cache.Invalidate();
        return ERROR_OUTOFMEMORY;
    }
}

LONG HiveStoreChange(HiveRoot root, const std::function<LONG(HiveKey&, bool& changed)>& change)
{
    std::lock_guard<std::mutex> guard(storeMutex);
    HiveCache& cache = cacheOf(root);
    const std::string folder = HiveFolder();
    const std::string path = HivePath(root);
    if (!makeFolders(folder)) return statusOfErrno(errno);
    // Something other than a file in the hive's place is refused before the lock file is made: nothing is written.
    struct stat found;
    if (stat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode)) {
        const LONG status = refresh(root, cache);
        if (status != ERROR_SUCCESS) return status;
    }
    FileLock lock(path + ".lock");
    if (lock.Error() != 0) return statusOfErrno(lock.Error());
    try {
        LONG status = refresh(root, cache);
        if (status != ERROR_SUCCESS) return status;
        bool changed = false;
        status = change(*cache.root, changed);
        if (status != ERROR_SUCCESS || !changed) return status;
        // From here the copy differs from the file until the file is replaced.
        const std::string text = HiveWrite(*cache.root);
        if (text.size() > kHiveMaxBytes) {
            cache.Invalidate();
            return ERROR_REGISTRY_QUOTA_LIMIT;
        }
        // Temporaries a crashed writer left beside the file (beside the file a link names) are stale: under the
        // lock no other writer can own one.
        for (const FileTemporary& temporary : FileTemporariesOf(path)) unlink(temporary.path.c_str());
        int fd = -1;
        FileReplaceOptions options;
        options.mode = 0600;
        options.keep_open = &fd;
        status = statusOrSuccess(FileReplaceWhole(path, text.data(), text.size(), options, nullptr));
        struct stat written;
        if (status == ERROR_SUCCESS && fstat(fd, &written) != 0) status = statusOfErrno(errno);
        std::unique_ptr<HiveKey> tree = std::move(cache.root);
        cache.Invalidate();
        if (status != ERROR_SUCCESS) {
            if (fd >= 0) close(fd);
            return status;
        }
        cache.root = std::move(tree);
        cache.fd = fd;
        cache.identity = FileIdentity::Of(written);
        cache.valid = true;
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        cache.Invalidate();
        return ERROR_OUTOFMEMORY;
    }
}
