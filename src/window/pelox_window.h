#pragma once

#include "controls/controls.h"
#include "frontend/front_end.h"
#include "frontend/host.h"
#include "window/geometry.h"

#include <QWidget>
#include <string>
#include <string_view>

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindowControls();
    void buildDirectories(QWidget& frame);
    void buildOptionFrame(QWidget& frame);
    void buildMenus();
    void run(std::string_view what, void (frontend::FrontEnd::*operation)());
    void takeReadings();
    QMessageBox* shownMessage() const;

    controls::Controls controls_;
    frontend::FrontEnd frontEnd_;
    Twips twips_;
    QWidget* client_;
    QMenuBar* menuBar_;
    WindowDrag* drag_;
    FolderWatch* folderWatch_ = nullptr;
    bool ending_ = false;  // saved and ending: closing must not save again
    bool leaving_ = false; // being destroyed: no box could be read
    bool asking_ = false;  // a question is open: a close waits for its answer
};

} // namespace pelox::window
