/*
 * Keeps unsent bytes in one string and pushes them into a non-blocking socket until it is empty,
 * the peer has closed or the time is up. queue and flush share a flag telling whether the string
 * starts in the middle of a message, because such a rest must go out before anything newer.
 */
#include "guardianchannel.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace Platform {
namespace Guardian {

Channel::Channel(int socket) : m_socket(socket)
{
    const int flags = fcntl(m_socket, F_GETFL);
    if (flags >= 0)
        fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
}

Channel::~Channel()
{
    if (m_socket >= 0)
        close(m_socket);
}

void Channel::queue(const std::string &message)
{
    // With "c" and its NUL left of a begun "abc", queueing "xy" keeps that rest and puts "xy"
    // behind it; dropping it would join "ab" and "xy" into one message.
    if (m_begun)
        m_unsent.erase(m_unsent.find('\0') + 1);
    else
        m_unsent.clear();
    m_unsent += message;
    m_unsent += '\0';
}

Delivery Channel::flush(std::chrono::milliseconds patience)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + patience;
    while (!m_unsent.empty()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE here instead of a SIGPIPE that could end the
        // program.
        const ssize_t count = send(m_socket, m_unsent.data(), m_unsent.size(), MSG_NOSIGNAL);
        if (count > 0) {
            m_begun = m_unsent[std::size_t(count) - 1] != '\0';
            m_unsent.erase(0, std::size_t(count));
            continue;
        }
        const int error = count < 0 ? errno : EAGAIN;
        if (error == EPIPE || error == ECONNRESET)
            return Delivery::PeerGone;
        // Rounded up, so 0.3 ms left still counts as 1. The check follows the send, so even zero
        // patience gets one try.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Delivery::Delayed;
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // Until the guardian reads; a signal cutting the wait short only means a new try.
            pollfd room = {m_socket, POLLOUT, 0};
            poll(&room, 1, int(std::min<long long>(left, 1000)));
        } else {
            // ENOBUFS, ENOMEM and the like: the kernel may have the memory a moment later.
            const timespec moment = {0, long(std::min<long long>(left, 10)) * 1000000L};
            nanosleep(&moment, nullptr);
        }
    }
    return Delivery::Delivered;
}

} // namespace Guardian
} // namespace Platform
