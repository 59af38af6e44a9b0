#pragma once

#include "controls/controls.h"
#include "frontend/front_end.h"
#include "frontend/host.h"
#include "window/geometry.h"

#include <QWidget>
#include <string>
#include <string_view>

class QMenu;
class QMenuBar;
class QMessageBox;

namespace pelox::window {

class FolderWatch;
class WindowDrag;

// The main window: the widgets that show the controls, the menus, and the events that start
// the front end's operations.
class Pelox : public QWidget, public frontend::Host {
public:
    Pelox();
    ~Pelox() override;
    Pelox(const Pelox&) = delete;
    Pelox& operator=(const Pelox&) = delete;

    // The window's load event: start-up.
    void load();

    controls::Controls& controls() { return controls_; }
    FolderWatch& folderWatch() { return *folderWatch_; }

    void tellUser(const std::string& message) override;
    ChangedFileAnswer askAboutChangedFile(const std::string& path) override;
    void showUser(const std::string& message) override;
    void watchLaunch(int reportChannel) override;
    void endProgram() override;

    // An end asked for from outside the window (a signal): the close of its close button, once
    // however many come. A question open is answered first; boxes shown before are closed, as
    // nobody may be there to read them (standard error has what they say).
    void closeAsAsked();
    // The desktop's session asks the program to save (at logout): the save of Save Settings,
    // with no box and no question (a file changed behind it is kept).
    void saveForSession();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindowControls();
    void buildDirectories(QWidget& frame);
    void buildOptionFrame(QWidget& frame);
    void buildMenus();
    void addEmulatorChoices(QMenu& emulator);
    void run(std::string_view what, void (frontend::FrontEnd::*operation)());
    QMessageBox* shownMessage() const;
    void closeOnceAnswered();

    controls::Controls controls_;
    frontend::FrontEnd frontEnd_;
    Twips twips_;
    QWidget* client_;
    QMenuBar* menuBar_;
    WindowDrag* drag_;
    FolderWatch* folderWatch_ = nullptr;
    bool ending_ = false;   // saved and ending: closing must not save again
    bool leaving_ = false;  // being destroyed: no box could be read
    bool asking_ = false;   // a question is open: a close waits for its answer
    bool endAsked_ = false; // from outside: the close is under way or waits for an answer
};

} // namespace pelox::window
