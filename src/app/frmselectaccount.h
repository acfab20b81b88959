#pragma once
// The account-set manager of the start and its detail dialog.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/accountsets.h"

namespace lanyi {

class TfrmAccountDetail : public QDialog {
    Q_OBJECT
public:
    // editMode: an existing set's code and name are changed (oldCode names it).
    TfrmAccountDetail(AccountSets& sets, bool editMode, const QString& oldCode = {}, QWidget* parent = nullptr);
    void SetDetailTitle(const QString& text);

    QLabel* lblTitle;
    QLineEdit* edtNo;
    QLineEdit* edtName;
    QLineEdit* edtDbName;
    QPushButton* btnOK;
    QPushButton* BtnCancel;
    bool EditMode;

private:
    void btnOKClick();
    AccountSets& m_sets;
    QString m_oldCode;
};

class TfrmSelectAccount : public QDialog {
    Q_OBJECT
public:
    TfrmSelectAccount(ServerAdmin& admin, Database& catalog, QWidget* parent = nullptr);

    QString AccountSetName;
    QString DatabaseName;

    QTableWidget* DBGrid1;
    QPushButton* btnNew;
    QPushButton* btnEdit;
    QPushButton* btnDel;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;

    // Reads the catalog again; the current row goes to the database named,
    // else to the default set (the first row when none is).
    void loadList(const QString& selectDatabase = {});
    // The detail dialog, shown modally; tests replace it to drive it themselves.
    std::function<int(TfrmAccountDetail&)> runDetail;
    // The backup list; tests replace it.
    std::function<void(const QString& database, int kind)> openBackupList;

private:
    std::optional<AccountSetInfo> current() const;
    void edit(int kind);
    void btnDelClick();
    void Button4Click();
    void Button5Click();

    ServerAdmin& m_admin;
    Database& m_catalog;
    AccountSets m_sets;
    QList<AccountSetInfo> m_rows;
};

// Shows the manager; true with the chosen set's name and database.
bool SelectAccountSet(ServerAdmin& admin, Database& catalog, QString& accountSetName, QString& databaseName,
                      QWidget* parent = nullptr);

}  // namespace lanyi
