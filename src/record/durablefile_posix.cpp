/*
 * Does the file work of DurableFile with POSIX calls that start from an open folder descriptor.
 * The factories open or create the file, gather its descriptors in Handles and pass them to the
 * constructor, which starts the sync thread. From then on append() writes on the caller's thread
 * and reports the bytes taken, and the shared loop calls syncNow() on the other thread; the two
 * meet only in the counters and the error kept under the mutex. replaceFileDurably() stands apart:
 * it needs no thread and syncs before it returns.
 */
#include "durablefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Both descriptors are closed by the destructor of DurableFile, not by this struct. Once the
// thread runs, only syncNow() touches folderSynced, so it needs no lock.
struct DurableFile::Handles
{
    int file = -1;
    int folder = -1; // the folder as opened, for the life of the file
    bool folderSynced = false; // the folder's entry for the file is on the disk
};

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

// The bytes written, all of them unless the system refused the rest.
std::size_t writeSome(int fd, const char *data, std::size_t size, std::string *error)
{
    // A write may take only part of the data, so the loop goes on from there. If 60 of 100 bytes
    // fit before the disk is full, the result is 60 and the reason is set.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk; going round again
        // could loop forever.
        if (written <= 0) {
            if (error)
                *error = reason(written < 0 ? errno : ENOSPC);
            break;
        }
        done += std::size_t(written);
    }
    return done;
}

bool writeWhole(int fd, const char *data, std::size_t size, std::string *error)
{
    return writeSome(fd, data, size, error) == size;
}

// Creates name in the open folder, exclusively; O_NOFOLLOW: a link planted under the name must
// not send the journal elsewhere.
int createIn(int folder, const std::string &name, DurableFile::Access access)
{
    // The umask can still take bits away from this mode, including the group's right to read.
    return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    access == DurableFile::Access::OwnerOnly ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP);
}

int openFolder(const std::string &folder, std::string *error)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && error)
        *error = reason(errno);
    return fd;
}

} // namespace

// The thread starts while the members are being initialised. m_syncer is declared last in the
// class, so the mutex, conditions and counters it uses already exist.
DurableFile::DurableFile(std::unique_ptr<Handles> handles, std::string folder, std::string name, Access access)
    : m_handles(std::move(handles)), m_folder(std::move(folder)), m_name(std::move(name)), m_access(access),
      m_syncer([this] { syncLoop(); })
{
}

namespace {

// Takes over the folder descriptor: on success it belongs to the handles, on failure it is closed
// here. errno is saved first because close() may change it.
std::unique_ptr<DurableFile::Handles> createWith(int folder, const std::string &name, DurableFile::Error *error,
                                                 DurableFile::Access access)
{
    const int file = folder < 0 ? -1 : createIn(folder, name, access);
    if (file < 0) {
        const int saved = errno;
        if (folder >= 0)
            ::close(folder);
        if (error) {
            error->exists = saved == EEXIST;
            error->message = reason(saved);
        }
        return nullptr;
    }
    auto handles = std::make_unique<DurableFile::Handles>();
    handles->folder = folder;
    handles->file = file;
    return handles;
}

} // namespace

std::unique_ptr<DurableFile> DurableFile::create(const std::string &folder, const std::string &name, Error *error,
                                                 Access access)
{
    auto handles = createWith(openFolder(folder, error ? &error->message : nullptr), name, error, access);
    return handles ? std::unique_ptr<DurableFile>(new DurableFile(std::move(handles), folder, name, access)) : nullptr;
}

