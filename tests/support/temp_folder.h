#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelox::test {

// The standard library's path of a name as the program holds it, and back: UTF-8 on Windows
// (through char8_t, never the ANSI code page), the bytes as they are elsewhere.
std::filesystem::path pathOf(std::string_view name);
std::string nameOf(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test. Also the place for the small fixture files a test writes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const;

    // Writes content to the file name (a path relative to the folder), creating folders on the way.
    std::string write(std::string_view name, std::string_view content) const;
    std::string makeFolder(std::string_view name) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);
bool exists(const std::string& path);
// The names a folder lists, as they are stored, in byte order: a name's case shows here even
// where the file system finds names without regard to case.
std::vector<std::string> namesIn(const std::string& folder); // hidden ones left out

// CR LF after every line: the files the program writes.
std::string crlf(std::initializer_list<std::string_view> lines);

// piece, times over.
std::string repeated(std::string_view piece, std::size_t times);

// Runs in the given folder for the lifetime of the object, then goes back.
class InFolder {
public:
    explicit InFolder(const std::string& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::string previous_;
};

// chmod that also holds for the administrator in what the program checks: the write bits.
void makeReadOnly(const std::string& path);
void makeWritable(const std::string& path);

#ifdef _WIN32
// name in the system's ANSI code page, as a file of the days before UTF-8 holds it; empty when
// that code page has no form for it.
std::string inAnsiCodePage(const std::string& name);
#endif

// For its lifetime this thread loses the administrator's right to pass over permission bits, so
// a folder without its read bit cannot be listed by tests run as root either. Does nothing where
// there is no such right to drop.
class WithoutOverride {
public:
    WithoutOverride();
    ~WithoutOverride();
    WithoutOverride(const WithoutOverride&) = delete;
    WithoutOverride& operator=(const WithoutOverride&) = delete;

private:
    bool dropped_ = false;
};

} // namespace pelox::test
