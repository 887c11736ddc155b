#pragma once
// The about page: the utility's, driver's and EEPROM versions and the MAC
// address, filled once when the page loads. The texts can be selected and
// copied.
#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;
class QW7100Access;
namespace toolkit {
class Nib;
}

class AboutController final : public QObject {
    Q_OBJECT
public:
    explicit AboutController(QObject* parent = nullptr);  // init
    ~AboutController() override;

    // The page's widgets, built from AboutController.ui; the pane puts them in its tab.
    static QWidget* createView(QWidget* parent);

    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    void awakeFromNib();
    void GetAllInformation();

private:
    QW7100Access* Adapter = nullptr;
    QPointer<QLineEdit> DriverVersion;
    QPointer<QLineEdit> EEPROMVersion;
    QPointer<QLineEdit> MacAddress;
    QPointer<QLineEdit> TevaroVersion;
};
