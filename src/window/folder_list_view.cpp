#include "window/folder_list_view.h"

#include "platform/folders.h"
#include "window/follow.h"

namespace pelox::window {

FolderListView::FolderListView(controls::FolderList& control, QWidget* parent)
    : ListingView(parent), control_(control) {
    follow(control.updated, this, &FolderListView::scheduleShow);
    scheduleShow();
}

int FolderListView::entryOfRow(int row) const {
    return row - chainLength();
}

int FolderListView::rowOfEntry(int entry) const {
    return entry + chainLength();
}

std::vector<ListingModel::Row> FolderListView::readRows() const {
    std::vector<ListingModel::Row> rows;
    const int chain = chainLength();
    const int subfolders = control_.listCount();
    rows.reserve(static_cast<std::size_t>(chain + subfolders));
    for (int depth = 0; depth < chain; ++depth) {
        const std::string path = control_.entry(depth - chain);
        const std::string name = platform::lastComponent(path);
        rows.push_back({name.empty() ? path : name, depth, ListingModel::Kind::OpenFolder});
    }
    for (int i = 0; i < subfolders; ++i)
        rows.push_back(
            {platform::lastComponent(control_.entry(i)), chain, ListingModel::Kind::ClosedFolder});
    return rows;
}

} // namespace pelox::window
