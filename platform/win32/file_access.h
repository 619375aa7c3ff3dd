#pragma once
// Named files read without trusting them, and files replaced whole.
//
// Reading. A name a user gives may stand for anything: a FIFO with no writer
// (an open that waits for ever), a device that never ends (/dev/zero), a
// directory, a file far larger than any real one. ReadOnlyFile looks before it
// opens (stat), opens without waiting (O_NONBLOCK), looks again at what it
// opened (fstat) and refuses anything but a regular file. Readers then check
// the first bytes before they read the rest, and never read past the size the
// file had when it was opened.
//
// Replacing. FileReplaceWhole writes the new content to a temporary file
// beside the old one, syncs it and renames it over the old one, then syncs
// the folder: a failure at any step (a full file system, a read-only folder)
// or a crash leaves the old file byte for byte, and the temporary file is
// removed. A name that is a symbolic link is followed to the file it names,
// which is the one replaced (beside it the temporary file is made); the link
// stays a link.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Links followed before a name counts as a loop, as the system's own lookup does.
constexpr int FILE_MAX_LINK_HOPS = 40;
// Between a replaced file's name and the temporary file's serial: "<file>.tmp.<pid>.<n>".
constexpr char FILE_REPLACE_TEMP_INFIX[] = ".tmp.";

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

// The file a name stands for once symbolic links in its last part are followed: itself when it is no link
// (or does not exist), else where the chain of links ends, a relative link read from its link's folder. False
// with the errno (ELOOP after FILE_MAX_LINK_HOPS links) when a link cannot be read.
bool FileFollowLinks(const std::string& path, std::string& target, int& error);

// How FileReplaceWhole makes the new file.
struct FileReplaceOptions {
    // Permissions of the new file; 0: those of the file replaced, or 0666 less the umask for a new one.
    mode_t mode = 0;
    // When set, the new file stays open for reading and writing and its descriptor is handed out here.
    int* keep_open = nullptr;
};

// Makes count bytes the content of the file `path` names (links followed) as the head of this file says. 0 on
// success; else the errno of the step that failed, with `failure` (when given) saying which step and why, the
// old file unchanged and no temporary file left.
int FileReplaceWhole(const std::string& path, const void* bytes, std::size_t count, const FileReplaceOptions& options,
                     std::string* failure);
