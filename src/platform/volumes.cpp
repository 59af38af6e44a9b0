#include "platform/volumes.h"

#include "platform/internal.h"
#include "platform/names.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace pelox::platform {
namespace {

// The kernel writes a blank, tab, new line or backslash in a mount point as \ and three octal
// digits.
std::string unescapeMountField(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        // The bound keeps all three digits inside the field; a backslash without them is copied as
        // it stands.
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// How long a listing of every volume waits for its looks, all of them together.
constexpr std::chrono::milliseconds LookWait{300};

// Whether each volume answers, every one looked at in a thread of its own. One still silent
// after LookWait is taken at the list's word, as a network share is: a disk or a share that
// hangs never holds the window while it starts, and its folder list says that it does not
// answer. The threads of such looks end when their volume answers, and nothing waits for them.
std::vector<bool> answering(const std::vector<ListedVolume>& volumes) {
    struct Looks {
        std::mutex mutex;
        std::condition_variable ended;
        std::vector<int> answers; // -1 while its look runs
        std::size_t running = 0;
    };
    const auto looks = std::make_shared<Looks>();
    looks->answers.assign(volumes.size(), -1);
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        if (volumes[i].look == ListedVolume::Look::Never) {
            looks->answers[i] = 1;
            continue;
        }
        {
            const std::lock_guard lock(looks->mutex);
            ++looks->running;
        }
        const auto look = [looks, i, root = volumes[i].root] {
            const bool answers = volumeAnswers(root);
            const std::lock_guard lock(looks->mutex);
            looks->answers[i] = answers ? 1 : 0;
            --looks->running;
            looks->ended.notify_all();
        };
        try {
            std::thread(look).detach();
        } catch (const std::system_error&) {
            look(); // no thread to be had: looked at here
        }
    }
    std::unique_lock lock(looks->mutex);
    looks->ended.wait_for(lock, LookWait, [&] { return looks->running == 0; });
    std::vector<bool> answering;
    for (const int answer : looks->answers)
        answering.push_back(answer != 0);
    return answering;
}

} // namespace

std::vector<std::string> mountedVolumes() {
    return orPlatformError("cannot list the volumes", [] {
        std::vector<ListedVolume> volumes = listedVolumes();
        const std::vector<bool> answers = answering(volumes);
        std::vector<std::string> roots;
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            if (answers[i])
                roots.push_back(std::move(volumes[i].root));
        }
        return volumeOrder(std::move(roots));
    });
}

std::vector<std::string> volumeOrder(std::vector<std::string> roots) {
    std::sort(roots.begin(), roots.end(), [](const std::string& a, const std::string& b) {
        if ((a == "/") != (b == "/"))
            return a == "/";
        return lessNoCase(a, b);
    });
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

FollowedVolumes::Read FollowedVolumes::take(std::vector<ListedVolume> listed) {
    Read read;
    // A table keeps its order as mounts come and go, so each is looked for where it was first.
    const auto find = [](const auto& all, std::size_t from, const auto& matches) {
        for (std::size_t step = 0; step < all.size(); ++step) {
            if (const auto& one = all[(from + step) % all.size()]; matches(one))
                return &one;
        }
        return static_cast<decltype(&all[0])>(nullptr);
    };
    std::vector<Followed> next;
    next.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        ListedVolume& volume = listed[i];
        const Followed* same = find(followed_, i, [&](const Followed& was) {
            return was.volume.identity == volume.identity && was.volume.root == volume.root;
        });
        read.changed = read.changed || !same || !(same->volume == volume);
        const Followed* atRoot = same ? same : find(followed_, i, [&](const Followed& was) {
            return was.volume.root == volume.root;
        });
        Followed followed{volume, atRoot && atRoot->answers};
        if (volume.look == ListedVolume::Look::Never)
            followed.answers = true;
        else if (!same || volume.look == ListedVolume::Look::Changes)
            read.toLookAt.push_back(volume);
        next.push_back(std::move(followed));
    }
    for (std::size_t i = 0; i < followed_.size(); ++i) {
        if (!find(listed, i,
                  [&](const ListedVolume& now) { return now.root == followed_[i].volume.root; }))
            read.went = true;
    }
    read.changed = read.changed || read.went || followed_.size() != next.size();
    followed_ = std::move(next);
    return read;
}

void FollowedVolumes::answered(const std::string& identity, bool answers) {
    for (Followed& followed : followed_) {
        if (followed.volume.identity == identity &&
            followed.volume.look != ListedVolume::Look::Never)
            followed.answers = answers;
    }
}

