#pragma once
// An X server of a test's own: Xvfb on a display it chooses itself, for the
// tests whose outcome hangs on which window has the keyboard. CTest runs test
// programs side by side under one Xvfb (scripts/test), and on a shared server
// another process's window takes the keyboard between a test's step and its
// check. The server ends with the process that started it, however that
// ends, or when it is stopped.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kestrova_test {

// How long a test waits for what it expects of an X server (a window shown, the keyboard handed over, a
// program's answer) before it gives up: a guard against a hang only, far past what two busy cores take.
constexpr int kXWaitCeilingSeconds = 90;

class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer() { Stop(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts the server with one screen of `screen` ("1280x1024x24"); false when it did not start. It never
    // resets: by default a server starts afresh whenever its last client leaves, and refuses the connections that
    // come meanwhile, so that a look at the screen ending just as another client connects would leave that client
    // without a display.
    bool Start(const std::string& screen)
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        // All the child needs is made before the fork: the child of a process with threads may only make calls
        // that take no lock (nothing that allocates), or it can hang for good on a lock another thread held.
        const std::string fd = std::to_string(fds[1]);
        const pid_t parent = getpid();
        m_process = fork();
        if (m_process == 0) {
            close(fds[0]);
            // Ended with the thread that started it: a test process that dies leaves no server behind.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display's number to the pipe once it listens.
        std::string number;
        char c = 0;
        while (m_process > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (m_process <= 0 || number.empty()) {
            Stop();
            return false;
        }
        m_name = ":" + number;
        return true;
    }

    // The display's name (":N"); empty before Start.
    const std::string& Name() const { return m_name; }

    // Ends the server and waits for it.
    void Stop() { End(SIGTERM); }
    // Ends the server at once, as a display whose connection is lost.
    void Kill() { End(SIGKILL); }
    // Leaves the server running until this process ends, which ends it: for the server of a connection that stays
    // open until the process exits (ended before, it would take the process with it).
    void EndWithProcess() { m_process = 0; }

private:
    void End(int signal)
    {
        if (m_process > 0) {
            kill(m_process, signal);
            waitpid(m_process, nullptr, 0);
        }
        m_process = 0;
    }

    pid_t m_process = 0;
    std::string m_name;
};

} // namespace kestrova_test
