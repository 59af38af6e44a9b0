/*
 * Writes the model and home files a front-end test starts from, and drives a real front end over
 * its own controls against a recording host. startIn() has to come first, since it creates the
 * controls and front end that the other fixture calls use. Folder reads answer later, so it ends
 * in settle(), which fails the test if one stays unanswered.
 */
#include "support/front_end_fixture.h"

#include "support/reads.h"

#include <unistd.h>

namespace pelox::test {

RecordingHost::~RecordingHost() {
    for (int channel : channels)
        close(channel);
}

std::string modelText(const std::vector<std::string>& extensions, const std::string& command,
                      int mode, const std::vector<ModelOption>& options) {
    std::string text = "-extentions\r\n" + std::to_string(extensions.size()) + "\r\n";
    for (const std::string& extension : extensions)
        text += extension + "\r\n";
    text += "-emulator command\r\n" + command + "\r\n" + std::to_string(mode) + "\r\n";
    text += "-command line options\r\n" + std::to_string(options.size()) + "\r\n";
    for (const ModelOption& option : options) {
        // A switch "Full" with "-f" becomes the lines Full, 0, tip, -f. With two choices, tip is
        // followed by -list-, title, note, 2 and then four lines, a name and a switch for each
        // choice.
        text += option.caption + "\r\n0\r\ntip\r\n";
        if (option.choices.empty()) {
            text += option.switchText + "\r\n";
            continue;
        }
        text += "-list-\r\ntitle\r\nnote\r\n" + std::to_string(option.choices.size()) + "\r\n";
        for (const auto& [name, switchText] : option.choices)
            text += name + "\r\n" + switchText + "\r\n";
    }
    return text;
}

std::string homeFileText(const std::string& folder, const std::string& index) {
    return crlf({"***** Pelox Configuration *****", "homedir= " + folder, index});
}

std::vector<ModelOption> plainOptions(int n) {
    std::vector<ModelOption> options;
    for (int i = 1; i <= n; ++i)
        options.push_back({"Option " + std::to_string(i), "-o" + std::to_string(i), {}});
    return options;
}

OtherCopy::OtherCopy(const std::string& folder) : inFolder_(folder) {
    frontEnd.startUp();
    EXPECT_TRUE(finishReads(controls));
}

void FrontEndTest::startIn(const std::string& folder) {
    // The front end was built on the controls, so it goes before them. The new controls wait until
    // the folder is entered, because they open the one current when they are made.
    frontEnd_.reset();
    controls_.reset();
    inFolder_.reset();
    inFolder_.emplace(folder);
    controls_ = std::make_unique<Controls>();
    frontEnd_ = std::make_unique<frontend::FrontEnd>(*controls_, host);
    frontEnd_->startUp();
    settle();
}

void FrontEndTest::settle() {
    EXPECT_TRUE(finishReads(*controls_)) << "a read has not answered";
}

std::vector<std::string> FrontEndTest::shownOptions() {
    std::vector<std::string> shown;
    for (std::size_t k = 0; k < Controls::SlotCount; ++k) {
        const CheckBox& check = controls_->Check1[k];
        const ListBox& list = controls_->List1[k];
        // Given a line of its own, so that a comparison with the expected slots fails on it.
        if (list.visible() && !check.visible())
            shown.push_back("(list without its check box in slot " + std::to_string(k) + ")");
        if (!check.visible())
            continue;
        std::string line = check.caption();
        if (list.visible()) {
            line += " [";
            for (std::size_t j = 0; j < list.items().size(); ++j)
                line += (j ? "|" : "") + list.items()[j];
            line += "]";
        }
        shown.push_back(line);
    }
    return shown;
}

} // namespace pelox::test
