#pragma once

#include <cstddef>
#include <string>

// The folders the measurements run on, made once under the temporary folder ($TMPDIR when set)
// and kept between runs: creating a million files takes far longer than measuring them.
namespace pelox::bench {

// 100,000 files named "Game Title N" with ROM, ZIP and other extensions in mixed case: every
// name shares its first characters, the worst case for short names.
const std::string& gameTitleFolder();

// count files whose names begin with random letters, as a real collection's do, among them the
// fixed names below; ROM, ZIP and other extensions in mixed case.
const std::string& variedFolder(int count);
inline constexpr const char* VariedPattern = "*.ROM;*.ZIP";
inline constexpr const char* ShortRomName = "ZELDA.ROM";            // never shortened
inline constexpr const char* LongRomName = "Zelda Adventure 5.rom"; // one of nine "ZeldaA"
inline constexpr const char* LongRomShortName = "ZeldaA~5.rom";

// 100,000 files like variedFolder's, in a folder of its own that a measurement may add to (it
// removes what it added).
const std::string& changingFolder();

// A folder of count sub-folders and a few files.
const std::string& subfolderFolder(int count);

// The bytes allocated with operator new and not yet freed, and the most there were since
// resetPeak().
std::size_t liveBytes();
std::size_t peakBytes();
void resetPeak();

} // namespace pelox::bench
