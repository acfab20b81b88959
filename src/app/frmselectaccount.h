#pragma once
// The account-set manager of the start and its detail dialog.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/accountsets.h"
#include "framework/listquery.h"

namespace lanyi {

enum class BackupListKind;

class TfrmAccountDetail : public QDialog {
    Q_OBJECT
public:
    // editMode: an existing set's code and name are changed (oldCode names it).
    TfrmAccountDetail(AccountSets& sets, bool editMode, const QString& oldCode = {}, QWidget* parent = nullptr);
    void SetDetailTitle(const QString& text);
    // The set being changed, shown in the boxes.
    void showSet(const QString& code, const QString& name, const QString& database);
    // What the boxes hold, trimmed.
    QString typedCode() const;
    QString typedName() const;
    QString typedDatabase() const;

    bool EditMode;

private:
    void btnOKClick();
    AccountSets& m_sets;
    QString m_oldCode;

    QLabel* m_lblTitle;
    QLineEdit* m_edtNo;
    QLineEdit* m_edtName;
    QLineEdit* m_edtDbName;
    QPushButton* m_btnOK;
    QPushButton* m_BtnCancel;
};

class TfrmSelectAccount : public QDialog {
    Q_OBJECT
public:
    TfrmSelectAccount(ServerAdmin& admin, Database& catalog, QWidget* parent = nullptr);

    QString AccountSetName;
    QString DatabaseName;

    // Reads the catalog again; the current row goes to the database named,
    // else to the default set (the first row when none is).
    void loadList(const QString& selectDatabase = {});
    // The detail dialog, shown modally; tests replace it to drive it themselves.
    std::function<int(TfrmAccountDetail&)> runDetail;
    // The backup list; tests replace it.
    std::function<void(const QString& database, BackupListKind kind)> openBackupList;

private:
    std::optional<AccountSetInfo> current() const;
    // Adds a set, or changes the current one's code and name.
    void edit(EditMode mode);
    void btnDelClick();
    void Button4Click();
    void Button5Click();

    ServerAdmin& m_admin;
    Database& m_catalog;
    AccountSets m_sets;
    QList<AccountSetInfo> m_rows;

    QTableWidget* m_DBGrid1;
    QPushButton* m_btnNew;
    QPushButton* m_btnEdit;
    QPushButton* m_btnDel;
    QPushButton* m_Button1;
    QPushButton* m_Button2;
    QPushButton* m_Button3;
    QPushButton* m_Button4;
    QPushButton* m_Button5;
};

// Shows the manager; true with the chosen set's name and database.
bool SelectAccountSet(ServerAdmin& admin, Database& catalog, QString& accountSetName, QString& databaseName,
                      QWidget* parent = nullptr);

}  // namespace lanyi
