#include "launchfile/short_name.h"

#include "platform/names.h"
#include "textfiles/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>
#include <unordered_set>
#include <utility>

namespace pelox::launchfile {
namespace {

// How a text splits into whole characters, so a cut never splits one: UTF-8 sequences when the
// text is well-formed UTF-8 through and through, single bytes otherwise (a name in some other
// code page, or an overlong form or a surrogate, which no UTF-8 text holds). Nothing is copied:
// the rule runs on every name of a folder.
class Characters {
public:
    explicit Characters(std::string_view text) : text_(text) {
        std::size_t at = 0;
        for (std::uint64_t word = 0; at + 8 <= text.size(); at += 8) {
            std::memcpy(&word, text.data() + at, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
        }
        while (at < text.size()) {
            if (static_cast<unsigned char>(text[at]) < 0x80) {
                ++at;
                continue;
            }
            ascii_ = false;
            const std::size_t length = textfiles::utf8SequenceLength(text.substr(at));
            if (length == 0) {
                bytes_ = true;
                return;
            }
            at += length;
        }
    }

    bool oneByteEach() const { return ascii_ || bytes_; }
    std::size_t count() const {
        if (oneByteEach())
            return text_.size();
        return static_cast<std::size_t>(
            std::count_if(text_.begin(), text_.end(), [](char c) { return !continuation(c); }));
    }
    // Where the character after the one at at begins.
    std::size_t next(std::size_t at) const {
        return oneByteEach() ? at + 1 : at + textfiles::utf8SequenceLength(text_.substr(at));
    }
    // Where the character before end begins.
    std::size_t back(std::size_t end) const {
        --end;
        while (!oneByteEach() && end > 0 && continuation(text_[end]))
            --end;
        return end;
    }

private:
    static bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

    std::string_view text_;
    bool ascii_ = true;
    bool bytes_ = false;
};

// The first 6 characters of a ROM name that is shortened, the 6th a blank taking the 7th.
struct Head {
    char bytes[6 * 4];
    std::size_t size = 0;
    std::string_view view() const { return {bytes, size}; }
};

bool shortHead(std::string_view romName, const Characters& characters, Head& head) {
    if (characters.count() <= 4 + 8)
        return false;
    std::size_t starts[8] = {};
    for (int i = 1; i < 8; ++i)
        starts[i] = characters.next(starts[i - 1]);
    std::size_t sixth = 5;
    if (romName.substr(starts[5], starts[6] - starts[5]) == " ")
        sixth = 6;
    const std::string_view five = romName.substr(0, starts[5]);
    const std::string_view last = romName.substr(starts[sixth], starts[sixth + 1] - starts[sixth]);
    std::copy(five.begin(), five.end(), head.bytes);
    std::copy(last.begin(), last.end(), head.bytes + five.size());
    head.size = five.size() + last.size();
    return true;
}

bool shortHead(std::string_view romName, Head& head) {
    return shortHead(romName, Characters(romName), head);
}

std::optional<std::string> shortHead(std::string_view romName) {
    Head head;
    if (!shortHead(romName, head))
        return std::nullopt;
    return std::string(head.view());
}

// romExtension without a copy.
std::string_view extensionOf(std::string_view fileName, const Characters& characters) {
    std::size_t start = fileName.size();
    for (int i = 0; i < 3 && start > 0; ++i)
        start = characters.back(start);
    if (start < fileName.size() && fileName[start] == '.')
        ++start;
    if (const std::size_t second = start < fileName.size() ? characters.next(start) : start;
        second < fileName.size() && fileName[second] == '.')
        start = second + 1;
    return fileName.substr(start);
}

// What the rule reads of a listed entry: its head when its ROM name is shortened, and its
// extension. A file's name is cut into characters once for both.
struct Parts {
    bool shortened = false;
    Head head;
    std::string_view extension;
};

Parts fileParts(std::string_view fileName) {
    const Characters characters(fileName);
    Parts parts;
    parts.shortened = shortHead(fileName, characters, parts.head);
    parts.extension = extensionOf(fileName, characters);
    return parts;
}

Parts partsWith(std::string_view romName, std::string_view extension) {
    Parts parts;
    parts.shortened = shortHead(romName, parts.head);
    parts.extension = extension;
    return parts;
}

// What the rule reads of a name as listed, and its ROM name: a folder's is built in withoutBlanks,
// one buffer for the whole scan.
Parts listedParts(std::string_view listedName, bool folders, std::string_view folderExtension,
                  std::string& withoutBlanks, std::string_view& romName) {
    if (!folders) {
        romName = listedName;
        return fileParts(listedName);
    }
    withoutBlanks.assign(listedName);
    std::erase(withoutBlanks, ' ');
    romName = withoutBlanks;
    return partsWith(withoutBlanks, folderExtension);
}

std::string shortForm(std::string_view head, int number, std::string_view extension) {
    std::string name(head);
    name += '~';
    name += std::to_string(number);
    name += '.';
    name.append(extension);
    return name;
}

constexpr std::size_t MostDigits = 9; // no number a listing reaches is longer

// The number N when name is head, "~N." and extension without regard to case; 0 otherwise.
int formNumber(std::string_view name, std::string_view head, std::string_view extension) {
    if (name.size() < head.size() + 3 || name[head.size()] != '~' ||
        !platform::equalsNoCase(name.substr(0, head.size()), head))
        return 0;
    std::size_t at = head.size() + 1;
    if (name[at] < '1' || name[at] > '9')
        return 0; // never a leading zero
    int number = 0;
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
        if (at - head.size() > MostDigits)
            return 0;
        number = number * 10 + (name[at] - '0');
    }
    if (at == name.size() || name[at] != '.' ||
        !platform::equalsNoCase(name.substr(at + 1), extension))
        return 0;
    return number;
}

// The count-th smallest number from 1 up that is not among taken.
int countthFree(std::vector<int> taken, int count) {
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    int free = 1;
    for (const int number : taken) {
        if (number - free >= count)
            break;
        count -= number - free;
        free = number + 1;
    }
    return free + count - 1;
}
} // namespace

std::string romExtension(std::string_view fileName) {
    return std::string(extensionOf(fileName, Characters(fileName)));
}

RomEntry fileRomEntry(std::string_view fileName) {
    return {std::string(fileName), std::string(fileName), romExtension(fileName)};
}

RomEntry folderRomEntry(std::string_view folderName, std::string_view extension) {
    std::string romName(folderName);
    std::erase(romName, ' ');
    return {std::string(folderName), std::move(romName), std::string(extension)};
}

std::vector<std::string> shortRomNames(const std::vector<RomEntry>& listing) {
    std::vector<std::size_t> order(listing.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return platform::lessNoCase(listing[a].name, listing[b].name);
    });

