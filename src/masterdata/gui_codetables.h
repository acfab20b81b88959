#pragma once
// The windows of the code tables: one list class and one edit dialog, each
// configured by the table's declaration; the openers, the pickers and the
// main window's actions.

#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "framework/gui_baseedit.h"
#include "framework/gui_baselist.h"
#include "framework/gui_lookupbox.h"
#include "masterdata/codetables.h"

namespace lanyi {

class Session;

class TfrmListCode : public TfrmBaseList {
    Q_OBJECT
public:
    TfrmListCode(Session& session, const CodeTableDecl& decl, ListMode mode, QWidget* parent = nullptr);
    const CodeTableDecl& decl() const { return m_decl; }

protected:
    // A picker hands out no more than its user may do with the table itself.
    bool mayWrite() const override;

private:
    const CodeTableDecl& m_decl;
};

class TfrmEditCode : public TfrmBaseEdit {
    Q_OBJECT
public:
    TfrmEditCode(const CodeTableDecl& decl, TfrmBaseList& list, EditMode mode);
    QLineEdit* box(const QString& control) const;
    QRadioButton* choice(const QString& word) const;
    int departmentID() const { return m_depart ? int(m_depart->id()) : 0; }
    // The employee's department box.
    TLookupBox* departmentBox() const { return m_depart; }

protected:
    bool CheckData() override;
    void ClearForNew() override;
    void LoadRecord() override;
    QList<SqlStatement> BuildStatements(Database& db) override;
    void FocusFirst() override;

private:
    QVariantMap values() const;
    const CodeTableDecl& m_decl;
    QList<QPair<CodeField, QWidget*>> m_controls;
    TLookupBox* m_depart = nullptr;

    QToolButton* m_btnGetDepart = nullptr;
};

// Opens (or brings to the front) the browse list of a code table.
void ShowCodeTableList(Session& session, const QString& key);
// The picker of a code table; true with ID and name when the user chose a row.
bool SelectCodeTable(Session& session, const QString& key, QWidget* parent, int& id, QString& name);

bool SelectCK(Session& session, QWidget* parent, int& id, QString& name);
bool SelectDepart(Session& session, QWidget* parent, int& id, QString& name);
bool SelectEmployee(Session& session, QWidget* parent, int& id, QString& name);
bool SelectProductType(Session& session, QWidget* parent, int& id, QString& name);

// The main window's actions of the code tables.
void registerCodeTableActions();

}  // namespace lanyi
