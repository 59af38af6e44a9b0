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
    shownReadings_ = control_.readings();
    std::vector<ListingModel::Row> rows;
    const int chain = chainLength();
    const std::vector<std::string>& subfolders = control_.names();
    rows.reserve(static_cast<std::size_t>(chain) + subfolders.size());
    for (int depth = 0; depth < chain; ++depth) {
        const std::string path = control_.entry(depth - chain);
        const std::string name = platform::lastComponent(path);
        rows.push_back({name.empty() ? path : name, depth, ListingModel::Kind::OpenFolder});
    }
    for (const std::string& name : subfolders)
        rows.push_back({name, chain, ListingModel::Kind::ClosedFolder});
    return rows;
}

// The path is read with the sub-folders, so the same reading means the same rows.
bool FolderListView::stillShown(const std::vector<ListingModel::Row>& shown) const {
    const std::uint64_t readings = control_.readings();
    if (readings == shownReadings_)
        return true;
    return readRows() == shown;
}

} // namespace pelox::window
