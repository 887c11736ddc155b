#pragma once
// The survey page, its two dialogs and the link status page loaded as the pane
// loads them, against the in-process emulated card of demo.json. Sheets and
// alerts are answered by a scripted responder; the scan wait is only recorded.
#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "adapter/QW7100Access.h"
#include "emulator/EmulatedCard.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/survey/HiddenSSIDController.h"
#include "pages/survey/SiteSurveyController.h"
#include "joining/TaskQueue.h"
#include "pages/survey/WEPSettingController.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/ScriptedResponder.h"

class QTableView;

namespace surveytest {

class SurveyPane final {
public:
    // `sharedConfigFolder` holds the remembered settings instead of this pane's
    // own folder: a second pane on the same folder is a second launch.
    explicit SurveyPane(const char* environment = "demo.json", const QString& sharedConfigFolder = {});
    explicit SurveyPane(emu::Environment environment, const QString& sharedConfigFolder = {});
    ~SurveyPane();
    SurveyPane(const SurveyPane&) = delete;
    SurveyPane& operator=(const SurveyPane&) = delete;

    // The card start-up's part that the survey needs: a scan, the list, the rows.
    void bringUp();

    QTableView& apList() const;
    QWidget& view() const { return *surveyView; }
    // The first row whose `identifier` column shows `text`; -1 when none does.
    int rowOf(const char* identifier, const QString& text) const;
    // Selects the first row showing `ssid`; false when no row does.
    bool select(const QString& ssid);
    QString cell(int viewRow, const char* identifier) const;
    int rowCount() const;

    // Requests sent since the last clearJournal, as the card saw them.
    std::vector<ULONG> oids() const;
    const std::vector<emu::JournalEntry>& journal() const { return card.journal(); }

    // The link page after one of its ticks.
    QString linkText(const char* label);

    // Settings of this pane alone: what one test chose is never another's start.
    QTemporaryDir configFolder;
    emu::EmulatedCard card;
    QW7100Access adapter;
    toolkit::ScriptedResponder responder;
    TaskQueue queue;
    QWidget mainWindow;
    QWidget* surveyView = nullptr;
    QWidget* linkView = nullptr;
    QDialog* hiddenWindow = nullptr;
    QDialog* securityWindow = nullptr;
    SiteSurveyController survey;
    HiddenSSIDController hidden;
    WEPSettingController security;
    CurrentWirelessNetworkController link;
    toolkit::Nib nib;
};

// Acting on a dialog as a person would.
void typeInto(QDialog& dialog, const char* field, const QString& text);
void click(QDialog& dialog, const char* button);
void choose(QDialog& dialog, const char* combo, int index);
void check(QDialog& dialog, const char* radio);
QString textOf(QDialog& dialog, const char* field);

}  // namespace surveytest
