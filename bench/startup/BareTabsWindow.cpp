// The floor the pane's start-up is measured against: a plain Qt Widgets window
// of the pane's size with five tabs, each holding a label.
#include "BareTabs.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Like the pane's own --version: the program loaded, no application made.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("bench_bare_window");
        return 0;
    }
    QApplication app(argc, argv);
    auto window = makeBareTabs();
    window->show();
    return QApplication::exec();
}
