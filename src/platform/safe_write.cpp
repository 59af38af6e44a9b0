#include "platform/safe_write.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/platform_error.h"

#include <algorithm>
#include <optional>

namespace pelox::platform {
namespace {

// Enough random letters that another program cannot guess the temporary name in advance.
constexpr std::size_t SuffixLength = 12;

// A hidden name beside target.
std::string temporaryNameBeside(const std::string& target) {
    const std::string name = lastComponent(target);
    const std::string folderPart = target.substr(0, target.size() - name.size());
    return folderPart + temporaryPrefix(name) + randomLetters(SuffixLength);
}

} // namespace

// Long names are cut so the temporary one stays a legal name; never inside a UTF-8 character,
// which Windows would store as another.
std::string temporaryPrefix(const std::string& name) {
    std::size_t cut = std::min<std::size_t>(name.size(), 200);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    std::string prefix(1, '.');
    prefix.append(name, 0, cut);
    prefix += '.';
    return prefix;
}

bool isTemporaryName(std::string_view entry, std::string_view prefix) {
    return isRandomName(entry, prefix, SuffixLength);
}

namespace {

// The file that entry, a temporary name, was written for; nothing for any other name.
std::optional<std::string_view> targetOfTemporary(std::string_view entry) {
    if (entry.size() < SuffixLength + 3 || !entry.starts_with('.'))
        return std::nullopt;
    const std::string_view target = entry.substr(1, entry.size() - SuffixLength - 2);
    if (!isTemporaryName(entry, temporaryPrefix(std::string(target))))
        return std::nullopt;
    return target;
}

// removeTemporaries as far as it can: what is left waits for the next save, the next start or
// the age rule.
void removeTemporariesQuietly(const std::string& folder,
                              const std::function<bool(std::string_view)>& isTemporary,
                              std::chrono::seconds olderThan) {
    try {
        removeTemporaries(folder, isTemporary, olderThan);
    } catch (const std::bad_alloc&) {
    } catch (const PlatformError&) { // a folder it cannot list
    }
}

} // namespace

void cannotWrite(const std::string& path, const std::string& why) {
    throw PlatformError("cannot write " + path + ": " + why);
}

std::string freshName(const std::string& path, const std::string& target) {
    try {
        return temporaryNameBeside(target);
    } catch (const std::exception& error) { // no random source (or memory): no name is safe
        cannotWrite(path, error.what());
    }
}

// Best effort: a save that worked is no worse for a leftover it could not remove.
void clearStaleTemporaries(const std::string& target) {
    const std::string folderPart = folderOf(target);
    const std::string prefix = temporaryPrefix(lastComponent(target));
    removeTemporariesQuietly(
        folderPart.empty() ? "." : folderPart,
        [&](std::string_view entry) { return isTemporaryName(entry, prefix); },
        std::chrono::duration_cast<std::chrono::seconds>(StaleAfter));
}

void removeLeftTemporaries(const std::string& folder,
                           const std::function<bool(std::string_view)>& isTarget) {
    removeTemporariesQuietly(
        folder,
        [&](std::string_view entry) {
            const std::optional<std::string_view> target = targetOfTemporary(entry);
            return target && isTarget(*target);
        },
        std::chrono::seconds(0));
}

void checkReplaceable(const std::string& path) {
    std::string folder = folderOf(path);
    if (folder.empty())
        folder.assign(1, '.'); // GCC 12 warns of a false overlap for = "."
    if (!isFolder(folder))
        throw PlatformError("cannot write " + path + ": the folder does not exist");
    checkWritable(path, folder);
}

} // namespace pelox::platform
