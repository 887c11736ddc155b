#pragma once
// The about page until its controller is built: a placeholder view.
class QWidget;

QWidget* createAboutView(QWidget* parent);
