#include "window/listing_model.h"

#include "window/artwork.h"
#include "window/byte_text.h"

namespace pelox::window {

ListingModel::ListingModel(QObject* parent)
    : QAbstractListModel(parent), openFolder_(openFolderPixmap(16)),
      closedFolder_(closedFolderPixmap(16)) {
    openFolder_.addPixmap(openFolderPixmap(32));
    closedFolder_.addPixmap(closedFolderPixmap(32));
}

void ListingModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ListingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ListingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return textOfBytes(row.name);
    case Qt::DecorationRole:
        if (row.kind == Kind::File)
            return {};
        return row.kind == Kind::OpenFolder ? openFolder_ : closedFolder_;
    case DepthRole:
        return row.depth;
    default:
        return {};
    }
}

} // namespace pelox::window
