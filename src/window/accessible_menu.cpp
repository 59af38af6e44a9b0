/*
 * Gives a menu action an accessibility interface whose answers are worked out from the live widget
 * and action at the time of the call. makeMenuItem finds the menu or menu bar that shows the
 * action and pairs the two in a MenuItem. Nothing is cached, so a changed caption, shortcut or
 * state shows at the next query. Either object may be destroyed while a reader still holds the
 * item, so the pointers are checked before they are used.
 */
#include "window/accessible_menu.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace pelox::window {
namespace {

// A doubled "&&" stands for a real ampersand, so it is parked as U+001F while the single ones are
// removed: "&Save && Quit" becomes "Save & Quit". Removing first would lose both kinds.
QString withoutAccessKey(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x1f"));
    caption.remove(u'&');
    caption.replace(u'\x1f', u'&');
    return caption;
}

// The letter after a single "&", as a reader names an access key.
QString accessKey(const QString& caption) {
    // The bound keeps at + 1 inside the caption, so a trailing "&" gives no key and an empty
    // caption skips the loop.
    for (qsizetype at = 0; at + 1 < caption.size(); ++at) {
        if (caption[at] != u'&')
            continue;
        if (caption[at + 1] != u'&')
            return caption.mid(at + 1, 1).toLower();
        // Steps over the second half of a "&&", which would otherwise pass for an access key:
        // "R&&&D" gives "d", "A&&B" gives nothing.
        ++at;
    }
    return {};
}

class MenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItem(QWidget* owner, QAction* action) : owner_(owner), action_(action) {}

    bool isValid() const override { return owner_ && action_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
    }
    // A submenu is the item's one child, so a reader goes from the item to the menu and from there
    // to its items.
    int childCount() const override { return action_ && action_->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && childCount() == 1
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Compared by the object behind the interface, not by the interface's own address.
        return child && childCount() == 1 && child->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text which) const override {
        if (!action_)
            return {};
        switch (which) {
        case QAccessible::Name:
            return withoutAccessKey(action_->text());
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        case QAccessible::Description:
            return action_->statusTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        QRect shown;
        if (auto* menu = qobject_cast<QMenu*>(owner_.data()))
            shown = menu->actionGeometry(action_);
        else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data()))
            shown = bar->actionGeometry(action_);
        // actionGeometry is in the owner's coordinates, while a reader expects those of the
        // screen.
        return QRect(owner_->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::Role role() const override {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.disabled = !action_->isEnabled();
        // An action can be visible in itself while its menu is closed, so the owner counts too.
        state.invisible = !action_->isVisible() || !owner_->isVisible();
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        state.hasPopup = action_->menu() != nullptr;
        state.focusable = !action_->isSeparator();
        QAction* active = nullptr;
        if (auto* menu = qobject_cast<QMenu*>(owner_.data()))
            active = menu->activeAction();
        else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data()))
            active = bar->activeAction();
        // action_ is not null here, so an owner without an active action leaves the item
        // unfocused.
        state.focused = active == action_;
        state.hotTracked = state.focused;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the action part lies at another address than the
        // object, and a void pointer cannot correct that later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        // doAction relies on this empty list to refuse separators and disabled actions.
        if (!action_ || action_->isSeparator() || !action_->isEnabled())
            return {};
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid() || !actionNames().contains(name))
            return;
        // An item with a submenu is made the active one of its owner, not triggered.
        if (action_->menu()) {
            if (auto* bar = qobject_cast<QMenuBar*>(owner_.data()))
                bar->setActiveAction(action_);
            else if (auto* menu = qobject_cast<QMenu*>(owner_.data()))
                menu->setActiveAction(action_);
            return;
        }
        // Triggering runs whatever is connected to the action, which may destroy the menu; owner_
        // is read afresh afterwards and is then null.
        action_->trigger();
        if (auto* menu = qobject_cast<QMenu*>(owner_.data()))
            menu->hide();
    }
    // Orca reads "access key;path;shortcut" as GTK gives it; a shortcut on its own it takes
    // for the path, which it does not read in a menu.
    QStringList keyBindingsForAction(const QString& name) const override {
        if (!action_ || name != pressAction() || action_->shortcut().isEmpty())
            return {};
        // The empty second entry holds the path's place. "&Open" with Ctrl+O gives "o", "" and
        // "Ctrl+O"; without an access key the first is empty too.
        return {accessKey(action_->text()), QString(),
                action_->shortcut().toString(QKeySequence::NativeText)};
    }

private:
    // These become null by themselves when the object is destroyed, which is what isValid tests.
    QPointer<QWidget> owner_;
    QPointer<QAction> action_;
};

} // namespace

// action must not be null. The first menu or menu bar among the associated objects wins; other
// widgets, such as a tool button, are passed over. The new item is the caller's to hand on, as
// nothing here keeps it.
QAccessibleInterface* makeMenuItem(QAction* action) {
    for (QObject* shownIn : action->associatedObjects()) {
        if (qobject_cast<QMenu*>(shownIn) || qobject_cast<QMenuBar*>(shownIn))
            return new MenuItem(static_cast<QWidget*>(shownIn), action);
    }
    return nullptr;
}

} // namespace pelox::window
