#pragma once

#include "frontend/front_end.h"
#include "frontend/host.h"
#include "platform/report.h"
#include "support/control_names.h"
#include "support/temp_folder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelox::test {

// One option of a model file: a plain switch, or a list when it has choices (name, command).
struct ModelOption {
    std::string caption;
    std::string switchText;
    std::vector<std::pair<std::string, std::string>> choices;
};

// The text of a model file, CR LF, with the three sections in their usual order.
std::string modelText(const std::vector<std::string>& extensions, const std::string& command,
                      int mode, const std::vector<ModelOption>& options);

// pelox.ini naming folder as home, with index as its third line.
std::string homeFileText(const std::string& folder, const std::string& index);

// n plain switches "Option 1" .. "Option n" with switches "-o1" ...
std::vector<ModelOption> plainOptions(int n);

// Records what the user is told and asked, says what it is told on standard error as the window
// does, and answers each question with answer (after whileAsked, when set: what happens while the
// question is open).
class RecordingHost : public frontend::Host {
public:
    ~RecordingHost() override;
    void tellUser(const std::string& message) override {
        told.push_back(message);
        platform::reportLine("pelox", message);
    }
    ChangedFileAnswer askAboutChangedFile(const std::string& path) override {
        asked.push_back(path);
        if (whileAsked)
            whileAsked(path);
        return answer;
    }
    void showUser(const std::string& message) override { shown.push_back(message); }
    void watchLaunch(int reportChannel) override { channels.push_back(reportChannel); }
    void endProgram() override { ++ended; }

    std::vector<std::string> told;
    std::vector<std::string> asked; // the files asked about, by path
    ChangedFileAnswer answer = ChangedFileAnswer::SaveOver;
    std::function<void(const std::string&)> whileAsked;
    std::vector<std::string> shown; // in a box alone
    std::vector<int> channels;      // the launches' report channels, closed at the end
    int ended = 0;
};

// A second copy of the program beside the front end under test: its own controls and host,
// started in folder. The current folder goes back to the first copy's when it ends.
class OtherCopy {
    InFolder inFolder_; // first: the controls open the folder the copy starts in

public:
    explicit OtherCopy(const std::string& folder);

    RecordingHost host;
    Controls controls;
    frontend::FrontEnd frontEnd{controls, host};
};

// A front end over its own controls, started in a folder of a temporary tree.
class FrontEndTest : public ::testing::Test {
protected:
    // Creates the controls in folder (as the program starting there) and runs start-up.
    void startIn(const std::string& folder);
    // Ends the running front end and starts a new one in folder, as a second start would.
    void restartIn(const std::string& folder) { startIn(folder); }
    // Hands over what the folders read since answered, as the window's event loop does.
    void settle();

    Controls& controls() { return *controls_; }
    frontend::FrontEnd& frontEnd() { return *frontEnd_; }
    const frontend::AppState& state() { return frontEnd_->state(); }

    // The visible option slots, as "caption" or "caption [item|item]" for a slot with its list.
    std::vector<std::string> shownOptions();

    TempFolder home;
    RecordingHost host;

private:
    std::unique_ptr<frontend::FrontEnd> frontEnd_;
    std::unique_ptr<Controls> controls_;
    std::optional<InFolder> inFolder_;
};

} // namespace pelox::test