    // A number whose name an entry already goes by is skipped, so the launcher cannot take
    // that entry for this one.
    std::unordered_set<std::string> taken;
    for (const RomEntry& entry : listing) {
        taken.insert(platform::toLower(entry.name));
        taken.insert(platform::toLower(entry.romName));
    }

    std::map<std::pair<std::string, std::string>, int> nextNumber;
    std::vector<std::string> names(listing.size());
    for (const std::size_t i : order) {
        const RomEntry& entry = listing[i];
        const std::optional<std::string> head = shortHead(entry.romName);
        if (!head) {
            names[i] = entry.romName;
            continue;
        }
        int& next = nextNumber[{platform::toLower(*head), platform::toLower(entry.extension)}];
        int number = std::max(next, 1);
        while (taken.contains(platform::toLower(shortForm(*head, number, entry.extension))))
            ++number;
        names[i] = shortForm(*head, number, entry.extension);
        next = number + 1;
    }
    return names;
}

std::string shortRomName(const RomEntry& chosen, const std::vector<RomEntry>& listing) {
    ShortNameCount count(chosen, false);
    for (const RomEntry& entry : listing)
        count.add(entry);
    return count.name();
}

ShortNameCount::ShortNameCount(RomEntry chosen, bool folders)
    : chosen_(std::move(chosen)), folders_(folders), head_(shortHead(chosen_.romName)) {
    noteTaken(chosen_.name);
    if (chosen_.romName != chosen_.name)
        noteTaken(chosen_.romName);
}

void ShortNameCount::add(std::string_view listedName) {
    if (!head_ || listedName == chosen_.name)
        return; // the chosen entry is counted once, as it was made
    std::string_view romName;
    const Parts parts =
        listedParts(listedName, folders_, chosen_.extension, withoutBlanks_, romName);
    add(listedName, romName, parts.shortened ? parts.head.view() : "", parts.extension);
}

void ShortNameCount::add(const RomEntry& entry) {
    if (!head_ || entry.name == chosen_.name)
        return;
    const Parts parts = partsWith(entry.romName, entry.extension);
    add(entry.name, entry.romName, parts.shortened ? parts.head.view() : "", parts.extension);
}

void ShortNameCount::add(std::string_view name, std::string_view romName, std::string_view head,
                         std::string_view extension) {
    noteTaken(name);
    if (romName.data() != name.data() && romName != name) // a folder's
        noteTaken(romName);
    if (!head.empty() && platform::equalsNoCase(head, *head_) &&
        platform::equalsNoCase(extension, chosen_.extension) &&
        platform::lessNoCase(name, chosen_.name))
        ++before_;
}

void ShortNameCount::noteTaken(std::string_view name) {
    if (!head_)
        return;
    if (const int number = formNumber(name, *head_, chosen_.extension))
        taken_.push_back(number);
}

std::string ShortNameCount::name() const {
    if (!head_)
        return chosen_.romName;
    return shortForm(*head_, countthFree(taken_, before_ + 1), chosen_.extension);
}

