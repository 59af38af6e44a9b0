/*
 * Presents an item view to screen readers as a list whose children are the rows under its root
 * index. Row interfaces are made on first request and registered with Qt, while the list keeps
 * their ids by row. A change to the model's rows drops them all, and the next request makes new
 * ones. Each row item reads its text, place and state from the view when asked, and both levels
 * take their description from the current announcement.
 */
#include "window/accessible_list.h"

#include "window/accessibility.h"

#include <QAbstractItemView>

namespace pelox::window {

AccessibleList::AccessibleList(QAbstractItemView* view)
    : QAccessibleWidget(view, QAccessible::List) {
    QAbstractItemModel* model = view->model();
    const auto forget = [this] { forgetItems(); };
    // An item knows only its row number, so a change of rows would leave it speaking for another
    // entry: after an insert at row 0, the entry of row 2 is in row 3.
    reset_ = QObject::connect(model, &QAbstractItemModel::modelReset, forget);
    inserted_ = QObject::connect(model, &QAbstractItemModel::rowsInserted, forget);
    removed_ = QObject::connect(model, &QAbstractItemModel::rowsRemoved, forget);
    moved_ = QObject::connect(model, &QAbstractItemModel::rowsMoved, forget);
    layout_ = QObject::connect(model, &QAbstractItemModel::layoutChanged, forget);
}

AccessibleList::~AccessibleList() {
    // The lambdas capture this and are tied to no receiver object, so the model would go on
    // calling them after the list is gone.
    for (const auto& connection : {reset_, inserted_, removed_, moved_, layout_})
        QObject::disconnect(connection);
    forgetItems();
}

QAbstractItemView* AccessibleList::view() const {
    return static_cast<QAbstractItemView*>(widget());
}

void AccessibleList::forgetItems() {
    // The map is emptied before any interface is deleted, so a lookup during the deletions finds
    // no id that is about to go.
    const auto items = std::move(items_);
    items_.clear();
    for (const auto& [row, id] : items)
        QAccessible::deleteAccessibleInterface(id);
}

int AccessibleList::childCount() const {
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

QAccessibleInterface* AccessibleList::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = items_.find(index); found != items_.end())
        return QAccessible::accessibleInterface(found->second);
    auto* item = new AccessibleListItem(view(), index);
    // Registering hands the item to Qt's cache, so it is deleted through its id, not directly.
    items_[index] = QAccessible::registerAccessibleInterface(item);
    return item;
}

int AccessibleList::indexOfChild(const QAccessibleInterface* child) const {
    // The role and parent are checked first because the cast below is unchecked.
    if (!child || child->role() != QAccessible::ListItem || child->parent() != this)
        return -1;
    return static_cast<const AccessibleListItem*>(child)->row();
}

QAccessibleInterface* AccessibleList::childAt(int x, int y) const {
    const QPoint inside = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(inside);
    return index.isValid() ? child(index.row()) : nullptr;
}

// Pointers to the row's old item are dead after this; child() finds no entry and registers a new
// one, or gives nullptr for a row out of range.
QAccessibleInterface* AccessibleList::renewItem(int row) {
    if (const auto found = items_.find(row); found != items_.end()) {
        const QAccessible::Id id = found->second;
        items_.erase(found);
        QAccessible::deleteAccessibleInterface(id);
    }
    return child(row);
}

QString AccessibleList::text(QAccessible::Text which) const {
    if (which == QAccessible::Description) {
        // An announcement on a row is not found here, as the list itself is looked up with row -1.
        if (QString told = announcedOn(*this); !told.isEmpty())
            return told;
    }
    return QAccessibleWidget::text(which);
}

QAccessibleInterface* AccessibleList::currentItem() const {
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? child(current.row()) : nullptr;
}

AccessibleListItem::AccessibleListItem(QAbstractItemView* view, int row) : view_(view), row_(row) {}

bool AccessibleListItem::isValid() const {
    return view_ && view_->model() && row_ < view_->model()->rowCount(view_->rootIndex());
}

// Needs a live view with a model, so callers check isValid() first.
QModelIndex AccessibleListItem::index() const {
    return view_->model()->index(row_, 0, view_->rootIndex());
}

QWindow* AccessibleListItem::window() const {
    return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleListItem::parent() const {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString AccessibleListItem::text(QAccessible::Text which) const {
    if (!isValid())
        return {};
    switch (which) {
    case QAccessible::Name:
        return index().data().toString();
    case QAccessible::Description:
        return announcedOn(*this);
    default:
        return {};
    }
}

QRect AccessibleListItem::rect() const {
    if (!isValid())
        return {};
    const QRect shown = view_->visualRect(index());
    return QRect(view_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

QAccessible::State AccessibleListItem::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QModelIndex at = index();
    state.selectable = true;
    state.focusable = true;
    state.selected = view_->selectionModel()->isSelected(at);
    // A view keeps its current index without the keyboard focus, so both are required.
    state.focused = view_->hasFocus() && view_->currentIndex() == at;
    if (!view_->viewport()->rect().intersects(view_->visualRect(at)) || !view_->isVisible())
        state.invisible = true;
    return state;
}

} // namespace pelox::window
