#pragma once
// Named files read without trusting them, and written by one rule.
//
// Reading. A name a user gives may stand for anything: a FIFO with no writer
// (an open that waits for ever), a device that never ends (/dev/zero), a
// directory, a file far larger than any real one. ReadOnlyFile looks before it
// opens (stat), opens without waiting (O_NONBLOCK), looks again at what it
// opened (fstat) and refuses anything but a regular file. Readers then check
// the first bytes before they read the rest, and never read past the size the
// file had when it was opened.
//
// Writing. Every named file the programs write (documents, exports, pictures,
// the relief command's outputs, the registry's hives, dumps) goes through
// FileReplaceWhole or FileWriteStream, which walk the name one part at a time,
// following every symbolic link on the way (a link stays a link), and look at
// what it stands for:
// - A link in a folder that is sticky and writable by everyone (as /tmp) is
//   followed only when it belongs to the user or to the folder's owner, as
//   the system's own lookup decides under fs.protected_symlinks (kept here
//   whatever that setting says): anyone may have put it there, pointing
//   anywhere. Any other is refused, naming it; nothing is written.
// - A regular file, or a name not there yet, is replaced whole: the new
//   content goes to a temporary file beside it ("<file>.tmp.<pid>.<n>"), which
//   is given the old file's owner, group and permissions (as far as the system
//   lets the user), synced and renamed over the old one, then the folder is
//   synced. A failure at any step (a full file system, a read-only folder) or
//   a crash leaves the old file byte for byte, and the temporary file is
//   removed. A file the user may not write (as access(W_OK) decides for the
//   effective user: a super-user may) is refused, "it is read-only", not
//   replaced.
// - A character device or a FIFO is written in place: opened for writing,
//   nothing made, renamed or truncated, so that /dev/null discards the bytes
//   and the reader of a FIFO gets them. An open of a FIFO that no program
//   reads would wait for ever; it is retried for FileReplaceOptions::
//   fifo_wait_ms, then refused. A reader that goes away midway fails the
//   write (EPIPE) instead of ending the process with SIGPIPE.
// - A name of one of the process's open descriptors (/dev/stdout, /dev/fd/N,
//   /proc/self/fd/N) is written through that descriptor, as if printed to it:
//   into the pipe or device behind it, or into its file where it stands,
//   appended when it was opened for appending. Another process's descriptor
//   (/proc/<pid>/fd/N) is opened as the system resolves it, its file's bytes
//   appended.
// - Anything else (a folder, a socket, a block device) is refused, the failure
//   naming the path and what it is; nothing is written.
// No node is ever replaced or removed.
//
// Files that stand or fall together (the relief command's three outputs) are
// written into a FileWriteGroup: each replacement is written and synced, and
// renamed over its file only when every one of them was written.
//
// Temporaries. A replacement holds a lock (flock) on its temporary file while
// it writes it. A writer killed midway leaves its temporary behind, unlocked;
// FileRemoveLeftTemporaries clears those of a file whose process is gone.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Links followed before a name counts as a loop, as the system's own lookup does.
constexpr int FILE_MAX_LINK_HOPS = 40;
// Between a replaced file's name and the temporary file's serial: "<file>.tmp.<pid>.<n>".
constexpr char FILE_REPLACE_TEMP_INFIX[] = ".tmp.";
// How long a write waits for a program to open a FIFO for reading, by default.
constexpr int FILE_FIFO_WAIT_MS = 5000;

// A regular file open for reading; closed when the object goes.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens the file without waiting on it. False when it cannot be opened or is not a regular file (nothing is
    // then open); Reason says which.
    bool Open(const std::string& path);
    // Closes the file (nothing when none is open).
    void Close();
    // True when the last Open found something other than a regular file.
    bool NotRegular() const { return m_notRegular; }
    // The errno of the last failure; 0 after success or for a file that is not regular.
    int Error() const { return m_error; }
    // Why the last call failed: "not a regular file", "the file became shorter while it was read" or the
    // system's words for the error.
    std::string Reason() const;
    // Size, owner, times of the file as it was opened (of what was found, for a file that is not regular).
    const struct stat& Status() const { return m_status; }
    // Bytes the file held when it was opened.
    std::uint64_t Size() const { return static_cast<std::uint64_t>(m_status.st_size); }
    // The open descriptor; -1 when none.
    int Descriptor() const { return m_fd; }
    // Reads exactly count bytes at offset. False, nothing promised of `bytes`, when the range passes the size the
    // file had when opened, or the file now ends sooner, or a read fails.
    bool ReadAt(std::uint64_t offset, void* bytes, std::size_t count);
    // Hands the descriptor over to the caller, who closes it; -1 when none is open.
    int Release();

    // ---- For readers of named files: each false with the reason in words ----
    // Opens as Open does and refuses a file of more than `limit` bytes: "not a regular file", "cannot be read:
    // <why>", or "larger than the <limit in MB> MB <what> may have".
    bool OpenWithin(const std::string& path, std::uint64_t limit, const char* what, std::string& reason);
    // Reads the first bytes, as many as fit in `capacity` and the file holds; their count in `got`.
    bool ReadHead(void* bytes, std::size_t capacity, std::size_t& got, std::string& reason);
    // Reads the whole file, as many bytes as it had when opened ("too large for the memory at hand" when they do
    // not fit in memory).
    bool ReadAll(std::vector<unsigned char>& bytes, std::string& reason);

