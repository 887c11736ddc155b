#pragma once
// The profile list page. Until the profile store and its list are built this is
// a stand-in: the pane calls it at start-up and whenever the adapter appears.
#include <QObject>

class QW7100Access;
class QWidget;
namespace toolkit {
class Nib;
}

class ProfileController final : public QObject {
    Q_OBJECT
public:
    explicit ProfileController(QObject* parent = nullptr); // init
    ~ProfileController() override;

    static QWidget* createView(QWidget* parent);

    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    void awakeFromNib();

    // Re-applies the active profile when the adapter is found.
    void CheckProfileSettingForConnect();
    void RefreshProfileList();
};