std::unique_ptr<DurableFile> DurableFile::openToAppend(const std::string &folder, const std::string &name,
                                                       bool *endsInLineFeed, Error *error, Access access)
{
    auto handles = std::make_unique<Handles>();
    handles->folder = openFolder(folder, error ? &error->message : nullptr);
    if (handles->folder < 0)
        return nullptr;
    // Set before the constructor starts the thread that reads it.
    handles->folderSynced = true; // the file's entry was synced when it was made
    // O_NOFOLLOW: a link planted under the name must not send the appends elsewhere.
    handles->file = ::openat(handles->folder, name.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    // The checks are made on the open descriptor, not on the name, so they hold for the very file
    // that will be appended to.
    struct stat info = {};
    const char *refused = nullptr;
    if (handles->file < 0)
        refused = std::strerror(errno);
    else if (::fstat(handles->file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        refused = "not a plain file of this account's";
    if (refused) {
        if (handles->file >= 0)
            ::close(handles->file);
        ::close(handles->folder);
        if (error)
            error->message = refused;
        return nullptr;
    }
    // An empty file keeps the line feed set here and so counts as ended; a last byte that cannot
    // be read counts as not ended. endsInLineFeed must not be null.
    char last = '\n';
    if (info.st_size > 0 && ::pread(handles->file, &last, 1, info.st_size - 1) != 1)
        last = 0;
    *endsInLineFeed = last == '\n';
    return std::unique_ptr<DurableFile>(new DurableFile(std::move(handles), folder, name, access));
}

std::unique_ptr<DurableFile> DurableFile::createBeside(const std::string &name, Error *error) const
{
    // The new file gets a duplicate of the folder descriptor, so each file closes its own and
    // either may be destroyed first.
    const int folder = ::fcntl(m_handles->folder, F_DUPFD_CLOEXEC, 0);
    if (folder < 0 && error)
        error->message = reason(errno);
    auto handles = createWith(folder, name, error, m_access);
    return handles ? std::unique_ptr<DurableFile>(new DurableFile(std::move(handles), m_folder, name, m_access))
                   : nullptr;
}

DurableFile::~DurableFile()
{
    // Must come first: it joins the thread after a last sync, and that sync still needs both
    // descriptors open.
    stopSyncing();
    ::close(m_handles->folder);
    ::close(m_handles->file);
}

std::size_t DurableFile::append(const char *data, std::size_t size, std::string *error)
{
    // The bytes are counted only after the write, so the sync thread never reports bytes the
    // system has not yet taken.
    const std::size_t written = writeSome(m_handles->file, data, size, error);
    appended(written);
    return written;
}

// Called by syncLoop() with the mutex released, so appends go on during a slow sync. An error is
// stored before the loop raises m_syncedBytes, so a caller woken in waitUntilSynced() sees it.
void DurableFile::syncNow()
{
    bool ok = true;
    // A new file's name is an entry in its folder, which needs a sync of its own. After a failure
    // the flag stays false and the next round tries again.
    if (!m_handles->folderSynced) {
        ok = ::fsync(m_handles->folder) == 0;
        m_handles->folderSynced = ok;
    }
    int result;
    do {
        result = ::fdatasync(m_handles->file);
    } while (result != 0 && errno == EINTR);
    if (result != 0 || !ok) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The first error is kept, and later successes do not clear it. A failure of the folder
        // alone is given as EIO, since errno may have changed since.
        if (m_syncError.empty())
            m_syncError = reason(result != 0 ? errno : EIO);
    }
}

bool DurableFile::stillInPlace() const
{
    // Device and inode together identify a file, so another file under the same name does not
    // match. A link there is examined itself, not followed.
    struct stat open = {}, named = {}, folder = {};
    if (::fstat(m_handles->file, &open) != 0 || ::fstat(m_handles->folder, &folder) != 0
        || ::fstatat(m_handles->folder, m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // A removed folder keeps its entries for whoever has it open, but has no links left.
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino && open.st_nlink > 0 && folder.st_nlink > 0;
}

void DurableFile::discard()
{
    if (stillInPlace())
        ::unlinkat(m_handles->folder, m_name.c_str(), 0);
}

bool replaceFileDurably(const std::string &folder, const std::string &name, const char *data, std::size_t size,
                        std::string *error)
{
    const int dir = openFolder(folder, error);
    if (dir < 0)
        return false;
    std::string temporary;
    int fd = -1;
    // For a file a.csv and process 4321 the first name tried is .a.csv.4321-0.tmp. Only a name
    // already taken leads to another attempt. The temporary shares the target's folder, so the
    // rename stays within one directory.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = '.' + name + '.' + std::to_string(::getpid()) + '-' + std::to_string(attempt) + ".tmp";
        fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    bool ok = fd >= 0;
    if (!ok && error)
        *error = reason(errno);
    // The mode asked of open() is narrowed by the umask, never widened: set it whole.
    if (ok && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ok = false;
        if (error)
            *error = reason(errno);
    }
    if (ok)
        ok = writeWhole(fd, data, size, error);
    // The data must reach the disk before the rename; otherwise a power loss could leave the new
    // name on incomplete contents.
    if (ok && ::fdatasync(fd) != 0) {
        ok = false;
        if (error)
            *error = reason(errno);
    }
    // close() runs whatever happened before; its failure is reported only if nothing failed
    // earlier, so the first reason stands.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        if (error)
            *error = reason(errno);
    }
    if (ok && ::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
        ok = false;
        if (error)
            *error = reason(errno);
    }
    // fd is closed by now, but its value still tells that the temporary was made and has to be
    // removed.
    if (fd >= 0 && !ok)
        ::unlinkat(dir, temporary.c_str(), 0);
    // Syncing the folder puts the rename itself on the disk.
    if (ok)
        ::fsync(dir);
    ::close(dir);
    return ok;
}
