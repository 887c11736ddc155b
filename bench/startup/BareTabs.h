#pragma once
// A plain window of the pane's size with five tabs.
#include <QWidget>
#include <memory>

std::unique_ptr<QWidget> makeBareTabs();
