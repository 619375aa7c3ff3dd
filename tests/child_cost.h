#pragma once
// What a piece of work costs, measured in a child process of its own: the
// CPU time it took and how far it raised the child's peak resident memory
// (getrusage), with what it printed and what it answered. A child that does
// not finish within a wall-clock guard is killed and reported as hung.
//
// Bounds on CPU time hold on a busy machine where wall-clock bounds do not:
// a child that waits for its turn or for a disk spends no CPU meanwhile. A
// child that blocks (on a FIFO with no writer, say) spends none either,
// which is what the guard is for; it is generous, since only a hang passes it.
// Peak memory is measured as growth: a forked child starts with its
// parent's pages, and only what the work adds counts.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace kestrova_test {

struct ChildCost {
    bool finished = false; // the child ended within the guard
    bool exited = false;   // it ended by returning from the work, not by a crash
    std::string answer;    // what the work returned
    std::string printed;   // what the child wrote to standard output and error
    double cpuSeconds = 0; // user and system time of the child
    long peakGrowthKb = 0; // its peak resident memory at the end less that at the start
};

namespace child_cost_detail {

inline double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Reads what is there without waiting; false at the end of the pipe.
inline bool Drain(int fd, std::string& into)
{
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
    return n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
}

} // namespace child_cost_detail

// Runs work() in a forked child and measures it; the child ends with _exit, running no destructors or exit
// handlers of the parent's state.
inline ChildCost RunInChild(const std::function<std::string()>& work, double guardSeconds = 60)
{
    ChildCost cost;
    int answerPipe[2], outputPipe[2];
    if (pipe(answerPipe) != 0) return cost;
    if (pipe(outputPipe) != 0) {
        close(answerPipe[0]);
        close(answerPipe[1]);
        return cost;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(answerPipe[0]);
        close(outputPipe[0]);
        dup2(outputPipe[1], 1);
        dup2(outputPipe[1], 2);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const std::string answer = work();
        getrusage(RUSAGE_SELF, &after);
        std::fflush(stdout);
        std::fflush(stderr);
        // The measures, then the answer.
        std::ostringstream message;
        message << (after.ru_maxrss - before.ru_maxrss) << ' '
                << (child_cost_detail::Seconds(after.ru_utime) + child_cost_detail::Seconds(after.ru_stime) -
                    child_cost_detail::Seconds(before.ru_utime) - child_cost_detail::Seconds(before.ru_stime))
                << '\n'
                << answer;
        const std::string text = message.str();
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(answerPipe[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(answerPipe[1]);
    close(outputPipe[1]);
    if (pid < 0) {
        close(answerPipe[0]);
        close(outputPipe[0]);
        return cost;
    }
    std::string message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
    bool answerOpen = true, outputOpen = true;
    while (answerOpen || outputOpen) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fds[2] = {{answerPipe[0], POLLIN, 0}, {outputPipe[0], POLLIN, 0}};
        if (!answerOpen) fds[0].fd = -1;
        if (!outputOpen) fds[1].fd = -1;
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        if (answerOpen && fds[0].revents) answerOpen = child_cost_detail::Drain(answerPipe[0], message);
        if (outputOpen && fds[1].revents) outputOpen = child_cost_detail::Drain(outputPipe[0], cost.printed);
    }
    cost.finished = !answerOpen && !outputOpen;
    if (!cost.finished) kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    close(answerPipe[0]);
    close(outputPipe[0]);
    const std::size_t line = message.find('\n');
    cost.exited = cost.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0 && line != std::string::npos;
    if (cost.exited) {
        std::istringstream measures(message.substr(0, line));
        measures >> cost.peakGrowthKb >> cost.cpuSeconds;
        cost.answer = message.substr(line + 1);
    }
    return cost;
}

// What a folder holds: each entry's name with its kind, size and modification time, so that a comparison of two
// snapshots shows whether anything was written, made or removed there.
inline std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        struct stat status;
        if (lstat(entry.path().c_str(), &status) != 0) continue;
        std::ostringstream describe;
        describe << std::oct << (status.st_mode & S_IFMT) << std::dec << ' ' << status.st_size << ' '
                 << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec;
        entries[entry.path().filename().string()] = describe.str();
    }
    return entries;
}

} // namespace kestrova_test
