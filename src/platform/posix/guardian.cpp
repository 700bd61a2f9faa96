#include "guardian.h"

#include "guardianchannel.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace Platform {
namespace Guardian {
namespace {

std::unique_ptr<Channel> channel; // the program's end of the socket
pid_t guardian = -1;

// How long a report may hold the program up when the guardian does not read, and how long the
// program waits for the guardian to end once everything has been given back.
constexpr std::chrono::milliseconds reportPatience{500};
constexpr std::chrono::milliseconds endPatience{1000};

void closeOtherDescriptors(int keep)
{
#ifdef __GLIBC__
#if __GLIBC_PREREQ(2, 34)
    // Two system calls in place of one for each descriptor there could be; the loop below is
    // for kernels without them.
    const unsigned kept = unsigned(keep);
    if ((keep <= 3 || close_range(3, kept - 1, 0) == 0)
        && close_range(std::max(3u, kept + 1), ~0U, 0) == 0)
        return;
#endif
#endif
    const int limit = int(sysconf(_SC_OPEN_MAX) > 0 ? sysconf(_SC_OPEN_MAX) : 1024);
    for (int fd = 3; fd < limit && fd < 65536; ++fd) {
        if (fd != keep)
            close(fd);
    }
}

[[noreturn]] void runGuardian(int socket, RestoreFunction restoreAbandoned)
{
    // Off the terminal: a Ctrl+C or a hang-up meant for the program must not end the guardian
    // first, and the guardian must not keep the terminal, the program's input or a pipe that
    // reads its output open.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    closeOtherDescriptors(socket);
    if (chdir("/") != 0) {
        // stays where it was; it only holds a directory
    }
#ifdef __linux__
    // A name of its own, which `pkill qirnwosk` and `killall qirnwosk` do not match: the
    // SIGKILL that usually follows them must leave the guardian to give the workstation back.
    prctl(PR_SET_NAME, "qirn-wosk-guard", 0, 0, 0);
#endif
    // What is meant to end the program must not end the guardian first: it ends by itself once
    // the program has gone, and SIGKILL still ends it.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, SIG_IGN);

    std::string journal;
    std::string incoming;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(socket, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == ENOMEM || errno == ENOBUFS)) {
            const timespec moment = {0, 10 * 1000000L};
            nanosleep(&moment, nullptr);
            continue;
        }
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[i] == '\0') {
                journal.swap(incoming);
                incoming.clear();
            } else {
                incoming += buffer[i];
            }
        }
    }
    if (!journal.empty())
        restoreAbandoned(journal);
    _exit(0); // never the program's exit handlers: this is a copy of the program
}

// Waits until the guardian has ended, at most until deadline; then it is left to end by itself
// (it holds nothing to restore by then) and forgotten.
void reap(std::chrono::steady_clock::time_point deadline)
{
    if (guardian <= 0)
        return;
    for (;;) {
        const pid_t done = waitpid(guardian, nullptr, WNOHANG);
        if (done == guardian || (done < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        const timespec moment = {0, 5 * 1000000L};
        nanosleep(&moment, nullptr);
    }
    guardian = -1;
}

// Keeps a descriptor of ours off 0, 1 and 2 when the program was started with those closed, so
// that nothing written to standard output can land in the socket.
int aboveStandardStreams(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

} // namespace

void start(RestoreFunction restoreAbandoned)
{
    if (guardian > 0 || !restoreAbandoned)
        return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    ends[0] = aboveStandardStreams(ends[0]);
    ends[1] = aboveStandardStreams(ends[1]);
    if (ends[0] < 0 || ends[1] < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (child == 0) {
        close(ends[0]);
        runGuardian(ends[1], restoreAbandoned);
    }
    close(ends[1]);
    channel = std::make_unique<Channel>(ends[0]);
    guardian = child;
}

void report(const std::string &journal)
{
    if (!channel)
        return;
    // A guardian slow to read gets what is left of this journal with the next.
    channel->queue(journal);
    if (channel->flush(reportPatience) == Delivery::PeerGone) {
        // The guardian has gone: nothing guards from here on.
        channel.reset();
        reap(std::chrono::steady_clock::now() + endPatience);
    }
}

void release()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + endPatience;
    if (channel) {
        channel->queue(std::string());
        bool ending = channel->flush(endPatience) == Delivery::PeerGone;
        if (!ending) {
            shutdown(channel->socket(), SHUT_WR);
            // The guardian ends as soon as it reads the end, and its side closes as it exits.
            pollfd end = {channel->socket(), POLLIN, 0};
            for (;;) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
                const int ready = left.count() > 0 ? poll(&end, 1, int(left.count())) : 0;
                if (ready >= 0 || errno != EINTR) {
                    ending = ready > 0;
                    break;
                }
            }
        }
        channel.reset();
        // Closed its side: the guardian is exiting, however busy the machine keeps it.
        if (ending)
            deadline = Clock::now() + endPatience;
    }
    reap(deadline);
}

} // namespace Guardian
} // namespace Platform
