// SIGINT, SIGTERM and SIGHUP end the program the way closing its window does. A signal handler
// may do almost nothing, so it only writes the signal into a pipe; the event loop reads it
// there and runs the program's handler, which may then touch windows and the X server.

#include "workstation.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {
namespace {

int signalPipe[2] = {-1, -1};

extern "C" void forwardSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void onTerminationRequest(std::function<void()> onSignal)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || !onSignal)
        return;

    static std::function<void()> handler;
    handler = std::move(onSignal);
    if (signalPipe[0] >= 0)
        return; // already listening; only the handler changes

    if (pipe(signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    for (const int end : signalPipe) {
        fcntl(end, F_SETFD, FD_CLOEXEC);
        fcntl(end, F_SETFL, O_NONBLOCK); // a full pipe must not block the handler
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [] {
        unsigned char drained[64];
        while (read(signalPipe[0], drained, sizeof drained) > 0) {
        }
        if (handler)
            handler();
    });
    // The handler may name windows that are gone once the loop has ended.
    QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                     [] { handler = nullptr; });

    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored from the start stays ignored (nohup, a background job's SIGINT).
        struct sigaction previous = {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

} // namespace Platform