ShortNameSearch::ShortNameSearch(std::string_view shortName, bool folders)
    : shortName_(shortName), folders_(folders), folderExtension_(shortNameExtension(shortName)) {
    // Every "~" could end the head, since a head's bytes depend on how its name is cut.
    for (std::size_t at = 6; at < shortName_.size(); ++at) {
        if (shortName_[at] != '~')
            continue;
        std::size_t dot = at + 1;
        while (dot < shortName_.size() && shortName_[dot] >= '0' && shortName_[dot] <= '9')
            ++dot;
        if (dot == shortName_.size())
            continue;
        const std::string_view head = std::string_view(shortName_).substr(0, at);
        const std::string_view extension = std::string_view(shortName_).substr(dot + 1);
        if (const int number = formNumber(shortName_, head, extension))
            readings_.push_back(
                {at, number, dot + 1, FirstNames(static_cast<std::size_t>(number)), {}, false});
    }
    // A name taken, numbered or kept bears the extension it is read with.
    if (!folders) {
        tail_ = shortName_;
        for (const Reading& reading : readings_) {
            if (shortName_.size() - reading.extensionAt < tail_.size())
                tail_ = shortName_.substr(reading.extensionAt);
        }
    }
}

void ShortNameSearch::add(std::string_view listedName) {
    std::string_view romName;
    const Parts parts =
        listedParts(listedName, folders_, folderExtension_, withoutBlanks_, romName);
    noteTaken(listedName);
    if (romName.data() != listedName.data() && romName != listedName) // a folder's
        noteTaken(romName);
    if (!parts.shortened) {
        if (platform::equalsNoCase(romName, shortName_)) {
            std::optional<std::string>& kept = romName == shortName_ ? keptExact_ : keptNoCase_;
            if (!kept || platform::lessNoCase(listedName, *kept))
                kept = std::string(listedName);
        }
        return;
    }
    const Head& head = parts.head;
    const std::string_view extension = parts.extension;
    for (Reading& reading : readings_) {
        const std::string_view readHead = std::string_view(shortName_).substr(0, reading.headSize);
        if (head.size != reading.headSize || !platform::equalsNoCase(head.view(), readHead) ||
            !platform::equalsNoCase(extension,
                                    std::string_view(shortName_).substr(reading.extensionAt)))
            continue;
        // only the first names in name order can be the one numbered so
        reading.first.offer(listedName);
    }
}

void ShortNameSearch::noteTaken(std::string_view name) {
    for (Reading& reading : readings_) {
        const int number =
            formNumber(name, std::string_view(shortName_).substr(0, reading.headSize),
                       std::string_view(shortName_).substr(reading.extensionAt));
        if (number == reading.number)
            reading.numberTaken = true;
        else if (number > 0 && number < reading.number)
            reading.takenBelow.push_back(number);
    }
}

std::optional<std::string> ShortNameSearch::found() {
    std::optional<std::string> exact = keptExact_, noCase = keptNoCase_;
    for (Reading& reading : readings_) {
        if (reading.numberTaken)
            continue;
        std::vector<int>& below = reading.takenBelow;
        std::sort(below.begin(), below.end());
        below.erase(std::unique(below.begin(), below.end()), below.end());
        // the place in name order of the entry that got the number
        const std::size_t place = static_cast<std::size_t>(reading.number) - below.size();
        const std::optional<std::string> taken = reading.first.take(place);
        if (!taken)
            continue;
        const std::string& name = *taken;
        const RomEntry entry =
            folders_ ? folderRomEntry(name, folderExtension_) : fileRomEntry(name);
        Head head;
        shortHead(entry.romName, head);
        std::optional<std::string>& best =
            shortForm(head.view(), reading.number, entry.extension) == shortName_ ? exact : noCase;
        if (!best || platform::lessNoCase(name, *best))
            best = name;
    }
    return exact ? exact : noCase;
}

std::string shortNameExtension(std::string_view romName) {
    const Characters characters(romName);
    if (characters.count() < 6 + 3)
        return {};
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i)
        at = characters.next(at);
    if (romName[at] != '~')
        return {};
    const std::size_t digits = ++at;
    while (at < romName.size() && romName[at] >= '0' && romName[at] <= '9')
        ++at;
    if (at == digits || at >= romName.size() || romName[at] != '.')
        return {};
    return std::string(romName.substr(at + 1));
}

bool keepsItsName(const RomEntry& entry) {
    return !shortHead(entry.romName);
}

std::string numberingPrefix(std::string_view romName) {
    // Five bytes hold at most five characters, so every name sharing the first five
    // characters shares them, however its characters are counted.
    return std::string(romName.substr(0, 5));
}

bool beginsWithPrefix(std::string_view listedName, std::string_view prefix, bool withoutBlanks) {
    if (!withoutBlanks)
        return listedName.size() >= prefix.size() &&
               platform::equalsNoCase(listedName.substr(0, prefix.size()), prefix);
    std::size_t at = 0;
    for (const char c : prefix) {
        while (withoutBlanks && at < listedName.size() && listedName[at] == ' ')
            ++at;
        if (at == listedName.size() ||
            platform::lowerAscii(listedName[at]) != platform::lowerAscii(c))
            return false;
        ++at;
    }
    return true;
}

} // namespace pelox::launchfile
