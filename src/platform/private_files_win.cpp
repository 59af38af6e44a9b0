// The folder is held open without sharing its deletion, so it cannot be renamed or removed while
// the launcher runs, and everything in it is made through that handle (NtCreateFile's root
// folder), never by a path that could lead elsewhere. Who may write is the folders' access lists.
#include "platform/private_files.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/windows_handle.h"
#include "platform/windows_names.h"
#include "platform/windows_reason.h"

#include <aclapi.h>
#include <sddl.h>
#include <string_view>
#include <vector>
#include <windows.h>
#include <winternl.h>

namespace pelox::platform {
namespace {

// The rights that let someone put or swap an entry in a folder, or take the folder itself.
constexpr ACCESS_MASK WriteRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                    DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// Of a folder on the way only what lets someone swap what it holds: adding alone (as everyone
// may at the root of a drive) leaves what is there to its owner, as the sticky bit does.
constexpr ACCESS_MASK SwapRights =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// FILE_RENAME_INFORMATION as the system takes it: the new name relative to RootDirectory.
struct RenameInformation {
    BOOLEAN ReplaceIfExists;
    HANDLE RootDirectory;
    ULONG FileNameLength;
    WCHAR FileName[1];
};
constexpr auto FileRenameInformationClass = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto NameTaken = static_cast<NTSTATUS>(0xC0000035L); // STATUS_OBJECT_NAME_COLLISION

std::string reasonOf(NTSTATUS status) {
    return windowsReason(RtlNtStatusToDosError(status));
}

// Opens name in the folder root, never following a link; the status says why not.
NTSTATUS openIn(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG disposition,
                ULONG options, Handle& opened) {
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name.c_str());
    text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    const NTSTATUS status = NtCreateFile(
        &handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, disposition,
        options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (NT_SUCCESS(status))
        opened = Handle(handle);
    return status;
}

bool isLink(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isFolderInfo(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The user this process runs as.
std::vector<char> tokenUser() {
    HANDLE token = nullptr;
    std::vector<char> user(256);
    DWORD length = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    const bool got = GetTokenInformation(token, TokenUser, user.data(),
                                         static_cast<DWORD>(user.size()), &length) != 0;
    CloseHandle(token);
    return got ? user : std::vector<char>{};
}

PSID sidOf(std::vector<char>& user) {
    return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

// The service that owns the system's own folders, the root of the system drive among them.
constexpr const wchar_t* TrustedInstaller =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The user, the system and the administrators: those who may own or write the user's folders.
bool isTrusted(PSID sid, PSID user) {
    for (const WELL_KNOWN_SID_TYPE known :
         {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerSid}) {
        if (IsWellKnownSid(sid, known))
            return true;
    }
    wchar_t* text = nullptr;
    const bool installer =
        ConvertSidToStringSidW(sid, &text) && text && std::wstring_view(text) == TrustedInstaller;
    LocalFree(text);
    return installer || EqualSid(sid, user) != 0;
}

// Who besides the user, the system and the administrators holds the folder.
enum class Others {
    None,
    Own,     // another user owns it, and may give themselves any right
    May,     // its access list grants others one of the rights asked about
    Unknown, // the system cannot say; why says why
};

Others othersHold(HANDLE folder, ACCESS_MASK rights, std::string& why) {
    std::vector<char> user = tokenUser();
    if (user.empty()) {
        why = "the user is unknown";
        return Others::Unknown;
    }
    PSID owner = nullptr;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetSecurityInfo(folder, SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                        &owner, nullptr, &acl, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        why = windowsReason(error);
        return Others::Unknown;
    }
    // no list at all lets everyone do everything
    Others others = !owner || !isTrusted(owner, sidOf(user)) ? Others::Own
                    : !acl                                   ? Others::May
                                                             : Others::None;
    for (DWORD i = 0; acl && others == Others::None && i < acl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(acl, i, &entry))
            continue;
        const auto* header = static_cast<ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & rights) != 0 && !isTrusted(&allowed->SidStart, sidOf(user)))
            others = Others::May;
    }
    LocalFree(descriptor);
    return others;
}

// Access for the user, the system and the administrators alone, passed on to what is made in it.
std::wstring privateRules() {
    std::vector<char> user = tokenUser();
    wchar_t* text = nullptr;
    if (user.empty() || !ConvertSidToStringSidW(sidOf(user), &text))
        return {};
    std::wstring rules =
        L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + std::wstring(text) + L")";
    LocalFree(text);
    return rules;
}

// Makes the folder, readable by the user alone, unless it is there already.
void makePrivateFolder(const std::string& folder) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    const std::wstring rules = privateRules();
    if (rules.empty() ||
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(
            rules.c_str(), SDDL_REVISION_1, &attributes.lpSecurityDescriptor, nullptr))
        refusePrivate("the temporary folder", folder,
                      "cannot be created: its rights cannot be set");
    const bool made = CreateDirectoryW(longPathOf(folder).c_str(), &attributes) != 0;
    const DWORD error = GetLastError();
    LocalFree(attributes.lpSecurityDescriptor);
    if (!made && error != ERROR_ALREADY_EXISTS)
        refusePrivate("the temporary folder", folder, "cannot be created: " + windowsReason(error));
}

// Each folder above folder, from the drive down, made when missing: none may let others swap
// what it holds. The system offers no handle to walk them by, so each is opened by its path.
void checkAncestors(const std::string& folder) {
    std::vector<std::string> chain = folderChain(folder);
    chain.pop_back();
    for (const std::string& ancestor : chain) {
        const std::wstring path = longPathOf(ancestor);
        // a drive's root is never made, and says so in its own way
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            refusePrivate("the temporary folder", folder,
                          "cannot be created: " + ancestor + ": " + windowsReason(GetLastError()));
        const Handle opened(CreateFileW(
            path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!opened.valid())
            refusePrivate("the temporary folder", folder,
                          "cannot be checked: " + ancestor + ": " + windowsReason(GetLastError()));
        std::string why;
        switch (othersHold(opened.get(), SwapRights, why)) {
        case Others::None:
            break;
        case Others::Own:
            refusePrivate("the temporary folder", folder,
                          "lies in " + ancestor +
                              ", which belongs to another user: the path the emulator is given "
                              "could be swapped there");
        case Others::May:
            refusePrivate("the temporary folder", folder,
                          "lies in " + ancestor +
                              ", whose entries other users can remove: the path the emulator is "
                              "given could be swapped there");
        case Others::Unknown:
            refusePrivate("the temporary folder", folder,
                          "cannot be checked: " + ancestor + ": " + why);
        }
    }
}

// The entries of the folder but "." and "..", with their attributes, read through a handle of
// its own so the folder's own stays where it is.
std::vector<std::pair<std::wstring, DWORD>> entriesOf(HANDLE folder) {
    std::vector<std::pair<std::wstring, DWORD>> entries;
    Handle listing;
    if (!NT_SUCCESS(
            openIn(folder, L"", FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE, listing)))
        return entries;
    alignas(8) char buffer[16 * 1024];
    while (
        GetFileInformationByHandleEx(listing.get(), FileFullDirectoryInfo, buffer, sizeof buffer)) {
        for (std::size_t offset = 0;;) {
            const auto* entry = reinterpret_cast<FILE_FULL_DIR_INFO*>(buffer + offset);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
                entries.emplace_back(name, entry->FileAttributes);
            if (entry->NextEntryOffset == 0)
                break;
            offset += entry->NextEntryOffset;
        }
    }
    return entries;
}

bool removeOnClose(HANDLE handle) {
    FILE_DISPOSITION_INFO remove{TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove) != 0;
}

// Removes the copy alone, then the emptied folder, when the folder name in parent is older than
// maxAgeSeconds (any age when negative). Anything that holds more than the copy stays.
void removeLinkFolderAt(HANDLE parent, const std::wstring& name, long maxAgeSeconds) {
    Handle folder;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!NT_SUCCESS(openIn(parent, name, DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                           FILE_OPEN, FILE_DIRECTORY_FILE, folder)) ||
        !GetFileInformationByHandle(folder.get(), &info) || isLink(info))
        return;
    ULARGE_INTEGER written{};
    written.LowPart = info.ftLastWriteTime.dwLowDateTime;
    written.HighPart = info.ftLastWriteTime.dwHighDateTime;
    FILETIME nowTime{};
    GetSystemTimeAsFileTime(&nowTime);
    ULARGE_INTEGER now{};
    now.LowPart = nowTime.dwLowDateTime;
    now.HighPart = nowTime.dwHighDateTime;
    constexpr unsigned long long TicksASecond = 10'000'000; // file times count 100 ns
    if (maxAgeSeconds >= 0 &&
        (now.QuadPart < written.QuadPart || (now.QuadPart - written.QuadPart) / TicksASecond <=
                                                static_cast<unsigned long long>(maxAgeSeconds)))
        return;
    const auto inside = entriesOf(folder.get());
    if (inside.size() != 1 ||
        (inside[0].second & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return;
    Handle copy;
    if (NT_SUCCESS(openIn(folder.get(), inside[0].first, DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE,
                          copy)) &&
        removeOnClose(copy.get())) {
        copy = Handle(); // gone once closed: then the folder is empty
        removeOnClose(folder.get());
    }
}

// Anything of a like name that the launcher did not make is the user's and stays.
void removeStaleLinkFolders(HANDLE parent, const std::string& prefix, long maxAgeSeconds) {
    for (const auto& [name, attributes] : entriesOf(parent)) {
        if (isLinkFolderName(utf8Of(name), prefix) &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            removeLinkFolderAt(parent, name, maxAgeSeconds);
    }
}

} // namespace

PrivateFolder::PrivateFolder(const std::string& folder) : path_(folder) {
    const std::string what = "the temporary folder";
    checkAncestors(folder);
    makePrivateFolder(folder);
    // not shared for deletion: while it is held, nobody renames it or puts another in its place
    Handle opened(
        CreateFileW(longPathOf(folder).c_str(),
                    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!opened.valid())
        refusePrivate(what, folder, "cannot be opened: " + windowsReason(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(opened.get(), &info))
        refusePrivate(what, folder, "cannot be checked: " + windowsReason(GetLastError()));
    if (isLink(info))
        refusePrivate(what, folder, "is a link, not a folder");
    if (!isFolderInfo(info))
        refusePrivate(what, folder, "is not a folder");
    std::string why;
    switch (othersHold(opened.get(), WriteRights, why)) {
    case Others::None:
        break;
    case Others::Own:
        refusePrivate(what, folder, "belongs to another user");
    case Others::May:
        refusePrivate(what, folder, "can be written by other users");
    case Others::Unknown:
        refusePrivate(what, folder, "cannot be checked: " + why);
    }
    native_ = reinterpret_cast<std::intptr_t>(opened.release());
}

void closePrivateFolder(std::intptr_t native) noexcept {
    CloseHandle(reinterpret_cast<HANDLE>(native));
}

void PrivateFolder::appendLine(const std::string& name, std::string_view line,
                               std::size_t rotateAt) const {
    const HANDLE folder = reinterpret_cast<HANDLE>(native_);
    const std::string path = joinPath(path_, name);
    const auto openLog = [&] {
        Handle log;
        const NTSTATUS status =
            openIn(folder, wideOf(name), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | DELETE,
                   FILE_OPEN_IF, FILE_NON_DIRECTORY_FILE, log);
        if (!NT_SUCCESS(status))
            refusePrivate("the log", path, "cannot be opened: " + reasonOf(status));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(log.get(), &info))
            refusePrivate("the log", path, "cannot be checked");
        if (isLink(info) || isFolderInfo(info))
            refusePrivate("the log", path, "is not a regular file of the user's");
        const unsigned long long size =
            (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        return std::pair{std::move(log), size};
    };
    auto [log, size] = openLog();
    if (size > rotateAt) {
        const std::wstring old = wideOf(name + ".1");
        std::vector<char> buffer(sizeof(RenameInformation) + old.size() * sizeof(wchar_t));
        auto* rename = reinterpret_cast<RenameInformation*>(buffer.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = folder;
        rename->FileNameLength = static_cast<ULONG>(old.size() * sizeof(wchar_t));
        std::copy(old.begin(), old.end(), rename->FileName);
        IO_STATUS_BLOCK io{};
        const NTSTATUS status = NtSetInformationFile(
            log.get(), &io, rename, static_cast<ULONG>(buffer.size()), FileRenameInformationClass);
        if (!NT_SUCCESS(status))
            refusePrivate("the log", path, "cannot be rotated: " + reasonOf(status));
        log = Handle();
        log = openLog().first;
    }
    std::string text(line);
    text += '\n';
    DWORD written = 0;
    if (!WriteFile(log.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size())
        refusePrivate("the log", path, "cannot be written: " + windowsReason(GetLastError()));
}

void PrivateFolder::removeLinkFolder(const std::string& folder) const {
    const std::string name = lastComponent(folder);
    if (folder == joinPath(path_, name))
        removeLinkFolderAt(reinterpret_cast<HANDLE>(native_), wideOf(name), -1);
}

std::string PrivateFolder::makeLinkFolder(const std::string& prefix, const std::string& linkName,
                                          const std::string& target, long maxAgeSeconds) const {
    // links need rights an ordinary user seldom has here: a copy stands in
    const HANDLE parent = reinterpret_cast<HANDLE>(native_);
    removeStaleLinkFolders(parent, prefix, maxAgeSeconds);
    const Handle source(CreateFileW(longPathOf(target).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.valid())
        refusePrivate("a copy of", target, "cannot be made: " + windowsReason(GetLastError()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = linkFolderName(prefix);
        Handle folder;
        const NTSTATUS made =
            openIn(parent, wideOf(name), DELETE | FILE_ADD_FILE | FILE_LIST_DIRECTORY, FILE_CREATE,
                   FILE_DIRECTORY_FILE, folder);
        if (made == NameTaken)
            continue;
        if (!NT_SUCCESS(made))
            refusePrivate("a folder in", path_, "cannot be made: " + reasonOf(made));
        Handle copy;
        NTSTATUS status = openIn(folder.get(), wideOf(linkName), GENERIC_WRITE | DELETE,
                                 FILE_CREATE, FILE_NON_DIRECTORY_FILE, copy);
        std::string why = NT_SUCCESS(status) ? "" : reasonOf(status);
        char buffer[64 * 1024];
        for (DWORD got = 0; why.empty();) {
            DWORD written = 0;
            if (!ReadFile(source.get(), buffer, sizeof buffer, &got, nullptr))
                why = windowsReason(GetLastError());
            else if (got == 0)
                break;
            else if (!WriteFile(copy.get(), buffer, got, &written, nullptr) || written != got)
                why = windowsReason(GetLastError());
        }
        if (!why.empty()) {
            if (copy.valid())
                removeOnClose(copy.get());
            copy = Handle();
            removeOnClose(folder.get());
            refusePrivate("a copy of", target, "cannot be made: " + why);
        }
        return joinPath(path_, name);
    }
    refusePrivate("a folder in", path_, "cannot be made: every name tried is taken");
}

} // namespace pelox::platform
