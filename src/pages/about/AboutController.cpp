/*
 * Shows the version and address texts in four fields. connectOutlets must run before awakeFromNib,
 * because the filling needs the adapter and the fields it stores. After that, a Show event on the
 * view or a call to CardFound fills the fields again.
 */
#include "pages/about/AboutController.h"

#include <QEvent>
#include <QLineEdit>

#include "adapter/QW7100Access.h"
#include "pages/about/AboutInformation.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Outlets.h"
#include "ui_AboutController.h"

namespace {

void setText(QLineEdit* field, const std::string& text) {
    if (field != nullptr) {
        field->setText(QString::fromStdString(text));
        field->setCursorPosition(0);  // a long text shows its start
    }
}

}  // namespace

AboutController::AboutController(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("AboutPage")); }

AboutController::~AboutController() = default;

QWidget* AboutController::createView(QWidget* parent) {
    auto* view = new QWidget(parent);
    // The Ui object may go at the end of this function: the widgets it made belong to the view,
    // and connectOutlets finds them again by name.
    Ui::AboutController ui;
    ui.setupUi(view);
    return view;
}

void AboutController::connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter) {
    // Only the address is kept, so the adapter must outlive this page's use of it.
    Adapter = &adapter;
    auto* view = nib.outlet<QWidget>("AboutView");
    if (view == nullptr) {
        return;
    }
    view_ = view;
    DriverVersion = toolkit::outlet<QLineEdit>(*view, "DriverVersion");
    EEPROMVersion = toolkit::outlet<QLineEdit>(*view, "EEPROMVersion");
    MacAddress = toolkit::outlet<QLineEdit>(*view, "MacAddress");
    TevaroVersion = toolkit::outlet<QLineEdit>(*view, "TevaroVersion");
}

void AboutController::awakeFromNib() {
    GetAllInformation();
    // Installed after the first filling, so the page's first showing asks again
    // only when it comes after the loading.
    if (view_ != nullptr) {
        view_->installEventFilter(this);
    }
}

void AboutController::CardFound() {
    if (view_ != nullptr && view_->isVisible()) {
        GetAllInformation();
    }
}

bool AboutController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Show) {
        GetAllInformation();
    }
    // The event is only observed; the view still handles its own showing.
    return QObject::eventFilter(watched, event);
}

void AboutController::GetAllInformation() {
    if (Adapter == nullptr) {
        return;
    }
    // The leading :: is needed: without it the name would find this member function, which takes
    // no arguments.
    const AboutInformation about = ::GetAllInformation(*Adapter, DriverRoot());
    setText(TevaroVersion, about.TevaroVersion);
    setText(DriverVersion, about.DriverVersion);
    setText(EEPROMVersion, about.EEPROMVersion);
    setText(MacAddress, about.MacAddress);
}
