/*
 * Compares the rows as converted text and stops at the first difference, before any row is
 * touched.
 */
#include "window/combo_items.h"

#include "window/byte_text.h"

namespace pelox::window {

void showItems(QComboBox& box, const std::vector<std::string>& items) {
    bool same = box.count() == static_cast<int>(items.size());
    for (int i = 0; same && i < box.count(); ++i)
        same = box.itemText(i) == textOfBytes(items[static_cast<std::size_t>(i)]);
    if (same)
        return;
    // Refilling loses the selection, so the caller sets the current index afterwards.
    box.clear();
    for (const std::string& item : items)
        box.addItem(textOfBytes(item));
}

} // namespace pelox::window
