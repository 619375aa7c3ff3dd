#include "platform/win32/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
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

namespace {

// A descriptor, closed when the object goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    int Get() const { return m_fd; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd = -1)
    {
        if (m_fd >= 0) close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Where a name leads, found by walking it one part at a time as the system's own lookup does.
struct Place {
    Descriptor folder;              // the folder the name ends in, opened as a place (O_PATH)
    std::string leaf;               // the name's last part in that folder: no link, or nothing there yet
    std::string target;             // the name with every link on its way replaced by where it leads
    int descriptor = -1;            // when the name stands for one of this process's open descriptors, its number
    bool foreignDescriptor = false; // the name stands for another process's open descriptor
    std::string refusedLink;        // the link in a shared folder the walk stopped at
    bool refusedIsName = false;     // that link is the name itself
};

// `folder` and a part below it, as one name.
std::string joined(const std::string& folder, const std::string& part)
{
    if (folder.empty()) return part;
    return folder.back() == '/' ? folder + part : folder + "/" + part;
}

// The last part of a name.
std::string lastPartOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The folder above `folder`, a name none of whose parts is a link, so that dropping its last part goes where the
// system's ".." goes.
std::string parentOf(const std::string& folder)
{
    if (folder.empty() || lastPartOf(folder) == "..") return joined(folder, "..");
    if (folder == "/") return folder;
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

// Puts the parts of `name` on the stack of parts left to walk, its first part on top.
void pushParts(const std::string& name, std::vector<std::string>& parts)
{
    std::size_t end = name.size();
    while (end > 0) {
        const std::size_t slash = name.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (end > begin) parts.push_back(name.substr(begin, end - begin));
        if (slash == std::string::npos) break;
        end = slash;
    }
}

bool allDigits(const std::string& text)
{
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `folder` (a name none of whose parts is a link) is this process's folder of open descriptors:
// "/proc/<pid>/fd", or a thread's "/proc/<pid>/task/<tid>/fd".
bool isOwnDescriptorFolder(const std::string& folder)
{
    const std::string own = "/proc/" + std::to_string(getpid()) + "/";
    if (folder.compare(0, own.size(), own) != 0) return false;
    const std::string rest = folder.substr(own.size());
    if (rest == "fd") return true;
    return rest.size() > 8 && rest.compare(0, 5, "task/") == 0 && rest.compare(rest.size() - 3, 3, "/fd") == 0 &&
           allDigits(rest.substr(5, rest.size() - 8));
}

// The text of the link open (O_PATH) as `link`; empty with `error` set when it cannot be read.
std::string linkText(int link, const struct stat& status, int& error)
{
    // The stated length may be 0 (some file systems): the buffer grows until the text fits.
    std::vector<char> text(status.st_size > 0 ? static_cast<std::size_t>(status.st_size) + 1 : 256);
    ssize_t n;
    while ((n = readlinkat(link, "", text.data(), text.size())) >= 0 && static_cast<std::size_t>(n) == text.size())
        text.resize(text.size() * 2);
    error = n < 0 ? errno : ENOENT;
    return n > 0 ? std::string(text.data(), static_cast<std::size_t>(n)) : std::string();
}

// A link in a folder that is sticky and writable by everyone (as /tmp) may have been put there by anyone: it is
// followed only when it belongs to the follower or to the folder's owner. The system's own lookup keeps that rule
// when fs.protected_symlinks is set; the walk reads links itself, so it keeps the rule whatever the setting.
bool mayFollow(const struct stat& link, const struct stat& folder)
{
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    // The file-system user is whose the system's checks are; an invalid number only reports it.
    const uid_t follower = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
    return link.st_uid == follower || link.st_uid == folder.st_uid;
}

// Walks `path`, following every link on the way (in its folders and at its end) and checking each as above, to
// the folder it ends in. 0, or the errno: ELOOP past FILE_MAX_LINK_HOPS links, EACCES with `refusedLink` set for
// a link the rule does not follow. A part that is not there ends the walk: the rest is the leaf.
int walk(const std::string& path, Place& place)
{
    if (path.empty()) return ENOENT;
    std::vector<std::string> parts;
    pushParts(path, parts);
    const bool absolute = path[0] == '/';
    std::string at = absolute ? "/" : "";
    Descriptor folder(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return errno;
    int hops = 0;
    while (!parts.empty()) {
        const std::string part = parts.back();
        parts.pop_back();
        if (part == ".") continue;
        if (part == ".." && !parts.empty()) {
            Descriptor up(openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (up.Get() < 0) return errno;
            folder = std::move(up);
            at = parentOf(at);
            continue;
        }
        struct stat found;
        if (fstatat(folder.Get(), part.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return errno;
            place.leaf = part;
            for (; !parts.empty(); parts.pop_back()) place.leaf += "/" + parts.back();
            break;
        }
        if (!S_ISLNK(found.st_mode)) {
            if (parts.empty()) {
                place.leaf = part;
                break;
            }
            if (!S_ISDIR(found.st_mode)) return ENOTDIR;
            Descriptor inner(openat(folder.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner.Get() < 0) return errno;
            folder = std::move(inner);
            at = joined(at, part);
            continue;
        }
        if (++hops > FILE_MAX_LINK_HOPS) return ELOOP;
        // The link is opened itself, so that what is checked is what is read.
        Descriptor link(openat(folder.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat linkStatus, folderStatus;
        if (link.Get() < 0 || fstat(link.Get(), &linkStatus) != 0 || fstat(folder.Get(), &folderStatus) != 0)
            return errno;
        if (!S_ISLNK(linkStatus.st_mode)) {
            // Replaced since it was looked at: looked at again.
            parts.push_back(part);
            continue;
        }
        if (!mayFollow(linkStatus, folderStatus)) {
            place.refusedLink = joined(at, part);
            place.refusedIsName = hops == 1 && parts.empty();
            return EACCES;
        }
        // A process's open descriptor: the system's lookup reaches the open file itself, which the link's text
        // does not name (a pipe's reads "pipe:[...]", a file's is a name that may be another file's by now).
        struct statfs system;
        if (parts.empty() && lastPartOf(at) == "fd" && fstatfs(folder.Get(), &system) == 0 &&
            system.f_type == PROC_SUPER_MAGIC) {
            if (isOwnDescriptorFolder(at) && allDigits(part))
                place.descriptor = std::stoi(part);
            else
                place.foreignDescriptor = true;
            place.leaf = part;
            place.target = path;
            place.folder = std::move(folder);
            return 0;
        }
        int error = 0;
        const std::string text = linkText(link.Get(), linkStatus, error);
        if (text.empty()) return error;
        if (text[0] == '/') {
            folder.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (folder.Get() < 0) return errno;
            at = "/";
        }
        pushParts(text, parts);
    }
    if (place.leaf.empty()) place.leaf = ".";
    place.target = joined(at, place.leaf);
    place.folder = std::move(folder);
    return 0;
}

} // namespace

bool FileFollowLinks(const std::string& path, std::string& target, int& error)
{
    Place place;
    error = walk(path, place);
    if (error != 0) return false;
    target = place.target;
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
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    return "neither a file, a character device nor a FIFO";
}

std::string refusal(const std::string& path, mode_t mode)
{
    return "cannot write " + path + ": it is " + kindOf(mode) +
           " (only a file, a character device or a FIFO is written)";
}

std::string sharedLinkRefusal(const std::string& path, const Place& place)
{
    return "cannot write " + path + ": " + (place.refusedIsName ? "it" : place.refusedLink + ", on its way,") +
           " is a link in a shared folder that belongs to another user";
}

// Writes all count bytes through interruptions; 0 or the errno. Into a pipe, SIGPIPE is blocked on this thread
// for the write and the one a gone reader raised is taken back: the write fails with EPIPE and the process lives.
// A descriptor shared with other programs may have been made non-blocking: its writes wait until it takes more.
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
        if (n < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, -1);
            continue;
        }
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
// bytes, Finish ends the writing and PutInPlace renames a replacement over the file. Dropped unfinished, it leaves
// a replaced file as it was.
class FileOutput : public FileWriteGroup::Member {
public:
    FileOutput() = default;
    ~FileOutput() override { Abandon(); }
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    int Open(const std::string& path, const FileReplaceOptions& options);
    int Write(const void* bytes, std::size_t count);
    // A buffered stream writing through Write; null when none could be made.
    std::FILE* Stream();
    // Ends the writing: a device, FIFO or descriptor is done with, a replacement synced and, unless it waits for
    // its group, put in place. `whole` false (the writer gave up) abandons the file instead.
    int Finish(bool whole);
    int PutInPlace() override;
    void TakeBackNew() override;
    void Abandon();
    const std::string& Failure() const override { return m_failure; }

    // Ends a writing whose outcome is `error`: a failure in words, naming `path`, into `failure` (when given); on
    // success a replacement that waits for its group is handed over to the group.
    static int Conclude(std::unique_ptr<FileOutput> output, int error, const std::string& path, std::string* failure);

private:
    enum class Way { none, replace, inPlace };
    // Opens the device or FIFO; `lookAgain` set when what the name stands for changed since it was looked at.
    int openInPlace(bool fifo, bool& lookAgain);
    int openDescriptor();
    int openTemporary(const struct stat* old);
    int keepOwner(int fd, const struct stat& old);
    int fail(const std::string& text, int error)
    {
        m_failure = text;
        return error;
    }
    int failWith(const std::string& what, int error) { return fail(describe(what, error), error); }
    static ssize_t streamWrite(void* cookie, const char* bytes, std::size_t count);

    FileReplaceOptions m_options;
    std::string m_path;      // the name as given
    Place m_place;           // where its links lead
    std::string m_temporary; // the new file's name in the folder, when replacing
    std::string m_failure;
    Way m_way = Way::none;
    bool m_pipe = false;
    bool m_new = false;    // no file was there: the replacement makes one
    bool m_placed = false; // the replacement is in place
    int m_fd = -1;
    int m_writeError = 0; // the first write that failed
    std::FILE* m_stream = nullptr;
};

int FileOutput::Open(const std::string& path, const FileReplaceOptions& options)
{
    m_path = path;
    m_options = options;
    // Looked at before anything is opened: a device or FIFO is never made, a folder or socket never written. A
    // node that comes or goes between the look and the open is looked at again.
    for (int look = 0; look < 3; ++look) {
        m_place = Place();
        int error = walk(path, m_place);
        if (error != 0) {
            if (!m_place.refusedLink.empty()) return fail(sharedLinkRefusal(path, m_place), error);
            return failWith((error == ELOOP ? "cannot follow the links of " : "cannot write ") + path, error);
        }
        if (m_place.descriptor >= 0) return openDescriptor();
        struct stat found;
        const bool looked = m_place.foreignDescriptor
                                ? stat(path.c_str(), &found) == 0
                                : fstatat(m_place.folder.Get(), m_place.leaf.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
        if (!looked) {
            if (errno != ENOENT || m_place.foreignDescriptor) return failWith("cannot look at " + path, errno);
            return openTemporary(nullptr);
        }
        // A link put there since the walk.
        if (S_ISLNK(found.st_mode)) continue;
        if (S_ISREG(found.st_mode) && !m_place.foreignDescriptor) {
            // Refused as writing in place would refuse it: a super-user may write a file of mode 0444, its owner
            // may not.
            if (faccessat(m_place.folder.Get(), m_place.leaf.c_str(), W_OK, AT_EACCESS) != 0) {
                if (errno == EACCES || errno == EPERM)
                    return fail("cannot write " + path + ": it is read-only", EACCES);
                return failWith("cannot write " + path, errno);
            }
            return openTemporary(&found);
        }
        if (!S_ISCHR(found.st_mode) && !S_ISFIFO(found.st_mode) &&
            !(m_place.foreignDescriptor && S_ISREG(found.st_mode)))
            return fail(refusal(path, found.st_mode), S_ISDIR(found.st_mode) ? EISDIR : ENXIO);
        bool lookAgain = false;
        error = openInPlace(S_ISFIFO(found.st_mode), lookAgain);
        if (!lookAgain) return error;
    }
    return fail("cannot write " + path + ": it keeps changing what it is", EAGAIN);
}

int FileOutput::openInPlace(bool fifo, bool& lookAgain)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(m_options.fifo_wait_ms, 0));
    std::chrono::milliseconds pause(5);
    int fd = -1;
    // Without O_NONBLOCK the open of a FIFO waits until a reader comes; with it the open fails at once (ENXIO)
    // while none has, and is tried again until the wait is over. The node found by the walk is opened, never a
    // link put in its place since; another process's descriptor only the system's lookup reaches.
    const auto openNode = [&] {
        const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        return m_place.foreignDescriptor ? open(m_path.c_str(), flags)
                                         : openat(m_place.folder.Get(), m_place.leaf.c_str(), flags | O_NOFOLLOW);
    };
    while ((fd = openNode()) < 0) {
        if (errno == EINTR) continue;
        if (errno == ENOENT || errno == ELOOP) {
            lookAgain = true;
            return errno;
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
    const bool appended = m_place.foreignDescriptor && S_ISREG(opened.st_mode);
    if (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode) && !appended) {
        // A file put in the node's place: never written over in place, but replaced as a file is.
        close(fd);
        lookAgain = true;
        return EAGAIN;
    }
    // Writes wait for the reader again, as a writer of a FIFO expects. Another process's descriptor of a file is
    // opened anew, at the file's start: its bytes go at the end, where they overwrite nothing.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, (flags & ~O_NONBLOCK) | (appended ? O_APPEND : 0)) != 0) {
        const int error = errno;
        close(fd);
        return failWith("cannot write " + m_path, error);
    }
    m_fd = fd;
    m_way = Way::inPlace;
    m_pipe = S_ISFIFO(opened.st_mode);
    return 0;
}

int FileOutput::openDescriptor()
{
    // Written through the descriptor itself, as if printed to it: where it stands, appended when it appends,
    // into the pipe or device behind it. Nothing is made, renamed or truncated.
    const int fd = fcntl(m_place.descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return failWith("cannot write " + m_path, errno);
    struct stat opened;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fstat(fd, &opened) != 0) {
        const int error = errno;
        close(fd);
        return failWith("cannot look at " + m_path, error);
    }
    if (!S_ISREG(opened.st_mode) && !S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode)) {
        close(fd);
        return fail(refusal(m_path, opened.st_mode), S_ISDIR(opened.st_mode) ? EISDIR : ENXIO);
    }
    if ((flags & O_ACCMODE) == O_RDONLY) {
        close(fd);
        return fail("cannot write " + m_path + ": it is open for reading only", EBADF);
    }
    m_fd = fd;
    m_way = Way::inPlace;
    m_pipe = S_ISFIFO(opened.st_mode);
    return 0;
}

int FileOutput::openTemporary(const struct stat* old)
{
    const int folder = m_place.folder.Get();
    // The new file keeps the old one's permissions; it is made with none for others until they are set.
    mode_t mode = m_options.mode;
    if (mode == 0 && old != nullptr) mode = old->st_mode & 07777;
    m_new = old == nullptr;
    static std::atomic<unsigned> serial{0};
    int fd = -1;
    for (int attempt = 0; attempt < 1000 && fd < 0; ++attempt) {
        m_temporary =
            m_place.leaf + FILE_REPLACE_TEMP_INFIX + std::to_string(getpid()) + "." + std::to_string(serial++);
        fd = openat(folder, m_temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode != 0 ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return failWith("cannot make a temporary file in " + folderToOpen(m_place.target), error);
    }
    m_fd = fd;
    m_way = Way::replace;
    // The lock tells FileRemoveLeftTemporaries that this temporary is being written; it goes with the process.
    flock(fd, LOCK_EX | LOCK_NB);
    int error = old != nullptr ? keepOwner(fd, *old) : 0;
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (error == 0 && mode != 0 && fchmod(fd, mode) != 0)
        error = failWith("cannot set the permissions of " + m_path, errno);
    if (error != 0) Abandon();
    return error;
}

int FileOutput::keepOwner(int fd, const struct stat& old)
{
    struct stat made;
    if (fstat(fd, &made) != 0) return failWith("cannot look at the new file of " + m_path, errno);
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return 0;
    if (fchown(fd, old.st_uid, old.st_gid) == 0) return 0;
    const int error = errno;
    // A super-user's save of another user's file must leave it theirs. Anyone else keeps what the system lets
    // them: the group, when they belong to it; short of that the file becomes theirs, as a copy would.
    if (geteuid() == 0) return failWith("cannot keep the owner of " + m_path, error);
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {}
    return 0;
}

int FileOutput::Write(const void* bytes, std::size_t count)
{
    if (m_writeError != 0) return m_writeError;
    const int error = writeAll(m_fd, static_cast<const unsigned char*>(bytes), count, m_pipe);
    if (error == 0) return 0;
    m_writeError = error;
    if (error == EPIPE)
        fail("cannot write " + m_path + ": the program reading the FIFO stopped", error);
    else
        failWith("cannot write " + m_path, error);
    return error;
}

ssize_t FileOutput::streamWrite(void* cookie, const char* bytes, std::size_t count)
{
    FileOutput* output = static_cast<FileOutput*>(cookie);
    const int error = output->Write(bytes, count);
    if (error == 0) return static_cast<ssize_t>(count);
    // Fewer bytes than asked marks the stream failed; its printing calls then answer so.
    errno = error;
    return 0;
}

std::FILE* FileOutput::Stream()
{
    if (m_stream != nullptr || m_fd < 0) return m_stream;
    cookie_io_functions_t calls{};
    calls.write = &FileOutput::streamWrite;
    m_stream = fopencookie(this, "w", calls);
    // Large blocks: a relief's text runs to gigabytes.
    if (m_stream != nullptr) std::setvbuf(m_stream, nullptr, _IOFBF, 1 << 16);
    return m_stream;
}

int FileOutput::Finish(bool whole)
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
    if (m_way == Way::inPlace) {
        const int fd = m_fd;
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
    // A file system that fills up may say so only now.
    if (fsync(m_fd) != 0) {
        const int error = failWith("cannot write " + m_path, errno);
        Abandon();
        return error;
    }
    return m_options.group != nullptr ? 0 : PutInPlace();
}

int FileOutput::PutInPlace()
{
    const int folder = m_place.folder.Get();
    // A node put in the file's place while it was written is left there.
    struct stat now;
    if (fstatat(folder, m_place.leaf.c_str(), &now, 0) == 0 && !S_ISREG(now.st_mode)) {
        const int error =
            fail("cannot write " + m_path + ": " + kindOf(now.st_mode) + " was put in its place while it was written",
                 ENXIO);
        Abandon();
        return error;
    }
    if (renameat(folder, m_temporary.c_str(), folder, m_place.leaf.c_str()) != 0) {
        const int error = failWith("cannot replace " + m_place.target, errno);
        Abandon();
        return error;
    }
    const int fd = m_fd;
    m_fd = -1;
    m_way = Way::none;
    m_placed = true;
    m_temporary.clear();
    // The rename itself survives a crash once the folder is synced.
    const int dir = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    // Kept open, and locked, until the rename: a clean-up never takes a temporary that is about to become the
    // file. Its bytes are synced, so the close has nothing left to fail on.
    if (m_options.keep_open && m_options.group == nullptr) {
        flock(fd, LOCK_UN);
        *m_options.keep_open = fd;
    } else {
        close(fd);
    }
    return 0;
}

void FileOutput::TakeBackNew()
{
    if (m_placed && m_new) unlinkat(m_place.folder.Get(), m_place.leaf.c_str(), 0);
    m_placed = false;
}

void FileOutput::Abandon()
{
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (m_way == Way::replace) unlinkat(m_place.folder.Get(), m_temporary.c_str(), 0);
    m_temporary.clear();
    m_way = Way::none;
}

int FileOutput::Conclude(std::unique_ptr<FileOutput> output, int error, const std::string& path, std::string* failure)
{
    if (error != 0) {
        if (failure) *failure = output->Failure().empty() ? describe("cannot write " + path, error) : output->Failure();
        return error;
    }
    FileWriteGroup* group = output->m_options.group;
    if (group != nullptr && output->m_way == Way::replace) group->Add(std::move(output));
    return 0;
}

} // namespace

int FileReplaceWhole(const std::string& path, const void* bytes, std::size_t count, const FileReplaceOptions& options,
                     std::string* failure)
{
    auto output = std::make_unique<FileOutput>();
    int error = output->Open(path, options);
    if (error == 0) error = output->Write(bytes, count);
    if (error == 0) error = output->Finish(true);
    return FileOutput::Conclude(std::move(output), error, path, failure);
}

int FileWriteStream(const std::string& path, const std::function<bool(std::FILE*)>& write,
                    const FileReplaceOptions& options, std::string* failure)
{
    auto output = std::make_unique<FileOutput>();
    int error = output->Open(path, options);
    std::FILE* stream = error == 0 ? output->Stream() : nullptr;
    if (error == 0 && stream == nullptr) error = ENOMEM;
    if (error == 0) error = output->Finish(write(stream));
    return FileOutput::Conclude(std::move(output), error, path, failure);
}

// ---- Files written together ----

FileWriteGroup::FileWriteGroup() = default;

FileWriteGroup::~FileWriteGroup() = default;

void FileWriteGroup::Add(std::unique_ptr<Member> member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiting.push_back(std::move(member));
}

int FileWriteGroup::Commit(std::string* failure)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int error = 0;
    std::size_t placed = 0;
    for (; placed < m_waiting.size() && error == 0; ++placed) {
        error = m_waiting[placed]->PutInPlace();
        if (error != 0 && failure) *failure = m_waiting[placed]->Failure();
    }
    // One that cannot be put in place fails them all: the files made new are taken back, the rest abandoned.
    if (error != 0)
        for (std::size_t k = 0; k + 1 < placed; ++k) m_waiting[k]->TakeBackNew();
    m_waiting.clear();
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
