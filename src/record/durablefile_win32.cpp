#include "durablefile.h"

#include <windows.h>
#include <sddl.h>

#include <cstdint>
#include <vector>

struct DurableFile::Handles
{
    HANDLE file = INVALID_HANDLE_VALUE;
    // The sync thread's own handle: I/O on one handle is serialised, and a write must never
    // wait behind a flush.
    HANDLE flush = INVALID_HANDLE_VALUE;
};

namespace {

std::wstring wide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

std::string reason(DWORD error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), nullptr, 0, nullptr, nullptr);
        text.resize(std::size_t(size));
        WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), text.data(), size, nullptr, nullptr);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
    }
    LocalFree(buffer);
    return text.empty() ? "error " + std::to_string(error) : text;
}

// Full access for the user who runs the program and nobody else: a protected DACL, so that
// nothing of the folder's ACL is inherited. The user is named by SID, also as the owner, not
// through OWNER RIGHTS: an elevated administrator's files are otherwise owned by the
// Administrators group, and wine maps only an ACE for the owner's own SID to the Unix mode.
struct OwnerOnly
{
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    OwnerOnly()
    {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<std::uint64_t> buffer((size + 7) / 8); // aligned for the TOKEN_USER it holds
        wchar_t *user = nullptr;
        if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)
            && ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &user)) {
            const std::wstring descriptor = L"O:" + std::wstring(user) + L"D:P(A;;FA;;;" + user + L")";
            ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                                 &attributes.lpSecurityDescriptor, nullptr);
        }
        LocalFree(user);
        CloseHandle(token);
    }
    ~OwnerOnly() { LocalFree(attributes.lpSecurityDescriptor); }
    SECURITY_ATTRIBUTES *get() { return attributes.lpSecurityDescriptor ? &attributes : nullptr; }
};

HANDLE createNew(const std::wstring &path, bool ownerOnly = true)
{
    OwnerOnly security;
    // Without its descriptor the file would take the folder's ACL, which may let anyone read it.
    if (!security.get()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // No sharing for deletion: the file and its folder stay in place while the journal is open,
    // which is how a journal is written through its folder as opened here. DELETE is this
    // handle's own, for discarding a file that holds nothing of use.
    return CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       ownerOnly ? security.get() : nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The bytes written, all of them unless the system refused the rest.
std::size_t writeSome(HANDLE file, const char *data, std::size_t size, std::string *error)
{
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = size - done > 0x40000000 ? 0x40000000 : DWORD(size - done);
        DWORD written = 0;
        const BOOL ok = WriteFile(file, data + done, chunk, &written, nullptr);
        done += written;
        if (!ok || written == 0) {
            if (error)
                *error = reason(ok ? ERROR_DISK_FULL : GetLastError());
            break;
        }
    }
    return done;
}

bool writeWhole(HANDLE file, const char *data, std::size_t size, std::string *error)
{
    return writeSome(file, data, size, error) == size;
}

} // namespace

DurableFile::DurableFile(std::unique_ptr<Handles> handles, std::string folder, std::string name, Access access)
    : m_handles(std::move(handles)), m_folder(std::move(folder)), m_name(std::move(name)), m_access(access),
      m_syncer([this] { syncLoop(); })
{
}

std::unique_ptr<DurableFile> DurableFile::create(const std::string &folder, const std::string &name, Error *error,
                                                 Access access)
{
    auto handles = std::make_unique<Handles>();
    handles->file = createNew(wide(folder + '\\' + name), access == Access::OwnerOnly);
    if (handles->file == INVALID_HANDLE_VALUE) {
        const DWORD saved = GetLastError();
        if (error) {
            error->exists = saved == ERROR_FILE_EXISTS || saved == ERROR_ALREADY_EXISTS;
            error->message = reason(saved);
        }
        return nullptr;
    }
    handles->flush = ReOpenFile(handles->file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
    return std::unique_ptr<DurableFile>(new DurableFile(std::move(handles), folder, name, access));
}

std::unique_ptr<DurableFile> DurableFile::createBeside(const std::string &name, Error *error) const
{
    return create(m_folder, name, error, m_access);
}

std::unique_ptr<DurableFile> DurableFile::openToAppend(const std::string &folder, const std::string &name,
                                                       bool *endsInLineFeed, Error *error, Access access)
{
    auto handles = std::make_unique<Handles>();
    // FILE_FLAG_OPEN_REPARSE_POINT: a link planted under the name is opened itself, and refused.
    handles->file = CreateFileW(wide(folder + '\\' + name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handles->file == INVALID_HANDLE_VALUE) {
        if (error)
            error->message = reason(GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    if (GetFileType(handles->file) != FILE_TYPE_DISK || !GetFileInformationByHandle(handles->file, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
        || !GetFileSizeEx(handles->file, &size)) {
        CloseHandle(handles->file);
        if (error)
            error->message = "not a plain file";
        return nullptr;
    }
    char last = '\n';
    if (size.QuadPart > 0) {
        LARGE_INTEGER at{};
        at.QuadPart = size.QuadPart - 1;
        DWORD read = 0;
        if (!SetFilePointerEx(handles->file, at, nullptr, FILE_BEGIN)
            || !ReadFile(handles->file, &last, 1, &read, nullptr) || read != 1)
            last = 0;
    }
    *endsInLineFeed = last == '\n';
    // Appends go at the end: nothing else writes the file.
    SetFilePointerEx(handles->file, LARGE_INTEGER{}, nullptr, FILE_END);
    handles->flush = ReOpenFile(handles->file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
    return std::unique_ptr<DurableFile>(new DurableFile(std::move(handles), folder, name, access));
}

DurableFile::~DurableFile()
{
    stopSyncing();
    if (m_handles->flush != INVALID_HANDLE_VALUE)
        CloseHandle(m_handles->flush);
    CloseHandle(m_handles->file);
}

std::size_t DurableFile::append(const char *data, std::size_t size, std::string *error)
{
    const std::size_t written = writeSome(m_handles->file, data, size, error);
    appended(written);
    return written;
}

void DurableFile::syncNow()
{
    // Without a second handle the flush goes through the first and may hold up a write.
    const HANDLE handle = m_handles->flush != INVALID_HANDLE_VALUE ? m_handles->flush : m_handles->file;
    if (FlushFileBuffers(handle))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_syncError.empty())
        m_syncError = reason(GetLastError());
}

bool DurableFile::stillInPlace() const
{
    // The open file cannot be deleted or renamed, and neither can its folder.
    return GetFileAttributesW(wide(m_folder + '\\' + m_name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void DurableFile::discard()
{
    FILE_DISPOSITION_INFO disposition{TRUE}; // gone once its handles are closed
    SetFileInformationByHandle(m_handles->file, FileDispositionInfo, &disposition, sizeof disposition);
}

bool replaceFileDurably(const std::string &folder, const std::string &name, const char *data, std::size_t size,
                        std::string *error)
{
    const std::wstring target = wide(folder + '\\' + name);
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = wide(folder + "\\." + name + '.' + std::to_string(GetCurrentProcessId()) + '-'
                         + std::to_string(attempt) + ".tmp");
        file = createNew(temporary);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        if (error)
            *error = reason(GetLastError());
        return false;
    }
    bool ok = writeWhole(file, data, size, error);
    if (ok && !FlushFileBuffers(file)) {
        ok = false;
        if (error)
            *error = reason(GetLastError());
    }
    CloseHandle(file);
    if (ok && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        if (error)
            *error = reason(GetLastError());
    }
    if (!ok)
        DeleteFileW(temporary.c_str());
    return ok;
}
