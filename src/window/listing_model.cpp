/*
 * Serves one list out of two stores: row numbers below rows.size() mean the listing's own rows,
 * and the numbers after them index the shared names. show() swaps the whole listing inside a model
 * reset, while keepShowing() replaces only the names and tells no view. shown_.names is kept
 * non-null throughout, as name(), rowOf() and rowCount() dereference it unchecked.
 */
#include "window/listing_model.h"

#include "platform/names.h"
#include "window/artwork.h"
#include "window/byte_text.h"

#include <algorithm>

namespace pelox::window {

ListingModel::ListingModel(QObject* parent)
    : QAbstractListModel(parent), openFolder_(openFolderPixmap(16)),
      closedFolder_(closedFolderPixmap(16)) {
    openFolder_.addPixmap(openFolderPixmap(32));
    closedFolder_.addPixmap(closedFolderPixmap(32));
    shown_.names = std::make_shared<const std::vector<std::string>>();
}

void ListingModel::show(Listing listing) {
    if (!listing.names)
        listing.names = std::make_shared<const std::vector<std::string>>();
    beginResetModel();
    shown_ = std::move(listing);
    endResetModel();
}

void ListingModel::keepShowing(controls::Names sameNames) {
    if (sameNames)
        shown_.names = std::move(sameNames);
}

// The row must lie between 0 and rowCount() - 1. With 3 rows of its own, row 5 is names[2].
const std::string& ListingModel::name(int row) const {
    const auto at = static_cast<std::size_t>(row);
    return at < shown_.rows.size() ? shown_.rows[at].name
                                   : (*shown_.names)[at - shown_.rows.size()];
}

// Own rows are searched first, so they win over a shared name that is equal.
int ListingModel::rowOf(const std::string& name) const {
    for (std::size_t i = 0; i < shown_.rows.size(); ++i) {
        if (shown_.rows[i].name == name)
            return static_cast<int>(i);
    }
    // a listing is sorted by platform::lessNoCase, so the name is found without a look at each
    const std::vector<std::string>& names = *shown_.names;
    const auto at = std::lower_bound(names.begin(), names.end(), name, platform::lessNoCase);
    // lower_bound stops at the first name not sorted before the wanted one, which can be another
    // name or the end.
    if (at == names.end() || *at != name)
        return -1;
    return static_cast<int>(shown_.rows.size()) + static_cast<int>(at - names.begin());
}

// A flat list: only the invalid root index has children.
int ListingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.rows.size() + shown_.names->size());
}

QVariant ListingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const auto at = static_cast<std::size_t>(index.row());
    const bool own = at < shown_.rows.size();
    const Kind kind = own ? shown_.rows[at].kind : shown_.kind;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return textOfBytes(name(index.row()));
    case Qt::DecorationRole:
        if (kind == Kind::File)
            return {};
        return kind == Kind::OpenFolder ? openFolder_ : closedFolder_;
    case DepthRole:
        return own ? shown_.rows[at].depth : shown_.depth;
    default:
        return {};
    }
}

} // namespace pelox::window
