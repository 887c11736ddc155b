#pragma once
// The about page: the utility's, driver's and EEPROM versions and the MAC
// address, filled when the page loads, whenever it is shown and when the card
// is found while it is shown; a value the card did not give shows a dash. The
// texts can be selected and copied.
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
    // The card was found (at start-up or put back): what the page shows may
    // have changed. Asked of the card only while the page is on screen; a page
    // out of sight is filled again when it is shown.
    void CardFound();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    QW7100Access* Adapter = nullptr;
    QPointer<QLineEdit> DriverVersion;
    QPointer<QLineEdit> EEPROMVersion;
    QPointer<QLineEdit> MacAddress;
    QPointer<QLineEdit> TevaroVersion;
};
