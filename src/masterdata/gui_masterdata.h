#pragma once
// The windows of products, trading partners and cash and bank accounts: the
// lists (browse and picker), their edit dialogs, the two opening-balance
// dialogs, the import window, and the main window's actions.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <functional>
#include <optional>

#include "framework/gui_baseedit.h"
#include "framework/gui_baselist.h"
#include "framework/gui_lookupbox.h"
#include "masterdata/importfile.h"
#include "masterdata/masterrecords.h"

namespace lanyi {

class Session;

// ---- Lists ----

// The list of a master table; in select mode a picker.
class TfrmListMaster : public TfrmBaseList {
    Q_OBJECT
public:
    TfrmListMaster(Session& session, const MasterTableDecl& decl, ListMode mode, const ListQuery& query,
                   const QString& formName, QWidget* parent);
    const MasterTableDecl& decl() const { return m_decl; }
    void Import();

protected:
    bool mayWrite() const override;
    const MasterTableDecl& m_decl;

    QPushButton* m_btnImport = nullptr;  // "导入": products and partners, browse mode
};

class TfrmListProduct : public TfrmListMaster {
    Q_OBJECT
public:
    TfrmListProduct(Session& session, ListMode mode, QWidget* parent = nullptr);
    void Select() override;
    // "打印标签": the selected products (or the current one) through 货品标签.
    void PrintLabels();
    QList<qint64> selectedProducts();
    QString ProductNumber, ProductName, ProductType, ProductUnit;

private:
    QPushButton* m_btnLabels = nullptr;
};

class TfrmListCompany : public TfrmListMaster {
    Q_OBJECT
public:
    TfrmListCompany(Session& session, ListMode mode, QWidget* parent = nullptr);
    void ShowEditForm(EditMode mode) override;
    // "应收应付&Y": the current partner's receivable and payable.
    void ShowBalance();

private:
    QPushButton* m_Button1;
};

class TfrmListAccount : public TfrmListMaster {
    Q_OBJECT
public:
    TfrmListAccount(Session& session, ListMode mode, QWidget* parent = nullptr);
    // "余额": the current account's balance.
    void ShowBalance();

private:
    QPushButton* m_btnQCYE;
};

// ---- Edit dialogs ----

// A master record's dialog: the subclass places the controls, the base reads
// and writes them by the table's declaration.
class TfrmEditMaster : public TfrmBaseEdit {
    Q_OBJECT
public:
    TfrmEditMaster(const MasterTableDecl& decl, TfrmBaseList& list, EditMode mode, const QString& title);
    QLineEdit* box(const QString& objectName) const;
    MasterValues values() const;

protected:
    bool CheckData() override;
    bool SaveData() override;
    void LoadRecord() override;
    QList<SqlStatement> BuildStatements(Database& db) override;
    void FocusFirst() override;

    // A labelled control for a column, placed by the subclass.
    QLineEdit* textBox(const QString& column, const QString& objectName);
    QLineEdit* numberBox(const QString& column, const QString& objectName);
    QCheckBox* flagBox(const QString& column, const QString& objectName, const QString& caption);
    void bind(const QString& column, QWidget* control) { m_controls.append({column, control}); }
    QWidget* control(const QString& column) const;
    // The record a save writes: none yet when adding.
    qint64 savedID() const;

    const MasterTableDecl& m_decl;
    QList<QPair<QString, QWidget*>> m_controls;
    QRadioButton* rbCash = nullptr;  // accounts only
    QRadioButton* rbBank = nullptr;
};

class TfrmEditProduct : public TfrmEditMaster {
    Q_OBJECT
public:
    TfrmEditProduct(TfrmBaseList& list, EditMode mode);

protected:
    void ClearForNew() override;

private:
    TLookupBox* m_edtProductType;
    QCheckBox* m_chkStop;
};

class TfrmEditCompany : public TfrmEditMaster {
    Q_OBJECT
public:
    TfrmEditCompany(TfrmBaseList& list, EditMode mode);

protected:
    void ClearForNew() override;
};

class TfrmEditAccount : public TfrmEditMaster {
    Q_OBJECT
public:
    TfrmEditAccount(TfrmBaseList& list, EditMode mode);

protected:
    void ClearForNew() override;
    void LoadRecord() override;

private:
    void typeChanged();

    TLookupBox* m_edtMoneyType;
};

// ---- Opening balances ----

// The two balance dialogs: read-only once the books went live.
class TfrmEditRJZ : public TfrmBaseEdit {
    Q_OBJECT
public:
    TfrmEditRJZ(QWidget* parent, Session& session, qint64 ownerID, const QString& title);
    bool ReadOnly = false;
    virtual void SetReadOnly(bool flag);
    // False when the balance row could not be made (the user was told).
    bool rowReady() const { return m_rowReady; }

protected:
    QLineEdit* amountBox(const QString& objectName);
    bool m_rowReady = false;
};

class TfrmXJQCYE : public TfrmEditRJZ {
    Q_OBJECT
public:
    TfrmXJQCYE(QWidget* parent, Session& session, qint64 accountID);
    void SetReadOnly(bool flag) override;

protected:
    void LoadRecord() override;
    bool CheckData() override;
    bool SaveData() override;

private:
    QLineEdit* m_edtName;
    QLineEdit* m_edtNumber;
};

class TfrmEditYSYFYE : public TfrmEditRJZ {
    Q_OBJECT
public:
    TfrmEditYSYFYE(QWidget* parent, Session& session, qint64 partnerID);
    void SetReadOnly(bool flag) override;

protected:
    void LoadRecord() override;
    bool CheckData() override;
    bool SaveData() override;

private:
    QLineEdit* m_edtName;
    QLineEdit* m_edtYS;
    QLineEdit* m_edtYF;
};

// ---- Import ----

class TfrmImport : public TfrmBase {
    Q_OBJECT
public:
    using FileChooser = std::function<QString(QWidget* parent)>;
    TfrmImport(Session& session, const MasterTableDecl& decl, QWidget* parent = nullptr);
    static void setFileChooser(FileChooser c);

    // Reads the file for the preview; false (and the reason shown) when it cannot be read.
    bool openFile(const QString& path);
    // Imports the file read; true when every row went in.
    bool runImport();

    static constexpr int kPreviewRows = 20;

private:
    void browse();
    void showPreview();
    Session& m_session;
    const MasterTableDecl& m_decl;
    std::optional<ImportTable> m_table;

    QLineEdit* m_edtFile;
    QPushButton* m_btnBrowse;
    QComboBox* m_cbbEncoding;
    QTableWidget* m_grdPreview;
    QLabel* m_lblInfo;
    QProgressBar* m_pbImport;
    QPlainTextEdit* m_memProblems;
    QPushButton* m_btnImport;
    QPushButton* m_btnClose;
};

// ---- Openers, pickers, actions ----

struct ProductChoice {
    int id = 0;
    QString number, name, unit, type;
};

void ShowProductList(Session& session);
void ShowCompanyList(Session& session);
void ShowAccountList(Session& session);
// The product picker offers active products only.
bool SelectProduct(Session& session, QWidget* parent, ProductChoice& out);
// Every partner, the retail customer (ID 0) included.
bool SelectCompany(Session& session, QWidget* parent, int& id, QString& name);
bool SelectAccount(Session& session, QWidget* parent, int& id, QString& name);

void registerMasterDataActions();

}  // namespace lanyi
