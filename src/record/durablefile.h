#pragma once
// A journal file on the disk: created once, never over another file, readable by its owner
// only, and only ever appended to. Each append is handed to the operating system before it
// returns, so a crash of the program loses nothing appended; the sync to the disk runs on a
// thread of the file's own, so the caller never waits for the disk, and a power loss loses at
// most what was appended in the last moments. The file is reached through its folder as it
// was opened, never by the folder's path again: a folder renamed under the program keeps its
// journal, and another folder made under the old name gets nothing. Plain C++ and the
// system's calls, paths in UTF-8.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class DurableFile
{
public:
    struct Error
    {
        bool exists = false; // the name was taken: another name may do
        std::string message; // the system's reason
    };

    // Who may read a file made: its owner only, or also those the folder lets read it (the
    // folder's group on POSIX, the folder's inherited permissions on Windows), for what is
    // sealed and tells nothing.
    enum class Access { OwnerOnly, AsFolder };

    // Creates folder/name exclusively; nullptr and the reason if it cannot.
    static std::unique_ptr<DurableFile> create(const std::string &folder, const std::string &name, Error *error,
                                               Access access = Access::OwnerOnly);
    // Creates name exclusively in this file's folder, as it was opened, readable as this file is.
    std::unique_ptr<DurableFile> createBeside(const std::string &name, Error *error) const;
    // Opens the existing folder/name to append to it, if it is a plain file of this account's;
    // endsInLineFeed tells whether its last byte is a line feed (true for an empty file).
    // nullptr and the reason if it cannot.
    static std::unique_ptr<DurableFile> openToAppend(const std::string &folder, const std::string &name,
                                                     bool *endsInLineFeed, Error *error,
                                                     Access access = Access::OwnerOnly);

    // Syncs what was appended, then closes.
    ~DurableFile();

    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;

    // Writes data at the end of the file; the bytes the system took, all of them unless it
    // refused the rest (the reason then in error): what was not taken is the caller's to append
    // again, so that the file stays what was appended, byte for byte.
    std::size_t append(const char *data, std::size_t size, std::string *error);

    // Blocks until everything appended so far is synced; false and the reason if a sync failed
    // (the system may then have dropped data it had accepted).
    bool waitUntilSynced(std::string *error);

    // Whether the file is still in its folder under its name, and the folder still in place: a
    // folder removed or a file deleted or replaced under the program leaves the appends going
    // nowhere anyone can read.
    bool stillInPlace() const;

    // Removes the file, if it is still this one; for a file that holds nothing of use.
    void discard();

    // Called on the sync thread each time the file is synced, with the bytes synced by then.
    // For measuring; set before the first append.
    void setSyncObserver(std::function<void(std::uint64_t bytes)> observer) { m_observer = std::move(observer); }

    struct Handles; // the system's file (and folder) handles

private:
    explicit DurableFile(std::unique_ptr<Handles> handles, std::string folder, std::string name,
                         Access access = Access::OwnerOnly);
    void syncLoop();
    void syncNow(); // the system's sync of the file (and, the first time, of its folder)
    void appended(std::size_t size); // hands size more bytes to the sync thread
    void stopSyncing(); // syncs what is left and ends the sync thread

    std::unique_ptr<Handles> m_handles;
    const std::string m_folder;
    const std::string m_name;
    const Access m_access;
    std::function<void(std::uint64_t)> m_observer;

    std::mutex m_mutex;
    std::condition_variable m_wake; // something to sync, or the end
    std::condition_variable m_synced;
    std::uint64_t m_appended = 0; // bytes handed to the system
    std::uint64_t m_syncedBytes = 0;
    std::string m_syncError;
    bool m_stopping = false;
    std::thread m_syncer;
};

// Writes data whole as folder/name through a temporary file beside it, readable by its owner
// only, that is synced and then renamed over name, so that readers see the old file or the new
// one, never a mix. False and the reason if it cannot; the old file then stays.
bool replaceFileDurably(const std::string &folder, const std::string &name, const char *data, std::size_t size,
                        std::string *error);
