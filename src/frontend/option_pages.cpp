/*
 * Shows the options of the loaded model a page at a time. An option keeps its own check box and
 * list whatever the page, so turning a page hides one run of slots and shows the next, with
 * PageStart marking the first option of the run. Options count from 1 and slots from 0: option 9
 * uses slot 8.
 */
#include "frontend/front_end.h"

#include <algorithm>

namespace pelox::frontend {

void FrontEnd::buildOptionPanel() {
    // Goes over all slots, not just the new model's, since the model before may have had more
    // options.
    for (int k = 0; k < Controls::SlotCount; ++k) {
        controls_.Check1[static_cast<std::size_t>(k)].setVisible(false);
        controls_.List1[static_cast<std::size_t>(k)].setVisible(false);
    }
    const int count = state_.optionCount();
    for (int i = 1; i <= count; ++i) {
        if (!state_.isList(i))
            continue;
        ListBox& list = controls_.List1[static_cast<std::size_t>(i - 1)];
        // Adds to what the list holds, so loadEmulator empties the lists before it calls this.
        for (int j = 1; j <= state_.ListItemCount[static_cast<std::size_t>(i)]; ++j)
            list.addItem(
                state_.ListItemName[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)]);
    }
    for (int i = 1; i <= std::min(count, PageSize); ++i) {
        CheckBox& check = controls_.Check1[static_cast<std::size_t>(i - 1)];
        check.setCaption(state_.OptionCaption[static_cast<std::size_t>(i)]);
        check.setVisible(true);
        controls_.List1[static_cast<std::size_t>(i - 1)].setVisible(state_.isList(i));
    }
    state_.PageStart = 1;
}

void FrontEnd::showPage() {
    // With 20 options, the page that starts at 17 ends at 20, not 24.
    const int last = std::min(state_.PageStart + PageSize - 1, state_.optionCount());
    for (int i = state_.PageStart; i <= last; ++i) {
        CheckBox& check = controls_.Check1[static_cast<std::size_t>(i - 1)];
        check.setCaption(state_.OptionCaption[static_cast<std::size_t>(i)]);
        check.setVisible(true);
        if (state_.isList(i))
            controls_.List1[static_cast<std::size_t>(i - 1)].setVisible(true);
    }
}

void FrontEnd::hidePage() {
    const int last = std::min(state_.PageStart + PageSize - 1, Controls::SlotCount);
    for (int i = state_.PageStart; i <= last; ++i) {
        controls_.Check1[static_cast<std::size_t>(i - 1)].setVisible(false);
        controls_.List1[static_cast<std::size_t>(i - 1)].setVisible(false);
    }
}

void FrontEnd::nextPage() {
    asFrontEndError([&] {
        // With 8 options the first page is the last, as 8 < 1 + 8; a ninth lets the page move to
        // 9.
        if (state_.optionCount() < state_.PageStart + PageSize)
            return;
        // hidePage goes by PageStart, so it must run before PageStart moves.
        hidePage();
        state_.PageStart += PageSize;
        showPage();
    });
}

void FrontEnd::previousPage() {
    asFrontEndError([&] {
        if (state_.PageStart - PageSize <= 0)
            return;
        hidePage();
        state_.PageStart = std::max(state_.PageStart - PageSize, 1);
        showPage();
    });
}

} // namespace pelox::frontend
