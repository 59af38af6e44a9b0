#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the launcher tells the window on its report channel: one report a launch, a word on its
// own line and the reason that goes with it.
namespace pelox::launchfile {

// The most a report holds, and the most of the emulator's last lines the launcher keeps.
inline constexpr std::size_t ReportLimit = 4096;
// Ends a text cut at its limit.
inline constexpr std::string_view CutMark = " [cut]";

// A text cut at a limit, without the UTF-8 sequence the cut left unfinished at its end; a byte
// that starts no sequence stays.
std::string_view withoutCutCharacter(std::string_view text);

enum class LaunchWord {
    Running,     // the emulator has run its first seconds, or ended well within them
    NothingRun,  // the launcher ran nothing; the reason says why
    EndedAtOnce, // the emulator started and failed at once; the reason says how, with its words
};

// The report of word and reason, never longer than ReportLimit: a reason too long is cut and
// ends with CutMark.
std::string reportText(LaunchWord word, std::string_view reason);

// What the user is told of a report the window read: nothing when the emulator runs. cut says
// that the window stopped reading at ReportLimit. A reason is shown with control bytes and bytes
// that are no part of UTF-8 written as \xNN, its line ends kept.
std::optional<std::string> reportMessage(std::string_view received, bool cut);

} // namespace pelox::launchfile
