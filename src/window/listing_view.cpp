#include "window/listing_view.h"

#include "window/cut_off_tip.h"
#include "window/keyboard.h"
#include "window/report.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

namespace pelox::window {
namespace {

// Indents each row by its depth, as the folder list draws its folder tree.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.adjust(indent(option, index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(option, index), 0);
    }

    // The whole name as a tip only when the row cannot show it.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const int decoration = item.features.testFlag(QStyleOptionViewItem::HasDecoration)
                                   ? item.decorationSize.width() + 4
                                   : 0;
        const int room = view->viewport()->width() - indent(option, index) - decoration - 6;
        return showWhenCutOff(*event, *view->viewport(), index.data().toString(), room);
    }

private:
    static int indent(const QStyleOptionViewItem& option, const QModelIndex& index) {
        return index.data(ListingModel::DepthRole).toInt() * option.fontMetrics.height() * 3 / 4;
    }
};

} // namespace

ListingView::ListingView(QWidget* parent) : QListView(parent), model_(new ListingModel(this)) {
    // The rows begin past the focus mark's reach, in the list's own colour.
    const int margin = std::max(0, FocusMarkWidth - frameWidth());
    setViewportMargins(margin, margin, margin, margin);
    setAutoFillBackground(true);
    setModel(model_);
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!showing_ && current.isValid())
                    act(current.row(), &ListingView::choose);
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            act(index.row(), &ListingView::open);
    });
    for (QTimer* timer : {&slow_, &silent_})
        timer->setSingleShot(true);
    connect(&slow_, &QTimer::timeout, this, [this] { say(QStringLiteral("Reading \u2026")); });
    connect(&silent_, &QTimer::timeout, this,
            [this] { say(QStringLiteral("The folder does not answer. Still waiting \u2026")); });
}

// Says nothing for an answer that comes at once, so a quick folder never flickers.
void ListingView::followWaiting() {
    if (waiting() && model_->shown().names->empty()) {
        if (!slow_.isActive() && !silent_.isActive() && notice_.isEmpty()) {
            slow_.start(controls::SlowAnswer);
            silent_.start(controls::NoAnswer);
        }
        return;
    }
    slow_.stop();
    silent_.stop();
    say({});
}

void ListingView::say(const QString& notice) {
    if (notice == notice_)
        return;
    notice_ = notice;
    setAccessibleDescription(notice);
    viewport()->update();
}

// Below the rows there are (the folder list's open folders), in the list's own colours.
void ListingView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (notice_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int rows = model_->rowCount();
    const int top = rows > 0 ? visualRect(model_->index(rows - 1)).bottom() + 1 : 0;
    const int margin = fontMetrics().averageCharWidth() / 2;
    painter.drawText(viewport()->rect().adjusted(margin, top + margin, -margin, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, notice_);
}

void ListingView::scheduleShow() {
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pending_)
            showNow();
    });
}

bool ListingView::showNow() {
    pending_ = false;
    if (isHidden()) {
        unread_ = true; // read when shown: the hidden home listing is not scanned for nothing
        return false;
    }
    unread_ = false;
    bool changed = false;
    showing_ = true; // the view moving its own highlight is no choice of the user's
    guarded(what(), [&] {
        // A click only moves the highlight, yet the control's update cannot say so: rows
        // that are still the same are not copied and reset again.
        // Rows read again while the user looks on (the folder changed on disk) keep the row at
        // the top where it was, and the highlight where it was does not pull the list to it.
        std::string topName, currentName;
        bool anchored = false;
        if (!stillShown(*model_)) {
            if (const QModelIndex top = indexAt(QPoint(1, 1)); top.isValid())
                topName = model_->name(top.row());
            if (currentIndex().isValid())
                currentName = model_->name(currentIndex().row());
            model_->show(readRows());
            changed = true;
            anchored = keepAtTop(topName);
        }
        const int row = currentRow();
        if (row < 0) {
            setCurrentIndex(QModelIndex());
            clearSelection();
        } else {
            setCurrentIndex(model_->index(row));
            const bool stayed =
                anchored && !currentName.empty() && model_->name(row) == currentName;
            if (!stayed)
                scrollTo(model_->index(row));
        }
    });
    showing_ = false;
    followWaiting();
    return changed;
}

bool ListingView::keepAtTop(const std::string& name) {
    const int row = name.empty() ? -1 : model_->rowOf(name);
    if (row < 0)
        return false;
    scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
    return true;
}

void ListingView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    if (unread_)
        showNow();
}

void ListingView::keyPressEvent(QKeyEvent* event) {
    if (!isEnter(*event)) {
        QListView::keyPressEvent(event);
        return;
    }
    if (currentIndex().isValid())
        act(currentIndex().row(), &ListingView::open);
    event->accept();
}

bool ListingView::rowStillShown() {
    return !pending_ || !showNow();
}

void ListingView::act(int row, void (ListingView::*action)(int)) {
    if (!rowStillShown())
        return; // the list changed under the pointer: what was aimed at is gone
    if (!guarded(what(), [&] { (this->*action)(row); }))
        showNow();
}

} // namespace pelox::window
