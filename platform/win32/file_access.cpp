#include "platform/win32/file_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The folder part of a name, its trailing slash kept; "" for a bare name.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string describe(const std::string& what, int error) { return what + ": " + std::strerror(error); }

} // namespace

// ---- Reading ----

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Close()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

bool ReadOnlyFile::Open(const std::string& path)
{
    Close();
    m_error = 0;
    m_notRegular = false;
    m_cameShort = false;
    m_status = {};
    // Looked at before it is opened: opening a device may itself do something (a tape rewinds).
    if (stat(path.c_str(), &m_status) != 0) {
        m_error = errno;
        return false;
    }
    if (!S_ISREG(m_status.st_mode)) {
        m_notRegular = true;
        return false;
    }
    // Without O_NONBLOCK a FIFO put in the file's place between the two looks would hold the open until a writer
    // came; with it the open returns and fstat tells what it is.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    if (fstat(fd, &m_status) != 0) {
        m_error = errno;
        close(fd);
        return false;
    }
    if (!S_ISREG(m_status.st_mode)) {
        m_notRegular = true;
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

std::string ReadOnlyFile::Reason() const
{
    if (m_notRegular) return "not a regular file";
    if (m_cameShort) return "the file became shorter while it was read";
    return m_error != 0 ? std::strerror(m_error) : std::string();
}

bool ReadOnlyFile::ReadAt(std::uint64_t offset, void* bytes, std::size_t count)
{
    m_error = 0;
    m_cameShort = false;
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    if (offset > Size() || count > Size() - offset) {
        m_error = EINVAL;
        return false;
    }
    unsigned char* to = static_cast<unsigned char*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(m_fd, to + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m_error = errno;
            return false;
        }
        if (n == 0) {
            m_cameShort = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int ReadOnlyFile::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool ReadOnlyFile::OpenWithin(const std::string& path, std::uint64_t limit, const char* what, std::string& reason)
{
    if (!Open(path)) {
        reason = m_notRegular ? Reason() : "cannot be read: " + Reason();
        return false;
    }
    if (Size() > limit) {
        Close();
        reason = "larger than the " + std::to_string(limit >> 20) + " MB " + what + " may have";
        return false;
    }
    return true;
}

bool ReadOnlyFile::ReadHead(void* bytes, std::size_t capacity, std::size_t& got, std::string& reason)
{
    got = Size() < capacity ? static_cast<std::size_t>(Size()) : capacity;
    if (ReadAt(0, bytes, got)) return true;
    reason = "cannot be read: " + Reason();
    return false;
}

bool ReadOnlyFile::ReadAll(std::vector<unsigned char>& bytes, std::string& reason)
{
    try {
        bytes.assign(static_cast<std::size_t>(Size()), 0);
    } catch (const std::bad_alloc&) {
        reason = "too large for the memory at hand";
        return false;
    }
    if (ReadAt(0, bytes.data(), bytes.size())) return true;
    bytes.clear();
    reason = "cannot be read: " + Reason();
    return false;
}

// ---- Links ----

bool FileFollowLinks(const std::string& path, std::string& target, int& error)
{
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat link;
        if (lstat(at.c_str(), &link) != 0) {
            // A name that is not there yet is where a new file goes.
            if (errno != ENOENT) {
                error = errno;
                return false;
            }
            break;
        }
        if (!S_ISLNK(link.st_mode)) break;
        if (hops == FILE_MAX_LINK_HOPS) {
            error = ELOOP;
            return false;
        }
        // The stated length may be 0 (some file systems): the buffer grows until the text fits.
        std::vector<char> text(link.st_size > 0 ? static_cast<std::size_t>(link.st_size) + 1 : 256);
        ssize_t n;
        while ((n = readlink(at.c_str(), text.data(), text.size())) >= 0 && static_cast<std::size_t>(n) == text.size())
            text.resize(text.size() * 2);
        if (n <= 0) {
            error = n < 0 ? errno : ENOENT;
            return false;
        }
        const std::string next(text.data(), static_cast<std::size_t>(n));
        at = next[0] == '/' ? next : folderOf(at) + next;
    }
    target = at;
    return true;
}

// ---- Replacing ----

int FileReplaceWhole(const std::string& path, const void* bytes, std::size_t count, const FileReplaceOptions& options,
                     std::string* failure)
{
    const auto fail = [&](const std::string& what, int error) {
        if (failure) *failure = describe(what, error);
        return error;
    };
    std::string target;
    int error = 0;
    if (!FileFollowLinks(path, target, error)) return fail("cannot follow the links of " + path, error);
    const std::string folder = folderOf(target).empty() ? std::string(".") : folderOf(target);

    // The new file keeps the old one's permissions; it is made with none for others until they are set.
    struct stat old;
    const bool replacing = stat(target.c_str(), &old) == 0;
    mode_t mode = options.mode;
    if (mode == 0 && replacing) mode = old.st_mode & 07777;
    static std::atomic<unsigned> serial{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 1000 && fd < 0; ++attempt) {
        temporary = target + FILE_REPLACE_TEMP_INFIX + std::to_string(getpid()) + "." + std::to_string(serial++);
        fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode != 0 ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int saved = errno;
        return fail("cannot make a temporary file in " + folder, saved);
    }
    const auto abandon = [&](const std::string& what) {
        const int saved = errno != 0 ? errno : EIO;
        close(fd);
        unlink(temporary.c_str());
        return fail(what, saved);
    };
    errno = 0;
    if (mode != 0 && fchmod(fd, mode) != 0) return abandon("cannot set the permissions of " + temporary);
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, from + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return abandon("cannot write " + temporary);
        }
        done += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) return abandon("cannot sync " + temporary);
    if (!options.keep_open && close(fd) != 0) {
        const int saved = errno;
        unlink(temporary.c_str());
        return fail("cannot write " + temporary, saved);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int saved = errno;
        if (options.keep_open) close(fd);
        unlink(temporary.c_str());
        return fail("cannot replace " + target, saved);
    }
    // The rename itself survives a crash once the folder is synced.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    if (options.keep_open) *options.keep_open = fd;
    return 0;
}
