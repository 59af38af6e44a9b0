// readHomeText and homeFolderOf over any bytes; the folder and index read must come back the
// same after writeHomeFile, as start-up reads the file that a save wrote.
#include "fuzz_support.h"
#include "textfiles/home_file.h"

#include <cstring>

using namespace pelox::textfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HomeFileFields fields = readHomeText(pelox::fuzz::textOf(data, size));
    PELOX_FUZZ_CHECK(!fields.index || fields.homeLine);
    if (!fields.homeLine)
        return 0;
    const std::string& line = *fields.homeLine;
    const std::string folder = homeFolderOf(line);
    const std::size_t label = std::strlen(HomeDirLabel);
    PELOX_FUZZ_CHECK(line.size() < label ? folder == line : line.substr(label) == folder);

    if (!pelox::fuzz::fieldRoundTrips(HomeDirLabel + folder))
        return 0;
    const std::string path = pelox::fuzz::scratchFolder() + "/" + HomeFileName;
    const Number index = fields.index.value_or(Number());
    writeHomeFile(path, folder, index);
    const HomeFileFields back = readHomeFile(path);
    PELOX_FUZZ_CHECK(back.homeLine && homeFolderOf(*back.homeLine) == folder);
    PELOX_FUZZ_CHECK(back.index && *back.index == index);
    return 0;
}
