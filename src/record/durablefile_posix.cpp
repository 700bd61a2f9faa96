#include "durablefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct DurableFile::Handles
{
    int file = -1;
    int folder = -1; // open until the folder's entry for the file has been synced
};

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

bool writeWhole(int fd, const char *data, std::size_t size, std::string *error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (error)
                *error = reason(written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

int openFolder(const std::string &folder, std::string *error)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && error)
        *error = reason(errno);
    return fd;
}

} // namespace

DurableFile::DurableFile(std::unique_ptr<Handles> handles, std::string path)
    : m_handles(std::move(handles)), m_path(std::move(path)), m_syncer([this] { syncLoop(); })
{
}

std::unique_ptr<DurableFile> DurableFile::create(const std::string &folder, const std::string &name, Error *error)
{
    auto handles = std::make_unique<Handles>();
    handles->folder = openFolder(folder, error ? &error->message : nullptr);
    if (handles->folder < 0)
        return nullptr;
    // O_NOFOLLOW: a link planted under the name must not send the journal elsewhere.
    handles->file = ::openat(handles->folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                             S_IRUSR | S_IWUSR);
    if (handles->file < 0) {
        const int saved = errno;
        ::close(handles->folder);
        if (error) {
            error->exists = saved == EEXIST;
            error->message = reason(saved);
        }
        return nullptr;
    }
    return std::unique_ptr<DurableFile>(new DurableFile(std::move(handles), folder + '/' + name));
}

DurableFile::~DurableFile()
{
    stopSyncing();
    if (m_handles->folder >= 0)
        ::close(m_handles->folder);
    ::close(m_handles->file);
}

bool DurableFile::append(const char *data, std::size_t size, std::string *error)
{
    const bool ok = writeWhole(m_handles->file, data, size, error);
    appended(size);
    return ok;
}

void DurableFile::syncNow()
{
    bool ok = true;
    if (m_handles->folder >= 0) {
        ok = ::fsync(m_handles->folder) == 0;
        ::close(m_handles->folder);
        m_handles->folder = -1;
    }
    int result;
    do {
        result = ::fdatasync(m_handles->file);
    } while (result != 0 && errno == EINTR);
    if (result != 0 || !ok) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_syncError.empty())
            m_syncError = reason(result != 0 ? errno : EIO);
    }
}

bool DurableFile::stillInPlace() const
{
    struct stat open = {}, named = {};
    if (::fstat(m_handles->file, &open) != 0 || ::lstat(m_path.c_str(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino && open.st_nlink > 0;
}

bool replaceFileDurably(const std::string &folder, const std::string &name, const char *data, std::size_t size,
                        std::string *error)
{
    const int dir = openFolder(folder, error);
    if (dir < 0)
        return false;
    std::string temporary;
    int fd = -1;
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
    if (ok && ::fdatasync(fd) != 0) {
        ok = false;
        if (error)
            *error = reason(errno);
    }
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
    if (fd >= 0 && !ok)
        ::unlinkat(dir, temporary.c_str(), 0);
    if (ok)
        ::fsync(dir);
    ::close(dir);
    return ok;
}
