/*
 * Checks how the options of a model are spread over pages of eight and what becomes of them while
 * hidden. Each test writes model files into the home, starts the front end there, turns pages and
 * compares the options on show. Ticks and list choices live in slots numbered across the pages, so
 * slot 8 is the first option of the second page. The last test switches emulators to show that no
 * slot keeps a list from the model before.
 */
#include "support/front_end_fixture.h"

#include <filesystem>

using namespace pelox;
using controls::Controls;
using test::crlf;
using test::ModelOption;
using test::readFile;

namespace {

const ModelOption SizeList{"Size", "", {{"1x", "-1"}, {"2x", "-2"}, {"3x", "-3"}}};

} // namespace

namespace {

class Pages : public test::FrontEndTest {
protected:
    // One test calls this repeatedly in the same home, so the config file goes first: settings
    // saved for an earlier set of options would otherwise be read with the new one.
    void load(const std::vector<ModelOption>& options) {
        home.write("emu.mdl", test::modelText({"rom"}, "emu", 1, options));
        std::filesystem::remove(home / "emu.pxc");
        startIn(home.path());
    }
    // Both ends count, from 1: captions(9, 9) is one name.
    std::vector<std::string> captions(int first, int last) {
        std::vector<std::string> names;
        for (int i = first; i <= last; ++i)
            names.push_back("Option " + std::to_string(i));
        return names;
    }
};

} // namespace

TEST_F(Pages, TurnEightAtATimeWithoutWrapping) {
    struct Case {
        int options;
        // The last page stands twice because one more Next must leave it on show: 9 options give 1
        // to 8, then 9, then 9 again.
        std::vector<std::vector<std::string>> pages; // shown after each further Next
    };
    const std::vector<Case> cases = {
        {0, {{}, {}}},
        {8, {captions(1, 8), captions(1, 8)}},
        {9, {captions(1, 8), captions(9, 9), captions(9, 9)}},
        {20, {captions(1, 8), captions(9, 16), captions(17, 20), captions(17, 20)}},
        {32,
         {captions(1, 8), captions(9, 16), captions(17, 24), captions(25, 32), captions(25, 32)}},
    };
    for (const Case& c : cases) {
        load(test::plainOptions(c.options));
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            EXPECT_EQ(shownOptions(), c.pages[page]) << c.options << " options, page " << page;
            frontEnd().nextPage();
        }
        // Goes back as often as it went forward, which is more than there are pages, so Previous
        // is also tried on the first page. The test before the decrement lets the unsigned counter
        // stop at 0.
        for (std::size_t page = c.pages.size(); page-- > 0;)
            frontEnd().previousPage();
        EXPECT_EQ(shownOptions(), c.pages[0]) << c.options << " options, back to the first";
        EXPECT_EQ(state().PageStart, 1);
    }
}

TEST_F(Pages, AHiddenOptionKeepsItsTickAndChoice) {
    std::vector<ModelOption> options = test::plainOptions(8);
    options.push_back(SizeList);
    load(options);
    controls().Check1[0].setValue(1);
    frontEnd().nextPage();
    EXPECT_EQ(shownOptions(), std::vector<std::string>{"Size [1x|2x|3x]"});
    controls().List1[8].setListIndex(2);
    controls().Check1[8].setValue(1);
    frontEnd().previousPage();
    EXPECT_EQ(controls().Check1[0].value(), 1);
    EXPECT_FALSE(controls().List1[8].visible());
    EXPECT_EQ(controls().List1[8].listIndex(), 2);

    frontEnd().saveSettings(); // hidden options are saved like shown ones
    // After the two folders come eight ticks, then the ninth option's tick and its choice. The
    // choice is stored counting from 1, so list index 2 becomes " 3 ".
    EXPECT_EQ(readFile(home / "emu.pxc"),
              crlf({"**** emu.mdl config file ****", home.path(), home.path(), " 1 ", " 0 ", " 0 ",
                    " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 1 ", " 3 "}));
}

TEST_F(Pages, ANewEmulatorShowsOnlyItsOwnOptionsAndLists) {
    std::vector<ModelOption> twenty = test::plainOptions(20);
    // These slots hold lists in the old model but plain options in the new one, whose lists sit at
    // 1, 2 and 10. A list not cleared on the switch would show up in 0, 5 or 13.
    for (int i : {0, 5, 13})
        twenty[static_cast<std::size_t>(i)] = {"Old list", "", {{"old a", "-a"}, {"old b", "-b"}}};
    home.write("a.mdl", test::modelText({"rom"}, "a", 1, twenty));

    std::vector<ModelOption> twelve = test::plainOptions(12);
    for (int i : {1, 2, 10})
        twelve[static_cast<std::size_t>(i)] = {"New " + std::to_string(i + 1),
                                               "",
                                               {{"new x", "-x"}, {"new y", "-y"}, {"new z", "-z"}}};
    home.write("b.mdl", test::modelText({"rom"}, "b", 1, twelve));
    home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 1 "}));

    startIn(home.path());
    frontEnd().nextEmulator();
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    EXPECT_EQ(shownOptions(),
              (std::vector<std::string>{"Option 1", "New 2 [new x|new y|new z]",
                                        "New 3 [new x|new y|new z]", "Option 4", "Option 5",
                                        "Option 6", "Option 7", "Option 8"}));
    // Goes past the twelve options in use, so leftovers in slots that are not on show are found
    // too.
    for (std::size_t k = 0; k < Controls::SlotCount; ++k) {
        const bool list = k == 1 || k == 2 || k == 10;
        EXPECT_EQ(controls().List1[k].listCount(), list ? 3 : 0) << "slot " << k;
    }
    frontEnd().nextPage();
    EXPECT_EQ(shownOptions(),
              (std::vector<std::string>{"Option 9", "Option 10", "New 11 [new x|new y|new z]",
                                        "Option 12"}));
}
