#include "window/accessibility.h"

#include "window/line_view.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QVariant>

namespace pelox::window {
namespace {

constexpr const char* HiddenProperty = "peloxAccessibleHidden";
// the object name of a sibling that captions the control
constexpr const char* CaptionProperty = "peloxCaptionedBy";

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

private:
    QList<QAccessibleInterface*> shownChildren() const {
        QList<QAccessibleInterface*> children;
        for (int i = 0, count = QAccessibleWidget::childCount(); i < count; ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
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

// A drop-down read as its caption, with the chosen item as its value and its text; its one
// child is the list that drops down, as in Qt's own.
class DropDown : public QAccessibleWidget {
public:
    explicit DropDown(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox), itemText_(*box) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(&itemText_);
        return QAccessibleWidget::interface_cast(type);
    }

    // The name is the widget's own, else its label's (QAccessibleWidget finds a buddy).
    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(which);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }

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
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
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

} // namespace

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    (void)installed;
}

void hideFromAccessibility(QWidget& widget) {
    widget.setProperty(HiddenProperty, true);
}

void labelWith(QWidget& dropDown, QWidget& caption) {
    dropDown.setProperty(CaptionProperty, caption.objectName());
}

} // namespace pelox::window
