/*
 * Builds a window, not yet shown, with five tabs, each holding a label that repeats its title.
 */
#include "BareTabs.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

std::unique_ptr<QWidget> makeBareTabs() {
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    auto* tabs = new QTabWidget(window.get());
    layout->addWidget(tabs);
    for (const char* title : {"Link Status", "Site Survey", "Profiles", "Advanced", "About"}) {
        // addTab reparents the label, so deleting the window frees it too.
        tabs->addTab(new QLabel(QString::fromLatin1(title)), QString::fromLatin1(title));
    }
    window->resize(840, 500);
    return window;
}
