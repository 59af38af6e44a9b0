#pragma once

// What a single field of a model file can get wrong on its own, and how that is said. The model
// reader calls these on the fields it reads; what depends on the fields around one (counts,
// shifted fields) stays with the reader.

#include "textfiles/model_file.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pelox::textfiles::faults {

inline constexpr std::string_view ExtensionsKeyword = "-extentions";
inline constexpr std::string_view CommandKeyword = "-emulator command";
inline constexpr std::string_view OptionsKeyword = "-command line options";
inline constexpr std::string_view ListMarker = "-list-";
// In the order of their sections.
inline constexpr std::array<std::string_view, 3> Keywords{ExtensionsKeyword, CommandKeyword,
                                                          OptionsKeyword};

// One of the three keywords, compared in lower case as the reader does.
bool isKeyword(std::string_view field);

// The line before the first section that names the Debian package holding the emulator's
// program, "Debian package: mgba-sdl", for the launcher to name when it finds no program.
inline constexpr std::string_view PackageLabel = "Debian package:";
// A comment meant as that line: it begins with the label in any case, blanks allowed before the
// colon.
bool isPackageLine(std::string_view field);
// The package the line names: one Debian package name (lower case letters, digits, + - and .,
// two characters at least, the first a letter or digit), blanks around it allowed; nothing when
// the rest of the line is anything else.
std::optional<std::string> packageNamed(std::string_view field);

// The UTF-8 byte-order mark, which some editors put at the start of a text file.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// A text quoted for a message: cut at its first line end and after 40 bytes.
std::string shown(std::string_view text);

// The keyword a line skipped as a comment was meant to be: misspelt, with blanks around it, or
// with more after it.
std::optional<std::string_view> meantKeyword(std::string_view field);
ModelFault misspeltKeyword(std::string_view field, std::string_view keyword, int line);

// An extension that lists no file, or one that GO cannot start.
std::optional<ModelFault> extensionFault(std::string_view extension, int line);

// A command the launcher cannot run as a program name.
std::optional<ModelFault> commandFault(std::string_view command, int line);

// A field that could be one more extension, right after the counted ones.
bool looksLikeExtension(std::string_view field);

} // namespace pelox::textfiles::faults
