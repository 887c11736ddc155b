#pragma once
// The advanced settings page until its controller is built: a placeholder view.
class QWidget;

QWidget* createAdvancedView(QWidget* parent);
