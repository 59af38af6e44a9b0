/*
 * Watches a message box and fits it to the screen after it is shown or resized. A box too tall has
 * its text shortened first, which resizes it and so brings another fit; one that is low enough is
 * only moved. The rounds end once the box fits or its text is down to three lines.
 */
#include "window/box_fit.h"

#include "window/screen_fit.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace pelox::window {
namespace {

// Puts the box's text in a scroll area as tall as the screen leaves it; shown already (the
// details opened under it), makes that shorter.
void scrollText(QMessageBox& box, int tooTall) {
    // The label is found by the name Qt gives it inside the box; without it or the grid layout,
    // the box stays as it is.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid)
        return;
    const int fewest = label->fontMetrics().height() * 3;
    if (auto* shown = box.findChild<QScrollArea*>(QStringLiteral("messageText"))) {
        if (shown->height() > fewest)
            shown->setFixedHeight(std::max(fewest, shown->height() - tooTall));
        return;
    }
    const int at = grid->indexOf(label);
    if (at < 0)
        return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    // Taken before the label moves into the area, which then sets its size.
    const QSize shown = label->size();
    grid->removeWidget(label);
    auto* area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("messageText"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(label);
    // The scroll bar's width is added so that the text keeps its own width and wraps as before.
    area->setFixedSize(shown.width() + area->verticalScrollBar()->sizeHint().width(),
                       std::max(fewest, shown.height() - tooTall));
    grid->addWidget(area, row, column, rows, columns);
}

class ScreenFit : public QObject {
public:
    // The box is the filter's parent, so the filter is deleted with it.
    explicit ScreenFit(QMessageBox& box) : QObject(&box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Deferred to the event loop, so the box has finished handling the event before it is
        // measured.
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { fit(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void fit() {
        if (!box_.isVisible() || !box_.screen())
            return;
        const QRect room = box_.screen()->availableGeometry();
        const QRect outside = box_.frameGeometry();
        if (outside.height() > room.height()) {
            scrollText(box_, outside.height() - room.height());
            return; // the box lays itself out anew, and is placed then
        }
        if (const QPoint at = placeOnScreen(outside.size(), outside.topLeft(), room);
            at != outside.topLeft())
            box_.move(at); // a window's place is its frame's
    }

    QMessageBox& box_;
};

} // namespace

// Nothing is measured here; the first fit follows the box's next show or resize.
void keepOnScreen(QMessageBox& box) {
    box.installEventFilter(new ScreenFit(box));
}

} // namespace pelox::window
