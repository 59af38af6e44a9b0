#include "window/accessibility.h"

#include "window/accessible_list.h"
#include "window/accessible_menu.h"
#include "window/line_view.h"
#include "window/listing_view.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <utility>

namespace pelox::window {
namespace {

constexpr const char* HiddenProperty = "peloxAccessibleHidden";
// the object name of a sibling that captions the control
constexpr const char* CaptionProperty = "peloxCaptionedBy";
constexpr const char* TellsChoiceProperty = "peloxTellsChoice";
constexpr const char* SeeThroughProperty = "peloxSeeThrough";

// A scroll area a reader should not meet: its content is read in its place.
QWidget* contentOf(QObject* object) {
    auto* area = qobject_cast<QScrollArea*>(object);
    return area && area->property(SeeThroughProperty).toBool() ? area->widget() : nullptr;
}

bool isHidden(const QAccessibleInterface* child) {
    return child && child->object() && child->object()->property(HiddenProperty).toBool();
}

// A plain container (the window, its client area): its children as Qt gives them, less the
// hidden ones. The window itself is read as a window, not as an unnamed panel.
class Container : public QAccessibleWidget {
public:
    explicit Container(QWidget* widget)
        : QAccessibleWidget(widget,
                            widget->isWindow() ? QAccessible::Window : QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> children = shownChildren();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(shownChildren().indexOf(child));
    }

    // Above the content of a scroll area that is seen through (in the area's viewport), the
    // area's own parent.
    QAccessibleInterface* parent() const override {
        QWidget* above = widget()->parentWidget();
        QWidget* area = above ? above->parentWidget() : nullptr;
        if (area && contentOf(area) == widget())
            return QAccessible::queryAccessibleInterface(area->parentWidget());
        return QAccessibleWidget::parent();
    }

private:
    QList<QAccessibleInterface*> shownChildren() const {
        QList<QAccessibleInterface*> children;
        for (int i = 0, count = QAccessibleWidget::childCount(); i < count; ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (QWidget* content = contentOf(child ? child->object() : nullptr))
                child = QAccessible::queryAccessibleInterface(content);
            if (child && !isHidden(child))
                children.push_back(child);
        }
        return children;
    }
};

// The chosen item of a drop-down as read-only text: AT-SPI carries no text value of its own,
// and readers take a drop-down's text as what it shows.
class ChosenItemText : public QAccessibleTextInterface {
public:
    explicit ChosenItemText(const QComboBox& box) : box_(box) {}

    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        return box_.currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(box_.currentText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    const QComboBox& box_;
};

// Tells a reader the drop-down anew when its item changed while it was closed (Up, Down, the
// wheel): an item chosen in the open list is read when the focus comes back to the box.
class ChoiceWatch : public QObject {
public:
    explicit ChoiceWatch(QComboBox& box) : QObject(&box), list_(box.view()) {
        box.installEventFilter(this);
        list_->installEventFilter(this);
    }

    void chosen() {
        if (!std::exchange(fromList_, false) && list_ && !list_->isVisible())
            retellFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::KeyPress)
            fromList_ = false;
        else if (watched == list_ && event->type() == QEvent::Hide)
            fromList_ = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> list_; // no narrower: it is compared while it is destroyed
    bool fromList_ = false;  // the list closed since the last key on the box
};

// A drop-down read as its chosen item, as Qt's bridge expects when it tells a change of the
// item as a change of the name; the caption reaches the reader as its label. Its one child is
// the list that drops down, as in Qt's own. A closed drop-down that the user changes says its
// new item: Orca speaks no change of a drop-down's name.
class DropDown : public QAccessibleWidget {
public:
    explicit DropDown(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox), itemText_(*box) {
        // once a box, as a reader may be given a new interface of it
        if (!box->property(TellsChoiceProperty).toBool()) {
            box->setProperty(TellsChoiceProperty, true);
            auto* watch = new ChoiceWatch(*box);
            QObject::connect(box, &QComboBox::activated, watch, &ChoiceWatch::chosen);
        }
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(&itemText_);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override {
        switch (which) {
        case QAccessible::Name:
        case QAccessible::Value:
            return box()->currentText();
        case QAccessible::Description:
            if (QString told = announcedOn(*this); !told.isEmpty())
                return told;
            return QAccessibleWidget::text(which);
        default:
            return QAccessibleWidget::text(which);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }

    // The caption: a label whose buddy the box is (QAccessibleWidget finds those), or the
    // sibling it was tied to.
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto relations = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Label))
            return relations;
        const QString caption = box()->property(CaptionProperty).toString();
        if (caption.isEmpty() || !box()->parentWidget())
            return relations;
        if (auto* widget =
                box()->parentWidget()->findChild<QWidget*>(caption, Qt::FindDirectChildrenOnly))
            relations.push_front(
                {QAccessible::queryAccessibleInterface(widget), QAccessible::Label});
        return relations;
    }

    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
    }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    ChosenItemText itemText_;
};

// A drawn line: no name, not even the title of the frame it is in.
class Separator : public QAccessibleWidget {
public:
    explicit Separator(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Separator) {}

