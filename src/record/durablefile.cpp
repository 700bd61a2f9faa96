// What every system shares: the sync thread and waiting for it. The system's own calls are in
// durablefile_posix.cpp and durablefile_win32.cpp.

#include "durablefile.h"

void DurableFile::syncLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_appended > m_syncedBytes; });
        if (m_appended > m_syncedBytes) {
            const std::uint64_t target = m_appended;
            lock.unlock();
            syncNow();
            lock.lock();
            m_syncedBytes = target;
            if (m_observer)
                m_observer(target);
            m_synced.notify_all();
            continue;
        }
        if (m_stopping)
            return;
    }
}

bool DurableFile::waitUntilSynced(std::string *error)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_synced.wait(lock, [this] { return m_syncedBytes >= m_appended; });
    if (!m_syncError.empty() && error)
        *error = m_syncError;
    return m_syncError.empty();
}

void DurableFile::appended(std::size_t size)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_appended += size; // a part may have gone through: it is synced all the same
    }
    m_wake.notify_one();
}

void DurableFile::stopSyncing()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_syncer.join();
}
