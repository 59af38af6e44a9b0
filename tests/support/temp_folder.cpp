/*
 * Gives each test a folder tree of its own, with helpers to fill, read and list it and to change
 * permissions. Names travel as std::string, and pathOf turns them into paths at the calls into the
 * file system. TempFolder, InFolder and WithoutOverride each undo in the destructor what the
 * constructor did, so their scopes set the order of clean-up. An InFolder that enters a TempFolder
 * belongs in an inner scope, so that the process has left the folder before it is removed.
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

namespace fs = std::filesystem;

namespace pelox::test {

fs::path pathOf(std::string_view name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

std::string nameOf(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

TempFolder::TempFolder() {
#ifdef _WIN32
    // no mkdtemp: a random name, made only when nobody has it yet
    std::random_device source;
    // create_directory gives false both for a name already taken and for an error, so either leads
    // to another random name; the 101st failure gives up.
    for (int attempt = 0; path_.empty(); ++attempt) {
        const fs::path folder =
            fs::temp_directory_path() / ("pelox-test-" + std::to_string(source()));
        std::error_code error;
        if (fs::create_directory(folder, error))
            path_ = nameOf(fs::canonical(folder));
        else if (attempt == 100)
            throw std::runtime_error("cannot make a temporary folder");
    }
#else
    // mkdtemp creates the folder and writes its real name over the X's, so the pattern must be
    // modifiable and is the result afterwards.
    std::string pattern = (fs::temp_directory_path() / "pelox-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    // The canonical form has no symbolic links in it, so it equals what a program started there
    // gets as its current folder.
    path_ = nameOf(fs::canonical(pattern));
#endif
}

#ifdef _WIN32
namespace {

// Removes path and everything in it, read-only ones too, by the long form of their names, which
// reaches into folders past MAX_PATH; a link goes, never what it leads to. Whether it is gone.
bool removeTree(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE scan = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (scan != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring_view name = found.cFileName;
            // Following these two would lead back into this folder or up into its parent.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring entry = path + L"\\" + std::wstring(name);
            // A read-only entry could not be deleted. The tests below use the attributes found by
            // the scan, so clearing them here does not hide what kind of entry it is.
            SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                removeTree(entry);
            else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                RemoveDirectoryW(entry.c_str());
            else
                DeleteFileW(entry.c_str());
        } while (FindNextFileW(scan, &found));
        // Closed before the folder itself is removed, since an open search handle would hold it.
        FindClose(scan);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A folder that is already gone counts as removed, so the caller's retries end.
    return RemoveDirectoryW(path.c_str()) ||
           GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

} // namespace

TempFolder::~TempFolder() {
    // On Windows a program that a test started holds its file and its current folder until it
    // has ended, a moment after the test saw its work done: the removal waits for that.
    const std::wstring whole = L"\\\\?\\" + pathOf(path_).wstring();
    // Tries for about ten seconds, 100 times 100 ms, then leaves the folder without a word.
    for (int attempt = 0; attempt < 100 && !removeTree(whole); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
#else
TempFolder::~TempFolder() {
    std::error_code error;
    // read-only folders made by a test must not stop the clean-up
    for (auto it = fs::recursive_directory_iterator(pathOf(path_), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Comes before the increment that steps into the folder, so one without its read bit can
        // be listed by then.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::permissions(pathOf(path_), fs::perms::owner_all, fs::perm_options::add, error);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::remove_all(pathOf(path_), error);
        // What counts is that the folder is gone, whatever error was reported. Otherwise the
        // removal is tried again, for about ten seconds in all.
        if (!error || !fs::exists(pathOf(path_), error))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
#endif

std::string TempFolder::operator/(std::string_view name) const {
#ifdef _WIN32
    std::string path = path_ + "\\" + std::string(name);
    // Tests name files with "/" on every platform: "usb/roms" ends in "usb\roms" here.
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
#else
    return path_ + "/" + std::string(name);
#endif
}

std::string TempFolder::write(std::string_view name, std::string_view content) const {
    const std::string path = *this / name;
    fs::create_directories(pathOf(path).parent_path());
    // Binary, so the CR LF a test spells out is not changed on Windows; an existing file is
    // replaced.
    std::ofstream file(pathOf(path), std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return path;
}

// A folder that already exists is no error.
std::string TempFolder::makeFolder(std::string_view name) const {
    const std::string path = *this / name;
    fs::create_directories(pathOf(path));
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream file(pathOf(path), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// With the error_code form, a path that cannot be examined counts as absent instead of throwing,
// which lets waitForFile poll it.
bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(pathOf(path), error);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(pathOf(folder))) {
        std::string name = nameOf(entry.path().filename());
        if (!name.starts_with('.')) // hidden, as the program's own listings leave them out
            names.push_back(std::move(name));
    }
    // The iterator's order is unspecified, so tests need the sort. Byte order puts capitals first:
    // "C.mdl" before "b.mdl".
    std::sort(names.begin(), names.end());
    return names;
}

std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text.append(piece);
    return text;
}

// The old folder is noted before the change. The current folder belongs to the whole process, so
// other threads see the change too. If folder cannot be entered this throws, and the process stays
// where it was.
InFolder::InFolder(const std::string& folder) : previous_(nameOf(fs::current_path())) {
    fs::current_path(pathOf(folder));
}

InFolder::~InFolder() {
    // Takes the error instead of letting it throw, which in a destructor would end the test run.
    std::error_code error;
    fs::current_path(pathOf(previous_), error);
}

#ifdef _WIN32
// The first conversion only measures, the second fills the string. Best-fit substitutes are turned
// off, so a letter the code page lacks sets lossy instead of becoming a similar one.
std::string inAnsiCodePage(const std::string& name) {
    const std::wstring wide = pathOf(name).wstring();
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        ansi.data(), size, nullptr, &lossy);
    return lossy ? std::string() : ansi;
}
#endif

void makeReadOnly(const std::string& path) {
    fs::permissions(pathOf(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Gives back the owner's bit alone: a file of mode 0664 is 0444 after makeReadOnly and 0644 after
// this.
void makeWritable(const std::string& path) {
    fs::permissions(pathOf(path), fs::perms::owner_write, fs::perm_options::add);
}

#ifdef __linux__
namespace {

// Both capabilities have numbers below 32, so their bits lie in the first of the two data words.
constexpr unsigned OverrideBits = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);

// The raw calls act on this thread alone, which is what a test wants.
bool setEffective(bool on) {
    // Version 3 of the interface fills two data words; the 0 stands for the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Dropping clears only the effective bits and leaves the permitted ones, from which they are
    // raised again here. An ordinary user has none permitted, so nothing is gained.
    if (on)
        data[0].effective |= OverrideBits & data[0].permitted;
    else
        data[0].effective &= ~OverrideBits;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

WithoutOverride::WithoutOverride() : dropped_(setEffective(false)) {}

// Must run on the thread that made the object, as the capabilities are set per thread.
WithoutOverride::~WithoutOverride() {
    if (dropped_)
        setEffective(true);
}
#else
WithoutOverride::WithoutOverride() = default;
WithoutOverride::~WithoutOverride() = default;
#endif

} // namespace pelox::test