std::vector<std::string> FollowedVolumes::volumes() const {
    std::vector<std::string> roots;
    for (const Followed& followed : followed_) {
        if (followed.answers)
            roots.push_back(followed.volume.root);
    }
    return volumeOrder(std::move(roots));
}

std::vector<ListedVolume> listedFromMounts(const std::vector<Mount>& mounts) {
    std::vector<ListedVolume> listed{{"/", "", ListedVolume::Look::Never}};
    for (const Mount& mount : mounts) {
        if (mount.root == "/" || isSystemMount(mount))
            continue;
        listed.push_back(
            {mount.root, mount.id.empty() ? mount.type : mount.id,
             isNetworkMount(mount) ? ListedVolume::Look::Never : ListedVolume::Look::Once});
    }
    return listed;
}

int volumeOf(const std::string& path, const std::vector<std::string>& volumes) {
    int best = -1;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        // Nested roots can both cover a path: with "/" and "/home" listed, "/home/a" fits both and
        // the longer wins. Between equal lengths the earlier stays.
        if (rootCovers(volumes[i], path) &&
            (best < 0 || volumes[i].size() > volumes[static_cast<std::size_t>(best)].size()))
            best = static_cast<int>(i);
    }
    return best;
}

std::vector<Mount> parseMountTable(std::string_view text, bool mountinfo) {
    return orPlatformError("cannot read the mount table", [&] {
        // a blank, a tab, a carriage return, a vertical tab or a form feed; new lines end lines
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        std::vector<Mount> mounts;
        std::vector<std::string_view> fields;
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('\n'), text.size());
            const std::string_view line = text.substr(0, end);
            text.remove_prefix(std::min(end + 1, text.size()));
            fields.clear();
            for (std::size_t at = 0; at < line.size();) {
                if (blank(line[at])) {
                    ++at;
                    continue;
                }
                std::size_t fieldEnd = at + 1;
                while (fieldEnd < line.size() && !blank(line[fieldEnd]))
                    ++fieldEnd;
                fields.push_back(line.substr(at, fieldEnd - at));
                at = fieldEnd;
            }
            if (!mountinfo) {
                if (fields.size() >= 3)
                    mounts.push_back({unescapeMountField(fields[1]), std::string(fields[2]), {}});
                continue;
            }
            const auto separator =
                std::find(fields.begin() + std::min<std::ptrdiff_t>(std::ssize(fields), 6),
                          fields.end(), "-");
            if (fields.size() >= 5 && separator != fields.end() && separator + 1 != fields.end())
                mounts.push_back({unescapeMountField(fields[4]), std::string(*(separator + 1)),
                                  std::string(fields[0])});
        }
        return mounts;
    });
}

bool sameUserMounts(std::string_view before, std::string_view now) {
    if (before == now || before.empty() || now.empty())
        return before == now && !now.empty();
    // the lines that differ: past those the two begin with, and before those they end with
    std::size_t head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head])
        ++head;
    head = before.substr(0, head).rfind('\n') + 1; // 0 where there is none
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    // Whole lines, up to the first new line of the common end: the same place in both, so what
    // follows is alike in both.
    const auto lines = [&](std::string_view table) {
        const std::size_t end = table.find('\n', table.size() - tail);
        return table.substr(head, (end == std::string_view::npos ? table.size() : end + 1) - head);
    };
    const auto onlySystem = [](std::string_view differing) {
        const std::vector<Mount> mounts = parseMountTable(differing, true);
        return std::all_of(mounts.begin(), mounts.end(), isSystemMount);
    };
    return onlySystem(lines(before)) && onlySystem(lines(now));
}

bool isSystemMount(const Mount& mount) {
    static constexpr std::array<std::string_view, 5> systemRoots{"/proc", "/sys", "/dev", "/run",
                                                                 "/snap"};
    const std::string_view root = mount.root;
    for (std::string_view system : systemRoots) {
        if (root.starts_with(system) &&
            (root.size() == system.size() || root[system.size()] == '/'))
            return !root.starts_with("/run/media/");
    }
    static constexpr std::array<std::string_view, 6> systemTypes{"proc",   "sysfs",   "devtmpfs",
                                                                 "cgroup", "cgroup2", "autofs"};
    return std::find(systemTypes.begin(), systemTypes.end(), mount.type) != systemTypes.end();
}

bool isNetworkMount(const Mount& mount) {
    static constexpr std::array<std::string_view, 12> networkTypes{
        "nfs", "nfs4", "cifs", "smb3",      "smbfs",      "ncpfs",
        "afs", "ceph", "9p",   "glusterfs", "fuse.sshfs", "fuse.rclone"};
    return std::find(networkTypes.begin(), networkTypes.end(), mount.type) != networkTypes.end();
}

} // namespace pelox::platform