    QString text(QAccessible::Text which) const override {
        return which == QAccessible::Name ? QString() : QAccessibleWidget::text(which);
    }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
    if (!object)
        return nullptr;
    if (className == QLatin1String("QAction"))
        return makeMenuItem(static_cast<QAction*>(object));
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QListView")) {
        // file and folder lists; a drop-down's own list keeps Qt's interface
        auto* list = dynamic_cast<ListingView*>(widget);
        return list ? new AccessibleList(list) : nullptr;
    }
    if (className == QLatin1String("QComboBox")) {
        auto* box = static_cast<QComboBox*>(widget);
        return box->isEditable() ? nullptr : new DropDown(box);
    }
    // classes without a meta-object of their own reach here under QWidget's name
    if (className == QLatin1String("QWidget")) {
        if (dynamic_cast<LineView*>(widget))
            return new Separator(widget);
        return new Container(widget);
    }
    return nullptr;
}

// What a screen reader has been told: where the focus is, and the announcement on it.
struct Told {
    QAccessible::Id focus = 0;
    int quiet = 0; // QuietFocus objects alive
    // the announcement, on a widget or on the row of a list
    QPointer<QWidget> noted;
    int notedRow = -1;
    QString note;
    bool ownDescription = false; // the widget's own description gave way to the note
    QString description;
    bool describing = false; // the note set as a widget's description: no event of it is told
    QAccessible::UpdateHandler watch = nullptr;
};

Told& told() {
    static Told state;
    return state;
}

void filter(QAccessibleEvent* event);

void forward(QAccessibleEvent* event) {
    if (told().watch) {
        told().watch(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&filter);
}

bool hasOwnInterface(const QAccessibleInterface* iface) {
    return dynamic_cast<const DropDown*>(iface) || dynamic_cast<const AccessibleList*>(iface) ||
           dynamic_cast<const AccessibleListItem*>(iface);
}

// Where an announcement on iface is kept: its widget, and the row for a list's item.
std::pair<QWidget*, int> placeOf(const QAccessibleInterface& iface) {
    if (auto* item = dynamic_cast<const AccessibleListItem*>(&iface)) {
        QAccessibleInterface* list = item->parent();
        return {list ? qobject_cast<QWidget*>(list->object()) : nullptr, item->row()};
    }
    return {qobject_cast<QWidget*>(iface.object()), -1};
}

// Drops the interface of iface's object and makes a new one: a reader holds on to what it read
// of an object, and reads a new one whole.
QAccessibleInterface* renew(QAccessibleInterface* iface) {
    const auto [widget, row] = placeOf(*iface);
    if (!widget)
        return iface;
    if (row >= 0) {
        auto* list = dynamic_cast<AccessibleList*>(QAccessible::queryAccessibleInterface(widget));
        return list ? list->renewItem(row) : iface;
    }
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    return QAccessible::queryAccessibleInterface(widget);
}

void setDescription(QWidget& widget, const QString& description) {
    told().describing = true;
    widget.setAccessibleDescription(description);
    told().describing = false;
}

// The announcement leaves with the focus: the object it was on is made anew without it, so no
// reader keeps it as that object's description.
void takeBackNote() {
    Told& state = told();
    QPointer<QWidget> widget = std::exchange(state.noted, nullptr);
    const int row = std::exchange(state.notedRow, -1);
    state.note.clear();
    if (!widget)
        return;
    if (std::exchange(state.ownDescription, false))
        setDescription(*widget, std::exchange(state.description, QString()));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget.data());
    if (row >= 0 && iface)
        iface = iface->child(row);
    if (iface)
        renew(iface);
}

void tellFocus(QAccessibleInterface* target) {
    QAccessibleEvent focus(target, QAccessible::Focus);
    forward(&focus);
    told().focus = QAccessible::uniqueId(target);
}

// A focus other than the one told last is told, and the announcement left where it was.
void moveFocus(QAccessibleInterface* target) {
    if (QAccessible::uniqueId(target) == told().focus)
        return;
    tellFocus(target);
    takeBackNote();
}

