#pragma once
// The backup list with its backup and restore dialogs. The list lives on the
// catalog connection: it is opened before any account set is, and its grid
// layout and window place are the catalog's own.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "admin/backupservice.h"
#include "framework/gui_baseedit.h"
#include "framework/gui_baselist.h"

namespace lanyi {

class Session;
class TDM;

// What the backup windows need from the program around them.
struct BackupHooks {
    Session* session = nullptr;  // the open account set (its log); none before one is open
    QString openDatabase;        // the database of that account set
    // The open set's connection after a failed restore of it ended the connection.
    std::function<void()> reconnect;
    // After a successful restore the program must start again.
    std::function<void()> exitProgram;
    // Closes every connection of the program to the open set before a
    // restore replaces it; nothing is written through them afterwards.
    std::function<void()> release = {};
};

class TfrmEditBF : public TfrmBaseEdit {
    Q_OBJECT
public:
    // record: the row to change (edit mode: only the remark), or none (add mode).
    TfrmEditBF(BackupService& service, Session* session, const QString& database,
               std::optional<BackupRecord> record, QWidget* parent = nullptr);

    int saved = 0;  // backups made while the dialog was open

protected:
    bool CheckData() override;
    void ClearForNew() override;
    void LoadRecord() override;
    void FocusFirst() override;

private:
    void Button1Click();
    BackupService& m_service;
    QString m_database;
    std::optional<BackupRecord> m_record;

    QLineEdit* m_edtNumber;
    QPushButton* m_btnPath;
    QLineEdit* m_edtName;
    QLineEdit* m_edtPWD;
};

class TfrmEditHF : public TfrmBase {
    Q_OBJECT
public:
    TfrmEditHF(BackupService& service, const BackupHooks& hooks, const BackupRecord& record,
               QWidget* parent = nullptr);

private:
    void Button1Click();
    BackupService& m_service;
    BackupHooks m_hooks;
    BackupRecord m_record;

    QLineEdit* m_edtPWD;
    QLineEdit* m_Edit1;
    QLineEdit* m_Edit2;
    QLineEdit* m_Edit3;
    QPushButton* m_Button1;
    QPushButton* m_Button2;
};

// What the backup list offers at its one button: "备份&B" or "恢复&R".
enum class BackupListKind { Backup, Restore };

class TfrmListBFHF : public TfrmBaseList {
    Q_OBJECT
public:
    // Browse: a child of the main window; Select: modal.
    TfrmListBFHF(const QString& database, ServerAdmin& admin, Database& catalog, ListMode mode,
                 BackupHooks hooks, QWidget* parent = nullptr);
    void setKind(BackupListKind kind);
    // Shows the backups of another database.
    void setDatabase(const QString& database);
    const QString& databaseName() const { return m_database; }
    void reload();

    void Delete() override;
    // The modal list only marks the row; it is closed with "退出".
    void Select() override;
    void ShowEditForm(EditMode mode) override;
    void OpenData() override;
    void Restore();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    std::optional<BackupRecord> current();
    // Spreads the visible columns over the grid's width, keeping their proportions.
    void fitColumns();
    void startingWidths();

    QString m_database;
    BackupListKind m_kind = BackupListKind::Backup;
    ServerAdmin& m_admin;
    BackupService m_service;
    BackupHooks m_hooks;
};

// Opens the one backup list for the database: Browse a child window of the
// main window, Select modal.
void ShowBackupList(const QString& databaseName, ServerAdmin& admin, Database& catalog, ListMode mode,
                    BackupListKind kind, const BackupHooks& hooks, QWidget* parent = nullptr);

// The hooks of the set the program works in: before a restore replaces it
// the data module's connection (every window, picker and the log work through
// it) is closed; after a failed restore it is opened again.
BackupHooks openSetHooks(TDM& books, const QString& database, std::function<void()> exitProgram);

// The main window's actions "actBF" and "actHF" on the server of the open
// account set; the catalog connection is made on first use.
void registerBackupActions(const ServerConfig& server, const BackupHooks& hooks);

}  // namespace lanyi
