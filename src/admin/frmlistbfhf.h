#pragma once
// The backup list with its backup and restore dialogs.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include "admin/backupservice.h"
#include "framework/gui_keynav.h"

namespace lanyi {

class TfrmEditBF : public TfrmBase {
    Q_OBJECT
public:
    // record: the row to change (edit mode: only the remark), or none (add mode).
    TfrmEditBF(BackupService& service, const QString& database, std::optional<BackupRecord> record,
               QWidget* parent = nullptr);

    QLineEdit* edtNumber;
    QPushButton* btnPath;
    QLineEdit* edtName;
    QLineEdit* edtPWD;
    QPushButton* Button1;
    QPushButton* Button2;
    int saved = 0;  // backups made while the dialog was open

private:
    void ClearForNew();
    void Button1Click();
    BackupService& m_service;
    QString m_database;
    std::optional<BackupRecord> m_record;
};

class TfrmEditHF : public TfrmBase {
    Q_OBJECT
public:
    TfrmEditHF(BackupService& service, ServerAdmin& admin, const BackupRecord& record, QWidget* parent = nullptr);

    QLineEdit* edtPWD;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void Button1Click();
    BackupService& m_service;
    ServerAdmin& m_admin;
    BackupRecord m_record;
};

class TfrmListBFHF : public TfrmBase {
    Q_OBJECT
public:
    TfrmListBFHF(const QString& database, ServerAdmin& admin, Database& catalog, int mode, QWidget* parent = nullptr);
    void setKind(int kind);
    void setDatabase(const QString& database);
    void reload();

    QLabel* lblTitle;
    QTableWidget* dbgrd1;
    QPushButton* btnAddNew;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnHelp;
    QPushButton* btnexit;

private:
    std::optional<BackupRecord> current() const;
    void AddNew();
    void EditCurrent();
    void Restore();
    void Delete();

    QString m_database;
    ServerAdmin& m_admin;
    BackupService m_service;
    int m_mode;
    QList<BackupRecord> m_rows;
};

// Opens the one backup list for the database: mode 1 a browse window of the
// main window, mode 2 modal; kind 0 backup, 1 restore.
void ShowBackupList(const QString& databaseName, ServerAdmin& admin, Database& catalog, int mode, int kind,
                    QWidget* parent = nullptr);

// The main window's actions "actBF" and "actHF".
void registerBackupActions();

}  // namespace lanyi
