#include "window/pelox_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace pelox::window {

void Pelox::buildMenus() {
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    menuBar_->setNativeMenuBar(false); // the menu belongs to the window, under its top edge

    auto item = [this](QMenu& menu, const char* name, const char* caption, const char* keys,
                       void (frontend::FrontEnd::*operation)()) {
        QAction* action = menu.addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        if (keys)
            action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        // on the window too, so the keys work wherever the focus is in it
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, name, operation] { run(name, operation); });
    };

    QMenu* file = menuBar_->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    item(*file, "mnuFileExit", "E&xit", "Ctrl+X", &frontend::FrontEnd::saveAndEnd);

    QMenu* emulator = menuBar_->addMenu(QStringLiteral("Emulator"));
    emulator->setObjectName(QStringLiteral("mnuEMU"));
    item(*emulator, "mnuEMUSave", "&Save Settings", nullptr, &frontend::FrontEnd::saveSettings);
    emulator->addSeparator()->setObjectName(QStringLiteral("mnuEMUSep"));
    item(*emulator, "mnuEMUNext", "&Next", "Ctrl+N", &frontend::FrontEnd::nextEmulator);
    item(*emulator, "mnuEMUPrev", "&Previous", "Ctrl+P", &frontend::FrontEnd::previousEmulator);

    // The captions carry no access keys, so F10 opens the menus, as on most desktops.
    auto* openMenus = new QAction(this);
    openMenus->setObjectName(QStringLiteral("openMenus"));
    openMenus->setShortcut(Qt::Key_F10);
    addAction(openMenus);
    connect(openMenus, &QAction::triggered, this,
            [this, file] { menuBar_->setActiveAction(file->menuAction()); });
}

} // namespace pelox::window
