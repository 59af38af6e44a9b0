// A save that runs out of disk space must leave the old file byte for byte and no temporary file
// behind. Each case mounts a small tmpfs of its own, which needs root.
#include "platform/platform_error.h"
#include "platform/safe_write.h"
#include "support/temp_folder.h"
#include "textfiles/file_error.h"
#include "textfiles/line_writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using pelox::test::readFile;
using pelox::test::TempFolder;

namespace {

constexpr std::size_t DiskSize = 256 * 1024;
constexpr const char* Target = "pelox.ini";
constexpr const char* Filler = "filler";

enum class Writer { ReplaceFile, LineWriter };

constexpr std::size_t NoFill = static_cast<std::size_t>(-1);

struct Case {
    const char* name;
    Writer writer;
    std::size_t leftFree; // the filler takes all but this much; NoFill: no filler
    std::size_t size;     // what the save writes
};

// Test names stay readable in ctest.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class FullDisk : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        const std::string options = "size=" + std::to_string(DiskSize) + ",mode=0700";
        if (mount("tmpfs", disk_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                  options.c_str()) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted_ = true;
    }

    // Before TempFolder removes the mount point.
    void TearDown() override {
        if (mounted_ && umount(disk_.path().c_str()) != 0)
            umount2(disk_.path().c_str(), MNT_DETACH);
    }

    std::string path(const char* name) const { return disk_ / name; }

    std::size_t freeBytes() const {
        struct statvfs info {};
        if (statvfs(disk_.path().c_str(), &info) != 0)
            throw std::runtime_error("statvfs failed");
        return static_cast<std::size_t>(info.f_bavail) * info.f_frsize;
    }

    // Writes the filler file until the disk takes no further byte, then gives back leftFree.
    void fill(std::size_t leftFree) const {
        const int fd = open(path(Filler).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string chunk(4096, 'f');
        off_t written = 0;
        for (std::size_t step : {chunk.size(), std::size_t{1}}) {
            while (write(fd, chunk.data(), step) == static_cast<ssize_t>(step))
                written += static_cast<off_t>(step);
        }
        const int error = errno;
        const bool truncated = ftruncate(fd, written - static_cast<off_t>(leftFree)) == 0;
        close(fd);
        ASSERT_EQ(error, ENOSPC) << std::strerror(error);
        ASSERT_TRUE(truncated);
        ASSERT_EQ(freeBytes(), leftFree);
    }

    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(disk_.path()))
            found.insert(entry.path().filename().string());
        return found;
    }

    TempFolder disk_;
    bool mounted_ = false;
};

// Lines that differ from each other, so a partial overwrite shows.
std::string oldContent() {
    std::string text;
    for (int i = 0; text.size() < 16 * 1024; ++i)
        text += "old line " + std::to_string(i) + "\r\n";
    return text;
}

TEST_P(FullDisk, KeepsTheOldFileWhole) {
    const Case& c = GetParam();
    const std::string old = oldContent();
    pelox::platform::replaceFile(path(Target), old);
    if (c.leftFree != NoFill) {
        ASSERT_NO_FATAL_FAILURE(fill(c.leftFree));
    }
    const std::size_t freeBefore = freeBytes();

    const std::string content(c.size, 'n');
    if (c.writer == Writer::ReplaceFile) {
        try {
            pelox::platform::replaceFile(path(Target), content);
            ADD_FAILURE() << "the save went through";
        } catch (const pelox::platform::PlatformError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot write " + path(Target) + ": " + std::strerror(ENOSPC));
        }
    } else {
        pelox::textfiles::LineWriter writer(path(Target));
        writer.writeText(content);
        EXPECT_THROW(writer.close(), pelox::textfiles::FileError);
    }

    EXPECT_EQ(readFile(path(Target)), old);
    const std::set<std::string> expected = c.leftFree != NoFill
                                               ? std::set<std::string>{Target, Filler}
                                               : std::set<std::string>{Target};
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(freeBytes(), freeBefore); // no temporary file held open or left unlinked

    // With room again the next save goes through.
    std::filesystem::remove(path(Filler));
    const std::string fresh(DiskSize / 2, 'x');
    EXPECT_NO_THROW(pelox::platform::replaceFile(path(Target), fresh));
    EXPECT_EQ(readFile(path(Target)), fresh);
    EXPECT_EQ(names(), std::set<std::string>{Target});
}

// On a full disk the first byte is refused; the others fail part-way, with some of the file
// already written.
const Case Cases[] = {
    {"ReplaceFileOnFullDisk", Writer::ReplaceFile, 0, 64 * 1024},
    {"ReplaceFileOneByteOnFullDisk", Writer::ReplaceFile, 0, 1},
    {"ReplaceFileLargerThanWhatIsLeft", Writer::ReplaceFile, 8 * 1024, 12 * 1024},
    {"ReplaceFileFarLargerThanWhatIsLeft", Writer::ReplaceFile, 8 * 1024, 64 * 1024},
    {"ReplaceFileLargerThanTheDisk", Writer::ReplaceFile, NoFill, 2 * DiskSize},
    {"LineWriterOnFullDisk", Writer::LineWriter, 0, 64 * 1024},
    {"LineWriterSmallOnFullDisk", Writer::LineWriter, 0, 100},
    {"LineWriterLargerThanTheDisk", Writer::LineWriter, NoFill, 2 * DiskSize},
};

INSTANTIATE_TEST_SUITE_P(Saves, FullDisk, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