private:
    int m_fd = -1;
    int m_error = 0;
    bool m_notRegular = false;
    bool m_cameShort = false;
    struct stat m_status {};
};

// The file a name stands for once every symbolic link on its way is followed, by the rule at the head of this
// file: the name with each link replaced by where it leads (itself when it holds no link; the part not there yet,
// as it is). False with the errno when a link cannot be read or followed: ELOOP after FILE_MAX_LINK_HOPS links,
// EACCES for a link in a shared folder that belongs to another user.
bool FileFollowLinks(const std::string& path, std::string& target, int& error);

class FileWriteGroup;

// How FileReplaceWhole and FileWriteStream write.
struct FileReplaceOptions {
    // Permissions of a new file; 0: those of the file replaced, or 0666 less the umask for a new one.
    mode_t mode = 0;
    // When set, the file written stays open and its descriptor is handed out here: the new file, open for
    // reading and writing, or the device or FIFO written in place.
    int* keep_open = nullptr;
    // How long a FIFO with no reader is waited for before it is refused, in milliseconds.
    int fifo_wait_ms = FILE_FIFO_WAIT_MS;
    // When set, a file replaced is written and synced but put in place only by the group's Commit (keep_open is
    // then not used for it); a device, FIFO or descriptor is written at once, as always.
    FileWriteGroup* group = nullptr;
};

// Makes count bytes the content of the file `path` names by the rule at the head of this file. 0 on success;
// else the errno of the step that failed, with `failure` (when given) saying which step and why, naming the
// path; a regular file is then unchanged and no temporary file is left.
int FileReplaceWhole(const std::string& path, const void* bytes, std::size_t count, const FileReplaceOptions& options,
                     std::string* failure);

// As FileReplaceWhole, the content written by `write` into a stdio stream (buffered, owned by the call), for
// writers that print rather than hold their bytes. `write` answers whether it wrote all it meant to; when it
// answers false, a file is not replaced (ECANCELED, unless a write had failed, whose errno is returned), while a
// device or FIFO has had what was written by then.
int FileWriteStream(const std::string& path, const std::function<bool(std::FILE*)>& write,
                    const FileReplaceOptions& options, std::string* failure);

// ---- Files written together ----

// Replacements that stand or fall together: written by FileReplaceWhole or FileWriteStream with the group in
// their options (from any thread), they wait, synced, beside their files. Commit renames them over their files;
// a group dropped without Commit removes them, every old file left as it was.
class FileWriteGroup {
public:
    // A replacement waiting in the group, as the writing calls hand it over; dropped, it removes its temporary.
    class Member {
    public:
        virtual ~Member() = default;
        // Renames the temporary over the file; 0, or the errno with Failure saying why (the temporary then gone).
        virtual int PutInPlace() = 0;
        // Removes the file PutInPlace made where there was none; a file it replaced stays.
        virtual void TakeBackNew() = 0;
        virtual const std::string& Failure() const = 0;
    };

    FileWriteGroup();
    ~FileWriteGroup();
    FileWriteGroup(const FileWriteGroup&) = delete;
    FileWriteGroup& operator=(const FileWriteGroup&) = delete;

    // Takes a replacement written with this group in its options (the writing calls do this).
    void Add(std::unique_ptr<Member> member);
    // Puts every waiting file in place, in the order they were written. 0; else the errno of the first that could
    // not be, with `failure` (when given) saying why: the files it had made new by then are removed again and the
    // rest abandoned (a file already replaced stays replaced).
    int Commit(std::string* failure);

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Member>> m_waiting;
};

// ---- Temporaries left behind ----

// A temporary file of a replacement: "<file>.tmp.<pid>.<n>" beside the file.
struct FileTemporary {
    std::string path; // the temporary's whole name
    pid_t pid = 0;    // the process that made it
};

// The regular files beside the file `path` names (links followed) whose names are its temporaries'; none when
// its folder cannot be read.
std::vector<FileTemporary> FileTemporariesOf(const std::string& path);

// Removes the temporaries of the file `path` names whose writer is gone: unlocked, and their process no longer
// runs. One still locked is being written, and stays. One unlocked whose process still runs (a process of that
// number may have been started since) stays too, as does one that cannot be removed: each is listed in `kept`
// (when given) as "<temporary> (<why>)". Nothing is done when `path` names no regular file.
void FileRemoveLeftTemporaries(const std::string& path, std::vector<std::string>* kept);