// What has the focus for a reader: the widget, or a list's current item.
QAccessibleInterface* focusOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (auto* list = dynamic_cast<AccessibleList*>(iface)) {
        if (QAccessibleInterface* item = list->currentItem())
            return item;
    }
    return iface;
}

// The focus an event tells, or nullptr when it tells none: an item view tells one for its
// current item whenever that moves, even when a program moved it in a list without the focus.
QAccessibleInterface* focusTold(QAccessibleEvent* event) {
    if (auto* view = qobject_cast<QAbstractItemView*>(event->object())) {
        if (!view->hasFocus())
            return nullptr;
        if (dynamic_cast<AccessibleList*>(QAccessible::queryAccessibleInterface(view)))
            return focusOf(view);
    }
    return event->accessibleInterface();
}

void filter(QAccessibleEvent* event) {
    switch (event->type()) {
    case QAccessible::TableModelChanged:
        return; // Qt's tables took it in before the filter; the bridges read nothing of it
    case QAccessible::DescriptionChanged:
        if (told().describing)
            return;
        forward(event);
        return;
    case QAccessible::ValueChanged:
        // A switch refills every drop-down, hidden ones too, and each item told would flood
        // the reader: a hidden drop-down's item is told when it is shown.
        if (auto* box = qobject_cast<QComboBox*>(event->object()); box && !box->isVisible())
            return;
        forward(event);
        return;
    case QAccessible::ObjectShow:
        forward(event);
        if (auto* box = qobject_cast<QComboBox*>(event->object())) {
            QAccessibleValueChangeEvent item(box, box->currentText());
            forward(&item);
        }
        return;
    case QAccessible::Focus:
        // a list tells its item, then itself, on entering it: the item alone is told
        if (QAccessibleInterface* target = focusTold(event); target && told().quiet == 0)
            moveFocus(target);
        return;
    default:
        forward(event);
    }
}

// The focus is told again, as a new object that has the text as its description: Orca and NVDA
// read a new focus whole, at once, and neither drops it in a flood of other changes (Orca drops
// a change of a name or a description there unless it is on the focus, and speaks no change of
// the name of a drop-down or a list's item; a description change Qt tells with no text).
void tell(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->isActiveWindow())
        return;
    takeBackNote(); // first: it may make the focus's interface anew
    QAccessibleInterface* target = focusOf(focus);
    if (!target || !target->isValid())
        return;
    Told& state = told();
    if (!text.isEmpty()) {
        const auto [widget, row] = placeOf(*target);
        state.noted = widget;
        state.notedRow = row;
        state.note = text;
        if (widget && row < 0 && !hasOwnInterface(target)) {
            state.ownDescription = true;
            state.description = widget->accessibleDescription();
            setDescription(*widget, text);
        }
    }
    tellFocus(renew(target));
}

} // namespace

QString announcedOn(const QAccessibleInterface& iface) {
    const Told& state = told();
    if (!state.noted)
        return {};
    const auto [widget, row] = placeOf(iface);
    return widget == state.noted && row == state.notedRow ? state.note : QString();
}

// On the next turn of the event loop: the lists show what an operation put in them first, and
// the focus they move meanwhile is told with the announcement, once.
void announce(const QString& text) {
    auto quiet = std::make_shared<QuietFocus>();
    QTimer::singleShot(0, qApp, [text, quiet] { tell(text); });
}

void retellFocus() {
    announce(QString());
}

QuietFocus::QuietFocus() {
    ++told().quiet;
}

QuietFocus::~QuietFocus() {
    if (--told().quiet > 0 || QCoreApplication::closingDown())
        return;
    if (QWidget* focus = QApplication::focusWidget())
        if (QAccessibleInterface* target = focusOf(focus))
            moveFocus(target);
}

HeardFocus::HeardFocus() : quiet_(std::exchange(told().quiet, 0)) {}

HeardFocus::~HeardFocus() {
    told().quiet += quiet_;
}

void watchToldEvents(QAccessible::UpdateHandler watch) {
    told().watch = watch;
}

void tellReader(QAccessibleEvent& event) {
    filter(&event);
}

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        QAccessible::installUpdateHandler(&filter);
        return true;
    }();
    (void)installed;
}

void hideFromAccessibility(QWidget& widget) {
    widget.setProperty(HiddenProperty, true);
}

void seeThrough(QScrollArea& area) {
    area.setProperty(SeeThroughProperty, true);
}

void labelWith(QWidget& dropDown, QWidget& caption) {
    dropDown.setProperty(CaptionProperty, caption.objectName());
}

} // namespace pelox::window
