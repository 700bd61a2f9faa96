#pragma once
// The program's end of the socket to the guardian. Each message ends with a NUL byte and the
// guardian keeps the last whole one, so a message not yet begun may give way to a newer one.
// A send never hangs the program and is never taken for the guardian's end unless the other
// end really has closed: a full socket, an interrupted call or memory short for a moment are
// waited out for a bounded time, and what is still unsent goes first the next time.

#include <chrono>
#include <string>

namespace Platform {
namespace Guardian {

enum class Delivery {
    Delivered, // all that was queued is in the socket
    Delayed,   // some still waits here; the socket stays open
    PeerGone,  // the other end has closed
};

class Channel
{
public:
    // Takes a connected stream socket over, and makes it non-blocking.
    explicit Channel(int socket);
    ~Channel();
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    // Queues message (without NUL bytes) behind the rest of a message already begun, in place
    // of any that has not begun.
    void queue(const std::string &message);

    // Sends what is queued, waiting at most patience for the socket to take it.
    Delivery flush(std::chrono::milliseconds patience);

    int socket() const { return m_socket; }

private:
    int m_socket;
    std::string m_unsent;
    bool m_begun = false; // the first message in m_unsent has been sent in part
};

} // namespace Guardian
} // namespace Platform
