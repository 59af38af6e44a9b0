#include "window/byte_text.h"
#include "window/pelox_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace pelox::window {
namespace {

// Past this many models the list goes into submenus of as many each, so no menu outgrows the
// screen.
constexpr int ChoicesInOneMenu = 20;

// A model as the menu names it: its file name without ".mdl", an "&" shown as itself.
QString choiceCaption(const std::string& modelFile) {
    const std::string stem =
        modelFile.size() > 4 ? modelFile.substr(0, modelFile.size() - 4) : modelFile;
    QString caption = textOfBytes(stem);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

} // namespace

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
    addEmulatorChoices(*emulator);

    // The captions carry no access keys, so F10 opens the menus, as on most desktops.
    auto* openMenus = new QAction(this);
    openMenus->setObjectName(QStringLiteral("openMenus"));
    openMenus->setShortcut(Qt::Key_F10);
    addAction(openMenus);
    connect(openMenus, &QAction::triggered, this,
            [this, file] { menuBar_->setActiveAction(file->menuAction()); });
}

// Every model after a separator below Next and Previous, in the order they step through, the
// current one checked: made afresh each time the menu opens, from the list as it then stands.
void Pelox::addEmulatorChoices(QMenu& emulator) {
    const int fixed = static_cast<int>(emulator.actions().size());
    connect(&emulator, &QMenu::aboutToShow, this, [this, &emulator, fixed] {
        const QList<QAction*> actions = emulator.actions();
        for (qsizetype i = fixed; i < actions.size(); ++i) {
            emulator.removeAction(actions[i]);
            if (actions[i]->menu())
                actions[i]->menu()->deleteLater();
            actions[i]->deleteLater();
        }
        const frontend::AppState& state = frontEnd_.state();
        const int count = state.EmuCount;
        if (count == 0)
            return;
        emulator.addSeparator()->setObjectName(QStringLiteral("mnuEMUListSep"));
        QMenu* menu = &emulator;
        for (int i = 1; i <= count; ++i) {
            const std::string& model = state.ModelFile[static_cast<std::size_t>(i)];
            if (count > ChoicesInOneMenu && (i - 1) % ChoicesInOneMenu == 0) {
                const int last = std::min(count, i + ChoicesInOneMenu - 1);
                menu = emulator.addMenu(
                    choiceCaption(model) + QStringLiteral(" \u2026 ") +
                    choiceCaption(state.ModelFile[static_cast<std::size_t>(last)]));
                menu->setObjectName(QStringLiteral("mnuEMUList%1").arg(i));
            }
            QAction* choice = menu->addAction(choiceCaption(model));
            choice->setObjectName(QStringLiteral("mnuEMUChoice%1").arg(i));
            choice->setCheckable(true);
            choice->setChecked(i == state.EmuIndex.get());
            connect(choice, &QAction::triggered, this,
                    [this, i] { run("choose an emulator", [&] { frontEnd_.chooseEmulator(i); }); });
        }
    });
}

} // namespace pelox::window
