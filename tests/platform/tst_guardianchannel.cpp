// The program's end of the socket to the guardian, against the errors a send can meet: those
// that pass must leave the socket open and the journal on its way; only the peer gone ends it.
// Errors are injected below the channel by wrapping send() (the test links with
// -Wl,--wrap=send); a full socket and interrupting signals are real.

#include "posix/guardianchannel.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using Platform::Guardian::Channel;
using Platform::Guardian::Delivery;
using namespace std::chrono_literals;

namespace {

std::deque<int> injectedErrors; // what the next sends fail with, in turn

} // namespace

extern "C" ssize_t __real_send(int fd, const void *data, size_t size, int flags);
extern "C" ssize_t __wrap_send(int fd, const void *data, size_t size, int flags)
{
    if (!injectedErrors.empty()) {
        errno = injectedErrors.front();
        injectedErrors.pop_front();
        return -1;
    }
    return __real_send(fd, data, size, flags);
}

Q_DECLARE_METATYPE(std::deque<int>)

namespace {

// The guardian's end: reads whole messages as the guardian does.
struct Reader
{
    explicit Reader(int socket) : fd(socket) {}
    int fd;
    std::string incoming;
    std::vector<std::string> messages;

    // Reads until the message `last` has come, or for at most 10 s.
    void readUntil(const std::string &last)
    {
        char buffer[65536];
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline
               && (messages.empty() || messages.back() != last)) {
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0)
                return;
            for (ssize_t i = 0; i < count; ++i) {
                if (buffer[i] == '\0') {
                    messages.push_back(incoming);
                    incoming.clear();
                } else {
                    incoming += buffer[i];
                }
            }
        }
    }
};

// The channel's socket filled until it takes no more, with messages of `x` the reader skips.
void fill(int fd)
{
    const int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    const std::string filler = std::string(1000, 'x') + '\0';
    while (send(fd, filler.data(), filler.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
}

std::vector<std::string> withoutFiller(std::vector<std::string> messages)
{
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [](const std::string &m) { return !m.empty() && m[0] == 'x'; }),
                   messages.end());
    return messages;
}

extern "C" void interrupted(int) {}

} // namespace

class GuardianChannel : public QObject
{
    Q_OBJECT
    int m_ends[2] = {-1, -1};
    Channel *m_channel = nullptr;

private slots:
    void init()
    {
        injectedErrors.clear();
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, m_ends), 0);
        m_channel = new Channel(m_ends[0]);
    }
    void cleanup()
    {
        delete m_channel;
        if (m_ends[1] >= 0)
            close(m_ends[1]);
        m_ends[1] = -1;
    }

    void passingErrorsAreRetried_data()
    {
        QTest::addColumn<std::deque<int>>("errors");
        QTest::newRow("interrupted") << std::deque<int>{EINTR};
        QTest::newRow("would block") << std::deque<int>{EAGAIN};
        QTest::newRow("no buffer space") << std::deque<int>{ENOBUFS};
        QTest::newRow("no memory") << std::deque<int>{ENOMEM};
        QTest::newRow("one after another")
            << std::deque<int>{EINTR, ENOBUFS, ENOMEM, EAGAIN, EINTR, ENOBUFS};
    }
    void passingErrorsAreRetried()
    {
        QFETCH(std::deque<int>, errors);
        injectedErrors = errors;
        m_channel->queue("docks 1");
        QCOMPARE(m_channel->flush(5s), Delivery::Delivered);
        QVERIFY(injectedErrors.empty());
        // Still open, and still the same stream: the next journal follows the first.
        QVERIFY(fcntl(m_channel->socket(), F_GETFD) != -1);
        m_channel->queue("docks 2");
        QCOMPARE(m_channel->flush(5s), Delivery::Delivered);
        Reader reader(m_ends[1]);
        reader.readUntil("docks 2");
        QCOMPARE(reader.messages, (std::vector<std::string>{"docks 1", "docks 2"}));
    }

    void onlyThePeerGoneEndsIt_data()
    {
        QTest::addColumn<int>("error"); // 0: the other end really closed
        QTest::newRow("closed") << 0;
        QTest::newRow("broken pipe") << EPIPE;
        QTest::newRow("reset") << ECONNRESET;
    }
    void onlyThePeerGoneEndsIt()
    {
        QFETCH(int, error);
        if (error)
            injectedErrors = {error};
        else {
            close(m_ends[1]);
            m_ends[1] = -1;
        }
        m_channel->queue("docks");
        QCOMPARE(m_channel->flush(5s), Delivery::PeerGone);
    }

    // The guardian slow to read: the send waits for it, through signals that cut the wait.
    void fullSocketWaitsForTheReader()
    {
        fill(m_channel->socket());
        struct sigaction action = {};
        action.sa_handler = interrupted; // no SA_RESTART
        struct sigaction previous = {};
        sigaction(SIGUSR1, &action, &previous);
        const pthread_t sender = pthread_self();
        std::atomic<bool> sending{true};
        std::thread interrupter([&] {
            while (sending) {
                pthread_kill(sender, SIGUSR1);
                std::this_thread::sleep_for(1ms);
            }
        });
        Reader reader(m_ends[1]);
        const std::string journal(300000, 'j');
        std::thread guardian([&] {
            std::this_thread::sleep_for(200ms);
            reader.readUntil(journal);
        });
        m_channel->queue(journal);
        const Delivery delivery = m_channel->flush(10s);
        sending = false;
        interrupter.join();
        guardian.join();
        sigaction(SIGUSR1, &previous, nullptr);
        QCOMPARE(delivery, Delivery::Delivered);
        QCOMPARE(withoutFiller(reader.messages), std::vector<std::string>{journal});
    }

    // A guardian that does not read holds the program up for a bounded time only; what it has
    // begun to get is finished, and of the rest it gets the latest journal alone.
    void stalledReaderGetsTheLatestJournal()
    {
        fill(m_channel->socket());
        // Room for the start of the next journal, not for all of it.
        char some[2000];
        QVERIFY(read(m_ends[1], some, sizeof some) > 0);
        // Should the send block for good, the reader closing gives the test an end.
        std::atomic<bool> returned{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 500 && !returned; ++i)
                std::this_thread::sleep_for(10ms);
            if (!returned)
                shutdown(m_ends[1], SHUT_RDWR);
        });
        const std::string begun(100000, 'a');
        m_channel->queue(begun);
        const Delivery first = m_channel->flush(50ms);
        returned = true;
        watchdog.join();
        QCOMPARE(first, Delivery::Delayed);
        QVERIFY(fcntl(m_channel->socket(), F_GETFD) != -1);
        m_channel->queue("superseded");
        QCOMPARE(m_channel->flush(0ms), Delivery::Delayed);
        m_channel->queue("latest");
        QCOMPARE(m_channel->flush(0ms), Delivery::Delayed);

        Reader reader(m_ends[1]);
        std::thread guardian([&] { reader.readUntil("latest"); });
        const Delivery last = m_channel->flush(10s);
        guardian.join();
        QCOMPARE(last, Delivery::Delivered);
        QCOMPARE(withoutFiller(reader.messages), (std::vector<std::string>{begun, "latest"}));
    }
};

QTEST_GUILESS_MAIN(GuardianChannel)
#include "tst_guardianchannel.moc"
