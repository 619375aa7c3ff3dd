#include "platform/win32/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <vector>

namespace {

// The folder part of a name, its trailing slash kept; "" for a bare name.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder a name stands in, to open: "." for a bare name.
std::string folderToOpen(const std::string& path)
{
    const std::string folder = folderOf(path);
    return folder.empty() ? std::string(".") : folder;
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

// ---- Writing ----

namespace {

// What a name that is refused stands for, in words.
const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISBLK(mode)) return "a block device";
    return "neither a file, a character device nor a FIFO";
}

std::string refusal(const std::string& path, mode_t mode)
{
    return "cannot write " + path + ": it is " + kindOf(mode) +
           " (only a file, a character device or a FIFO is written)";
}

// Writes all count bytes through interruptions; 0 or the errno. Into a pipe, SIGPIPE is blocked on this thread
// for the write and the one a gone reader raised is taken back: the write fails with EPIPE and the process lives.
int writeAll(int fd, const unsigned char* from, std::size_t count, bool intoPipe)
{
    sigset_t pipeSignal, before, pendingBefore;
    if (intoPipe) {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
        sigpending(&pendingBefore);
    }
    int error = 0;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, from + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (intoPipe) {
        if (error == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {}
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    return error;
}

// One file being written by the rule at the head of the header: Open decides how, Write and the stream carry the
// bytes, Finish puts them in place. Dropped unfinished, it leaves a replaced file as it was.
class Output {
public:
    Output() = default;
    ~Output() { Abandon(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    int Open(const std::string& path, const FileReplaceOptions& options);
    int Write(const void* bytes, std::size_t count);
    // A buffered stream writing through Write; null when none could be made.
    std::FILE* Stream();
    // Puts the bytes written in place: `whole` false (the writer gave up) abandons the file instead.
    int Finish(bool whole);
    void Abandon();
    const std::string& Failure() const { return m_failure; }

private:
    enum class Way { none, replace, inPlace };
    // Opens the device or FIFO; `lookAgain` set when what the name stands for changed since it was looked at.
    int openInPlace(bool fifo, bool& lookAgain);
    int openTemporary(const struct stat* old);
    int fail(const std::string& text, int error)
    {
        m_failure = text;
        return error;
    }
    int failWith(const std::string& what, int error) { return fail(describe(what, error), error); }
    static ssize_t streamWrite(void* cookie, const char* bytes, std::size_t count);

    FileReplaceOptions m_options;
    std::string m_path;      // the name as given
    std::string m_target;    // where its links lead
    std::string m_temporary; // the new file, when replacing
    std::string m_failure;
    Way m_way = Way::none;
    bool m_pipe = false;
    int m_fd = -1;
    int m_writeError = 0; // the first write that failed
    std::FILE* m_stream = nullptr;
};

int Output::Open(const std::string& path, const FileReplaceOptions& options)
{
    m_path = path;
    m_options = options;
    int error = 0;
    if (!FileFollowLinks(path, m_target, error)) return failWith("cannot follow the links of " + path, error);
    // Looked at before anything is opened: a device or FIFO is never made, a folder or socket never written. A
    // node that comes or goes between the look and the open is looked at again.
    for (int look = 0; look < 3; ++look) {
        struct stat found;
        if (stat(m_target.c_str(), &found) != 0) {
            if (errno != ENOENT) return failWith("cannot look at " + path, errno);
            return openTemporary(nullptr);
        }
        if (S_ISREG(found.st_mode)) return openTemporary(&found);
        if (!S_ISCHR(found.st_mode) && !S_ISFIFO(found.st_mode))
            return fail(refusal(path, found.st_mode), S_ISDIR(found.st_mode) ? EISDIR : ENXIO);
        bool lookAgain = false;
        error = openInPlace(S_ISFIFO(found.st_mode), lookAgain);
        if (!lookAgain) return error;
    }
    return fail("cannot write " + path + ": it keeps changing what it is", EAGAIN);
}

int Output::openInPlace(bool fifo, bool& lookAgain)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(m_options.fifo_wait_ms, 0));
    std::chrono::milliseconds pause(5);
    int fd = -1;
    // Without O_NONBLOCK the open of a FIFO waits until a reader comes; with it the open fails at once (ENXIO)
    // while none has, and is tried again until the wait is over.
    while ((fd = open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0) {
        if (errno == EINTR) continue;
        if (errno == ENOENT) {
            lookAgain = true;
            return ENOENT;
        }
        if (errno != ENXIO || !fifo) return failWith("cannot open " + m_path, errno);
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            char waited[32];
            std::snprintf(waited, sizeof waited, "%g s", std::max(m_options.fifo_wait_ms, 0) / 1000.0);
            return fail("cannot write " + m_path + ": it is a FIFO that no program reads (none came within " + waited +
                            ")",
                        ENXIO);
        }
        std::this_thread::sleep_for(
            std::min<Clock::duration>(pause, std::chrono::duration_cast<Clock::duration>(deadline - now)));
        pause = std::min(pause * 2, std::chrono::milliseconds(200));
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0) {
        const int error = errno;
        close(fd);
        return failWith("cannot look at " + m_path, error);
    }
    if (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode)) {
        // A file put in the node's place: never written over in place, but replaced as a file is.
        close(fd);
        lookAgain = true;
        return EAGAIN;
    }
    // Writes wait for the reader again, as a writer of a FIFO expects.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        close(fd);
        return failWith("cannot write " + m_path, error);
    }
    m_fd = fd;
    m_way = Way::inPlace;
    m_pipe = S_ISFIFO(opened.st_mode);
    return 0;
}

int Output::openTemporary(const struct stat* old)
{
    const std::string folder = folderToOpen(m_target);
    // The new file keeps the old one's permissions; it is made with none for others until they are set.
    mode_t mode = m_options.mode;
    if (mode == 0 && old != nullptr) mode = old->st_mode & 07777;
    static std::atomic<unsigned> serial{0};
    int fd = -1;
    for (int attempt = 0; attempt < 1000 && fd < 0; ++attempt) {
        m_temporary = m_target + FILE_REPLACE_TEMP_INFIX + std::to_string(getpid()) + "." + std::to_string(serial++);
        fd = open(m_temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode != 0 ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return failWith("cannot make a temporary file in " + folder, error);
    }
    m_fd = fd;
    m_way = Way::replace;
    // The lock tells FileRemoveLeftTemporaries that this temporary is being written; it goes with the process.
    flock(fd, LOCK_EX | LOCK_NB);
    if (mode != 0 && fchmod(fd, mode) != 0) {
        const int error = errno;
        failWith("cannot set the permissions of " + m_temporary, error);
        Abandon();
        return error;
    }
    return 0;
}

int Output::Write(const void* bytes, std::size_t count)
{
    if (m_writeError != 0) return m_writeError;
    const int error = writeAll(m_fd, static_cast<const unsigned char*>(bytes), count, m_pipe);
    if (error == 0) return 0;
    m_writeError = error;
    const std::string& into = m_way == Way::replace ? m_temporary : m_path;
    if (error == EPIPE)
        fail("cannot write " + into + ": the program reading the FIFO stopped", error);
    else
        failWith("cannot write " + into, error);
    return error;
}

ssize_t Output::streamWrite(void* cookie, const char* bytes, std::size_t count)
{
    Output* output = static_cast<Output*>(cookie);
    const int error = output->Write(bytes, count);
    if (error == 0) return static_cast<ssize_t>(count);
    // Fewer bytes than asked marks the stream failed; its printing calls then answer so.
    errno = error;
    return 0;
}

std::FILE* Output::Stream()
{
    if (m_stream != nullptr || m_fd < 0) return m_stream;
    cookie_io_functions_t calls{};
    calls.write = &Output::streamWrite;
    m_stream = fopencookie(this, "w", calls);
    // Large blocks: a relief's text runs to gigabytes.
    if (m_stream != nullptr) std::setvbuf(m_stream, nullptr, _IOFBF, 1 << 16);
    return m_stream;
}

int Output::Finish(bool whole)
{
    if (m_stream != nullptr) {
        std::fflush(m_stream);
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_writeError != 0 || !whole) {
        const int error = m_writeError != 0 ? m_writeError : ECANCELED;
        if (m_writeError == 0) fail("the writing of " + m_path + " stopped", error);
        Abandon();
        return error;
    }
    const int fd = m_fd;
    if (m_way == Way::inPlace) {
        m_fd = -1;
        m_way = Way::none;
        if (m_options.keep_open) {
            *m_options.keep_open = fd;
            return 0;
        }
        // A device may report a failed write only when it is closed.
        if (close(fd) != 0) return failWith("cannot write " + m_path, errno);
        return 0;
    }
    if (fsync(fd) != 0) {
        const int error = errno;
        failWith("cannot sync " + m_temporary, error);
        Abandon();
        return error;
    }
    // A node put in the file's place while it was written is left there.
    struct stat now;
    if (stat(m_target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        fail(refusal(m_path, now.st_mode), ENXIO);
        Abandon();
        return ENXIO;
    }
    if (rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        failWith("cannot replace " + m_target, error);
        Abandon();
        return error;
    }
    m_fd = -1;
    m_way = Way::none;
    m_temporary.clear();
    // The rename itself survives a crash once the folder is synced.
    const std::string folder = folderToOpen(m_target);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    // Kept open, and locked, until the rename: a clean-up never takes a temporary that is about to become the
    // file. Its bytes are synced, so the close has nothing left to fail on.
    if (m_options.keep_open) {
        flock(fd, LOCK_UN);
        *m_options.keep_open = fd;
    } else {
        close(fd);
    }
    return 0;
}

void Output::Abandon()
{
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (m_way == Way::replace) unlink(m_temporary.c_str());
    m_temporary.clear();
    m_way = Way::none;
}

} // namespace

int FileReplaceWhole(const std::string& path, const void* bytes, std::size_t count, const FileReplaceOptions& options,
                     std::string* failure)
{
    Output output;
    int error = output.Open(path, options);
    if (error == 0) error = output.Write(bytes, count);
    if (error == 0) error = output.Finish(true);
    if (error != 0 && failure) *failure = output.Failure();
    return error;
}

int FileWriteStream(const std::string& path, const std::function<bool(std::FILE*)>& write,
                    const FileReplaceOptions& options, std::string* failure)
{
    Output output;
    int error = output.Open(path, options);
    std::FILE* stream = error == 0 ? output.Stream() : nullptr;
    if (error == 0 && stream == nullptr) error = ENOMEM;
    if (error == 0) error = output.Finish(write(stream));
    if (error != 0 && failure)
        *failure = output.Failure().empty() ? describe("cannot write " + path, error) : output.Failure();
    return error;
}

// ---- Temporaries left behind ----

namespace {

// The process number in a temporary's name after "<file>.tmp.", which must be "<pid>.<n>" exactly; 0 when not.
pid_t temporaryPid(const char* rest)
{
    const char* at = rest;
    long long pid = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        if ((pid = pid * 10 + (*at - '0')) > std::numeric_limits<pid_t>::max()) return 0;
    if (at == rest || *at != '.' || at[1] == '\0') return 0;
    for (++at; *at != '\0'; ++at)
        if (*at < '0' || *at > '9') return 0;
    return static_cast<pid_t>(pid);
}

} // namespace

std::vector<FileTemporary> FileTemporariesOf(const std::string& path)
{
    std::vector<FileTemporary> found;
    std::string target;
    int error = 0;
    if (!FileFollowLinks(path, target, error)) return found;
    const std::string folder = folderToOpen(target);
    const std::string prefix = target.substr(folderOf(target).size()) + FILE_REPLACE_TEMP_INFIX;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return found;
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        const pid_t pid = temporaryPid(entry->d_name + prefix.size());
        struct stat status;
        if (pid <= 0 || fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        found.push_back(FileTemporary{folderOf(target) + entry->d_name, pid});
    }
    closedir(dir);
    return found;
}

void FileRemoveLeftTemporaries(const std::string& path, std::vector<std::string>* kept)
{
    std::string target;
    int error = 0;
    struct stat status;
    if (!FileFollowLinks(path, target, error) || stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    const auto keep = [&](const FileTemporary& temporary, const std::string& why) {
        if (kept) kept->push_back(temporary.path + " (" + why + ")");
    };
    for (const FileTemporary& temporary : FileTemporariesOf(target)) {
        // Opened without following a link or waiting, and only the regular file that was listed.
        const int fd = open(temporary.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened;
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(fd);
            continue;
        }
        // Locked: its writer is at work. The lock taken here also keeps a second cleaner off it meanwhile.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            continue;
        }
        // A process of that number may be another one started since, or the writer before it took its lock: the
        // file stays, named.
        if (kill(temporary.pid, 0) == 0 || errno == EPERM)
            keep(temporary, "process " + std::to_string(temporary.pid) + " still runs");
        else if (unlink(temporary.path.c_str()) != 0 && errno != ENOENT)
            keep(temporary, describe("cannot be removed", errno));
        close(fd);
    }
}
