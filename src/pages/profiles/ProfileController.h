#pragma once
// The profile list page: the stored profiles, adding, editing and deleting them
// through the editor sheet, and activating one. The active profile is applied
// again whenever the adapter is found. The drawer lists the same profiles.
#include <QObject>
#include <QPointer>
#include <optional>

#include "joining/JoinWords.h"
#include "pages/profiles/ProfileRecord.h"
#include "surveydata/SurveyedNetwork.h"

class QAbstractButton;
class QDialog;
class QDockWidget;
class QTableView;
class QWidget;
class QW7100Access;
class ProfileEditorController;
class ProfileTableModel;
class SurveyTasks;
namespace toolkit {
class Nib;
}

class ProfileController final : public QObject {
    Q_OBJECT
public:
    explicit ProfileController(QObject* parent = nullptr);  // init
    ~ProfileController() override;

    // The page's widgets, built from ProfilePage.ui.
    static QWidget* createView(QWidget* parent);

    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    // Loads the lists: before the main controller's start-up re-applies the active profile.
    void awakeFromNib();

    void ClearProfileList();
    void RefreshProfileList();
    // Re-applies the active profile when the adapter is found.
    void CheckProfileSettingForConnect();
    // The survey page's add-to-profile: the editor prefilled with `network`;
    // the drawer opens when the profile was saved.
    void AddFromSurvey(const SurveyedNetwork& network);

    // The page's copies of the lists, as the last refresh loaded them (for tests).
    const ProfileList& records() const { return records_; }
    const ProfileList& activeRecords() const { return recordActivate_; }

signals:
    // A profile's join request went to the driver, for the network shown as `name`.
    void joinRequested(const QString& name, JoinSecurity security);
    // A profile could not be applied; `text` names it and says why.
    void profileNotApplied(const QString& text);

public slots:
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnActivate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<int> selectedRow() const;
    void activateRow(int row);
    // False, with nothing sent, when the profile cannot be applied.
    bool apply(const ProfileRecord& profile);
    int runEditor();
    void updateButtons();
    void buildDrawerList(const toolkit::Nib& nib);

    QPointer<QTableView> profileList;
    QPointer<QTableView> drawerList_;
    QPointer<QAbstractButton> addButton_;
    QPointer<QAbstractButton> editButton_;
    QPointer<QAbstractButton> deleteButton_;
    QPointer<ProfileEditorController> ProfileEditor;
    QPointer<QDialog> ProfileEditorWindow;
    // The survey page, seen only through what other pages may ask of it.
    QPointer<QObject> SiteSurveyPage;
    SurveyTasks* surveyTasks() const;
    QPointer<QDockWidget> NSdrawer;
    ProfileTableModel* profileData = nullptr;  // owned by this object
    ProfileList records_;
    ProfileList recordActivate_;
};
