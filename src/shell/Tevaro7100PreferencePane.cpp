#include "shell/Tevaro7100PreferencePane.h"

#include "platform/toolkit/Sheets.h"
#include "ui_Tevaro7100PreferencePane.h"

Tevaro7100PreferencePane::Tevaro7100PreferencePane(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::Tevaro7100PreferencePane>()) {
    ui_->setupUi(this);
    toolkit::setMainWindow(this);
    contents_ = std::make_unique<PaneContents>(*this, *ui_->TabView);
}

Tevaro7100PreferencePane::~Tevaro7100PreferencePane() {
    // The controllers go before the widgets they hold as outlets.
    contents_.reset();
}

void Tevaro7100PreferencePane::awakeContents() {
    contents_->awakeFromNib();
}

void Tevaro7100PreferencePane::didSelect() {}

QTabWidget& Tevaro7100PreferencePane::tabView() {
    return *ui_->TabView;
}
