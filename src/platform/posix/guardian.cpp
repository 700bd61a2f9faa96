#include "guardian.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {
namespace Guardian {
namespace {

int channel = -1;  // the program's end of the socket
pid_t guardian = -1;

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

    std::string journal;
    std::string incoming;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(socket, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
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

bool sendAll(const std::string &message)
{
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t count =
            send(channel, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += std::size_t(count);
    }
    return true;
}

void reap()
{
    if (guardian <= 0)
        return;
    while (waitpid(guardian, nullptr, 0) < 0 && errno == EINTR) {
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
    channel = ends[0];
    guardian = child;
}

void report(const std::string &journal)
{
    if (channel < 0)
        return;
    if (!sendAll(journal + '\0')) {
        // The guardian has gone: nothing guards from here on.
        close(channel);
        channel = -1;
    }
}

void release()
{
    if (channel >= 0) {
        report(std::string());
    }
    if (channel >= 0) {
        shutdown(channel, SHUT_WR);
        // The guardian ends as soon as it reads the end; its side closes when it exits. Should
        // it not answer, the program does not wait for it.
        pollfd end = {channel, POLLIN, 0};
        int ready = 0;
        while ((ready = poll(&end, 1, 1000)) < 0 && errno == EINTR) {
        }
        close(channel);
        channel = -1;
        if (ready <= 0) {
            if (guardian > 0 && waitpid(guardian, nullptr, WNOHANG) == guardian)
                guardian = -1;
            return;
        }
    }
    reap();
}

} // namespace Guardian
} // namespace Platform
