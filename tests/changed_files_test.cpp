// A save that meets a file changed behind it: a file gone is written anew, a file changed by
// another program is written over only when the user says so, once a file in one user action.
#include "platform/folders.h"
#include "support/front_end_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace pelox;
using test::crlf;
using test::readFile;
using Answer = frontend::Host::ChangedFileAnswer;
namespace fs = std::filesystem;

namespace {

std::string in(const std::string& folder, const std::string& name) {
    return platform::joinPath(folder, name);
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Every entry, hidden ones too: a temporary file a write left behind shows here.
std::vector<std::string> allNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ChangedFiles : public test::FrontEndTest {
protected:
    // Hand Held (current, its first option ticked by the user) and Other beside it.
    void start(const std::string& folder) {
        fs::remove(in(folder, "Hand Held.pxc"));
        fs::remove(in(folder, "Other.pxc"));
        writeFile(
            in(folder, "Hand Held.mdl"),
            test::modelText({"gb"}, "hh", 1,
                            {{"Sound", "-s", {}}, {"Size", "", {{"1x", "-1"}, {"2x", "-2"}}}}));
        writeFile(in(folder, "Other.mdl"), test::modelText({"o"}, "o", 1, test::plainOptions(1)));
        writeFile(in(folder, "pelox.ini"), test::homeFileText(folder, " 1 "));
        startIn(folder);
        ASSERT_EQ(controls().Text1.text(), "Hand Held.mdl");
        controls().Check1[0].setValue(1);
        host.asked.clear();
        host.told.clear();
        host.ended = 0;
    }

    // The files as the window holds them, and as another program wrote them.
    std::string windowsSettings(const std::string& folder) {
        return crlf({"**** Hand Held.mdl config file ****", folder, folder, " 1 ", " 0 ", " 1 "});
    }
    static std::string othersSettings() {
        return crlf({"**** Hand Held.mdl config file ****", "/elsewhere", "/elsewhere", " 0 ",
                     " 1 ", " 2 "});
    }
    static std::string othersHomeFile(const std::string& folder) {
        return test::homeFileText(folder, " 2 ");
    }
};

struct SavePath {
    const char* name;
    std::function<void(frontend::FrontEnd&)> save;
    const char* shownAfter; // the switch goes on whatever the answer
    int ended;
};

const std::vector<SavePath> savePaths = {
    {"save settings", [](auto& f) { f.saveSettings(); }, "Hand Held.mdl", 0},
    {"next", [](auto& f) { f.nextEmulator(); }, "Other.mdl", 0},
    {"previous", [](auto& f) { f.previousEmulator(); }, "Hand Held.mdl", 0},
    {"exit", [](auto& f) { f.saveAndEnd(); }, "Hand Held.mdl", 1},
    // the window's unload and its destruction: one close
    {"closing",
     [](auto& f) {
         f.saveOnClosing();
         f.saveOnClosing();
     },
     "Hand Held.mdl", 0},
};

} // namespace

TEST_F(ChangedFiles, EverySavePathAsksOnceAFileForAChangeAndForNothingElse) {
    struct State {
        const char* what;
        // done to each of the two files, given what another program would write there
        std::function<void(const std::string& path, const std::string& others)> befall;
        bool asks;
    };
    const std::vector<State> states = {
        {"unchanged", [](const std::string&, const std::string&) {}, false},
        {"removed", [](const std::string& path, const std::string&) { fs::remove(path); }, false},
        {"changed",
         [](const std::string& path, const std::string& others) { writeFile(path, others); }, true},
        {"changed back to the same bytes",
         [](const std::string& path, const std::string& others) {
             const std::string before = readFile(path);
             writeFile(path, others);
             writeFile(path, before);
         },
         false},
    };
    const std::string settings = home / "Hand Held.pxc";
    const std::string homeFile = home / "pelox.ini";
    for (const SavePath& path : savePaths) {
        for (const State& state : states) {
            for (const Answer answer : {Answer::SaveOver, Answer::Keep}) {
                if (!state.asks && answer == Answer::Keep)
                    continue; // nothing is asked: the answer plays no part
                const bool keep = state.asks && answer == Answer::Keep;
                SCOPED_TRACE(std::string(path.name) + ", " + state.what + (keep ? ", kept" : ""));
                start(home.path());
                state.befall(settings, othersSettings());
                state.befall(homeFile, othersHomeFile(home.path()));
                host.answer = answer;
                path.save(frontEnd());

                const std::vector<std::string> asked{settings, homeFile};
                EXPECT_EQ(host.asked, state.asks ? asked : std::vector<std::string>{});
                EXPECT_TRUE(host.told.empty()) << host.told.front();
                EXPECT_EQ(readFile(settings),
                          keep ? othersSettings() : windowsSettings(home.path()));
                EXPECT_EQ(readFile(homeFile), keep ? othersHomeFile(home.path())
                                                   : test::homeFileText(home.path(), " 1 "));
                EXPECT_EQ(controls().Text1.text(), path.shownAfter);
                EXPECT_EQ(host.ended, path.ended);
            }
        }
    }
}

// "Keep" leaves the file unread: the next user action asks again, whichever path it saves by,
// and "save over" then ends it.
TEST_F(ChangedFiles, AfterKeepTheNextSaveAsksAgain) {
    const std::string settings = home / "Hand Held.pxc";
    for (const SavePath& path : savePaths) {
        SCOPED_TRACE(path.name);
        start(home.path());
        home.write("Hand Held.pxc", othersSettings());
        host.answer = Answer::Keep;
        frontEnd().saveSettings();
        path.save(frontEnd());
        EXPECT_EQ(host.asked, std::vector<std::string>(2, settings));
        EXPECT_EQ(readFile(settings), othersSettings());
    }

    start(home.path());
    home.write("Hand Held.pxc", othersSettings());
    host.answer = Answer::Keep;
    frontEnd().saveSettings();
    host.answer = Answer::SaveOver;
    frontEnd().saveSettings();
    frontEnd().saveSettings();
    EXPECT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(readFile(settings), windowsSettings(home.path()));
}

// The answer acts on the file as it is when it comes, says what it could not do, and never
// leaves a half-written file.
TEST_F(ChangedFiles, WhatHappensWhileTheQuestionIsOpenIsMetByTheAnswer) {
    struct Case {
        const char* what;
        std::function<void(const std::string& home)> whileAsked;
        Answer answer;
        // what the settings file holds afterwards, given the home; nothing: no file
        std::function<std::optional<std::string>(const std::string& home)> holds;
        std::vector<std::string> told; // each in the one message
    };
    const std::string third = crlf({"a third program's"});
    const std::vector<Case> cases = {
        {"changed again, saved over",
         [&](const std::string& h) { writeFile(in(h, "Hand Held.pxc"), third); },
         Answer::SaveOver,
         [&](const std::string& h) { return windowsSettings(h); },
         {}},
        {"changed again, kept",
         [&](const std::string& h) { writeFile(in(h, "Hand Held.pxc"), third); },
         Answer::Keep,
         [&](const std::string&) { return third; },
         {}},
#ifndef _WIN32 // the current folder cannot be removed there
        {"the home gone",
         [](const std::string& h) { fs::remove_all(h); },
         Answer::SaveOver,
         [](const std::string&) { return std::nullopt; },
         {"Hand Held.pxc", "pelox.ini"}},
#endif
        {"made read-only",
         [](const std::string& h) { test::makeReadOnly(in(h, "Hand Held.pxc")); },
         Answer::SaveOver,
         [](const std::string&) { return othersSettings(); },
         {"Hand Held.pxc"}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        const std::string h = home.makeFolder("home " + std::to_string(k));
        start(h);
        writeFile(in(h, "Hand Held.pxc"), othersSettings());
        host.answer = c.answer;
        host.whileAsked = [&](const std::string&) { c.whileAsked(h); };
        testing::internal::CaptureStderr();
        frontEnd().saveSettings();
        testing::internal::GetCapturedStderr();
        host.whileAsked = nullptr;
        EXPECT_EQ(host.asked, std::vector<std::string>{in(h, "Hand Held.pxc")});
        const std::optional<std::string> holds = c.holds(h);
        if (holds)
            EXPECT_EQ(readFile(in(h, "Hand Held.pxc")), *holds);
        else
            EXPECT_FALSE(test::exists(h));
        if (c.told.empty()) {
            EXPECT_TRUE(host.told.empty()) << host.told.front();
        } else {
            ASSERT_EQ(host.told.size(), 1u);
            for (const std::string& name : c.told)
                EXPECT_NE(host.told[0].find(name), std::string::npos) << host.told[0];
        }
        if (test::exists(h)) {
            test::makeWritable(in(h, "Hand Held.pxc"));
            EXPECT_EQ(allNames(h),
                      (std::vector<std::string>{".pelox.lock", "Hand Held.mdl", "Hand Held.pxc",
                                                "Other.mdl", "pelox.ini"}))
                << "no file left half-written beside them";
        }
    }
}
