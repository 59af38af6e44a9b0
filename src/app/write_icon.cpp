// Build tool: writes the program's icon, drawn in code, as the PNG the desktop menu shows.
#include "window/artwork.h"

#include <QGuiApplication>
#include <iostream>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: pelox_write_icon SIZE FILE.png\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int size = std::atoi(argv[1]);
    if (size <= 0 || !pelox::window::iconPixmap(size).save(QString::fromLocal8Bit(argv[2]))) {
        std::cerr << "pelox_write_icon: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
