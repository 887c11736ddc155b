#pragma once
// The dialog that asks for the name of a network that does not announce it.
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QDialog;
class QLineEdit;
class QWidget;
class QW7100Access;
class SiteSurveyController;
namespace toolkit {
class Nib;
}

class HiddenSSIDController final : public QObject {
    Q_OBJECT
public:
    explicit HiddenSSIDController(QObject* parent = nullptr);
    ~HiddenSSIDController() override;

    // The dialog from HiddenSSIDWindow.ui, named "HiddenSSIDWindow".
    static QDialog* createWindow(QWidget* parent);

    // Finds the dialog, its field and the survey page ("SiteSurveyPage").
    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    void awakeFromNib();
    // Before each use: the focus on the name field, the name typed last time
    // selected, so typing replaces it and Enter keeps it.
    void focusName();

public slots:
    void OnOK();
    void OnCANCEL();

private:
    // OK stays disabled while there is no name to join.
    void enableOK();

    QPointer<QLineEdit> HiddenSSIDText;
    QPointer<QAbstractButton> ok_;
    QPointer<QDialog> HiddenSSIDWindow;
    QPointer<SiteSurveyController> SiteSurvey;
};
