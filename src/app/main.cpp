#include "app/console.h"
#include "window/pelox_window.h"

#include <QApplication>
#include <exception>
#include <iostream>

int main(int argc, char* argv[]) {
    pelox::app::attachParentConsole();
    QApplication application(argc, argv);
    try {
        pelox::window::Pelox window;
        window.load();
        window.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        // the controls could not even open the current folder
        std::cerr << "pelox: " << error.what() << '\n';
        return 1;
    }
}
