#pragma once
// Names that stand for no regular file, for tests of what writers do with
// them: a FIFO with a reader at its other end, a socket, a character device.
//
// FifoReader opens the reading end at once, without waiting for a writer, so
// that a writer's open finds a reader from then on, and reads on a thread of
// its own until the writer closes its end. Until a writer has come, poll
// reports nothing on that end (no hang-up), so the thread waits for one
// rather than taking the empty FIFO for a finished one.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace kestrova_test {

class FifoReader {
public:
    // Makes the FIFO when `make` is set (else it must be there) and opens its reading end.
    explicit FifoReader(const std::string& path, bool make = true)
    {
        if (make && mkfifo(path.c_str(), 0600) != 0) return;
        m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0) m_thread = std::thread([this] { Read(); });
    }
    ~FifoReader()
    {
        Stop();
        if (m_fd >= 0) close(m_fd);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // What came through the FIFO: all a writer wrote once it has closed its end, or what came before it was
    // stopped when no writer ever came or one still holds it open. Call once the writers are done.
    std::string Bytes()
    {
        Stop();
        return m_bytes;
    }
    // Whether a writer came and closed its end.
    bool WriterClosed()
    {
        Stop();
        return m_closed;
    }

private:
    void Read()
    {
        char buffer[65536];
        for (;;) {
            pollfd ready{m_fd, POLLIN, 0};
            if (poll(&ready, 1, 20) > 0) {
                const ssize_t n = read(m_fd, buffer, sizeof buffer);
                if (n > 0) {
                    m_bytes.append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                // Nothing left to read after a hang-up: the writer closed.
                if (n == 0) {
                    m_closed = true;
                    return;
                }
                if (errno == EINTR || errno == EAGAIN) continue;
                return;
            }
            if (m_stop) return;
        }
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

    int m_fd = -1;
    std::string m_bytes;
    bool m_closed = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A listening Unix socket bound at `path`, closed (its name left) when the object goes.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path)
    {
        sockaddr_un address{};
        if (path.size() >= sizeof address.sun_path) return;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 &&
            (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(m_fd, 1) != 0)) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~BoundSocket()
    {
        if (m_fd >= 0) close(m_fd);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Makes a character device node of the null device (1, 3) at `path`: only a super-user may. Never touches the
// machine's own /dev.
inline bool MakeNullDevice(const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

// What `path` is without following a link: 'f' a file, 'p' a FIFO, 'c' a character device, 's' a socket, 'd' a
// folder, 'l' a link, '-' nothing, '?' anything else.
inline char NodeKind(const std::string& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return '-';
    if (S_ISREG(status.st_mode)) return 'f';
    if (S_ISFIFO(status.st_mode)) return 'p';
    if (S_ISCHR(status.st_mode)) return 'c';
    if (S_ISSOCK(status.st_mode)) return 's';
    if (S_ISDIR(status.st_mode)) return 'd';
    if (S_ISLNK(status.st_mode)) return 'l';
    return '?';
}

} // namespace kestrova_test
