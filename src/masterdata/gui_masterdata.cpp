/*
 * Builds the master-data list windows for products, trading partners and accounts on top of
 * TfrmBaseList, and the free functions that open them as browse windows or run them as modal
 * pickers. Each list is a TfrmListMaster set up from a MasterTableDecl, which supplies its query,
 * title, name column, deletion check and edit table. Subclasses add their own band buttons for
 * labels and balances and plug in their edit dialog through SetEditClass. In Select mode a caller
 * runs exec and, on Accepted, reads SelectedID, SelectedName or the product fields that Select
 * copied from the current row. registerMasterDataActions ties the three browse openers to action
 * names.
 */
#include "masterdata/gui_masterdata.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <algorithm>

#include "data/bookstate.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "masterdata/gui_codetables.h"
#include "masterdata/productlabels.h"
#include "printing/frmprint.h"
#include "printing/printstore.h"

namespace lanyi {

namespace {

// Help topic shared by every master list through setHelpTopic in the TfrmListMaster constructor.
const QString kBasicHelp = QStringLiteral("基础资料\\基本操作.html");

// The base condition defaults to empty, which the account list uses because it adds no filter of
// its own.
ListQuery queryOf(const MasterTableDecl& decl, const SqlCondition& base = {}) {
    return masterTableQuery(decl, base);
}

}  // namespace

// ---- The list of a master table ----

TfrmListMaster::TfrmListMaster(Session& session, const MasterTableDecl& decl, ListMode mode,
                               const ListQuery& query, const QString& formName, QWidget* parent)
    : TfrmBaseList(parent, session, decl.table, query, mode, formName), m_decl(decl) {
    SetTitle(decl.title);
    setNameColumn(decl.nameColumn);
    setHelpTopic(kBasicHelp);
    // The select button is shown in every mode except Browse, since only a picker returns a
    // choice.
    m_btnSelect->setVisible(mode != ListMode::Browse);
    m_btnFilter->setVisible(true);
    Search(decl.source);
    // Default deletion check: a record may go only while it is not in use for its kind. The
    // partner list replaces this check with a stricter one.
    controller().setCanDelete([this](qint64 id) { return !isInUse(m_db, m_decl.kind, id); });
    // Import is offered only in browse mode and never for accounts.
    if (mode == ListMode::Browse && decl.kind != MasterKind::Account) {
        m_btnImport = addBandButton(m_pnl3, QStringLiteral("导入&I"), QStringLiteral("btnImport"), m_btnHelp);
        connect(m_btnImport, &QPushButton::clicked, this, [this] { Import(); });
    }
    enableWriting();
}

// A browse list may always write. A picker needs the session right named after the table's title,
// and without a session it may not write at all.
bool TfrmListMaster::mayWrite() const {
    if (mode() == ListMode::Browse) return true;  // opened through the gate
    return session() && session()->hasRight(m_decl.title);
}

// Returns silently when writing is not allowed. Refresh runs however the dialog ended, so any rows
// already imported show up.
void TfrmListMaster::Import() {
    if (!mayWrite() || !session()) return;
    TfrmImport dlg(*session(), m_decl, this);
    dlg.exec();
    Refresh();
}

// ---- Products ----

TfrmListProduct::TfrmListProduct(Session& session, ListMode mode, QWidget* parent)
    : TfrmListMaster(
          session, productTable(), mode,
          queryOf(productTable(),
                  mode == ListMode::Browse ? SqlCondition{} : SqlCondition{QStringLiteral("停用 = 0"), {}}),
          QStringLiteral("frmListProduct"), parent) {
    // The browse list shows stopped products too. Only the picker adds the "停用 = 0" filter that
    // was given to the base constructor.
    setWindowTitle(QStringLiteral("货品资料"));
    SetMinWidth(474);
    SetMinHeight(400);
    SetEditClass(
        [](TfrmBaseList& list, EditMode m) -> TfrmBaseEdit* { return new TfrmEditProduct(list, m); });
    if (mode == ListMode::Browse) {
        // Labels for several products at once: Shift and Ctrl add rows.
        grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The label button goes into the band ahead of the help button, like the import button.
        m_btnLabels =
            addBandButton(m_pnl3, QStringLiteral("打印标签&B"), QStringLiteral("btnLabels"), m_btnHelp);
        m_btnLabels->setMinimumWidth(90);
        connect(m_btnLabels, &QPushButton::clicked, this, [this] { PrintLabels(); });
    }
}

// Collects the selected rows and falls back to the current row when nothing is selected. The
// result is empty when there is no current row either. For example, picking row 5 and then row 2
// gives the keys of rows 2 and 5, in that order.
QList<qint64> TfrmListProduct::selectedProducts() {
    QList<int> rows;
    for (const QModelIndex& i : m_dbgrd1->selectionModel()->selectedRows()) rows << i.row();
    if (rows.isEmpty() && currentRow() >= 0) rows << currentRow();
    std::sort(rows.begin(), rows.end());  // in the list's order, however they were picked
    QList<qint64> ids;
    for (int r : rows) ids << model().keyAt(r);
    return ids;
}

void TfrmListProduct::PrintLabels() {
    if (!session()) return;
    const QList<qint64> ids = selectedProducts();
    if (ids.isEmpty()) {
        ShowInfo(QStringLiteral("请选择要打印标签的货品！"));
        return;
    }
    // The label rows for the chosen keys are read once and handed to the print dialog as a single
    // data set.
    const RecordDataSet data(productLabelRows(session()->db(), ids));
    PrintDataSets(*session(), kProductLabelCategory, data, nullptr, {}, {}, {}, {}, {}, this);
    // The log entry is written once PrintDataSets returns, under the product table's title.
    session()->log(productTable().title, QStringLiteral("打印标签"));
}

// With no current row nothing is copied and the base Select is not called. Otherwise the four
// columns are stored first, so that SelectProduct can read them once exec returns.
void TfrmListProduct::Select() {
    const int row = currentRow();
    if (row < 0) return;
    ProductNumber = model().value(row, "货品编号").toString();
    ProductName = model().value(row, "货品名称").toString();
    ProductType = model().value(row, "类别").toString();
    ProductUnit = model().value(row, "单位").toString();
    TfrmListMaster::Select();
}

// ---- Trading partners ----

TfrmListCompany::TfrmListCompany(Session& session, ListMode mode, QWidget* parent)
    : TfrmListMaster(
          session, partnerTable(), mode,
          // A document's partner is never the reserved retail customer.
          queryOf(partnerTable(),
                  mode == ListMode::Select ? SqlCondition{QStringLiteral("ID <> 0"), {}} : SqlCondition{}),
          QStringLiteral("frmListCompany"), parent) {
    setWindowTitle(QStringLiteral("往来单位"));
    SetMinWidth(635);
    SetMinHeight(400);
    SetEditClass(
        [](TfrmBaseList& list, EditMode m) -> TfrmBaseEdit* { return new TfrmEditCompany(list, m); });
    // Replaces the base deletion check. The reserved partner is refused with a message before the
    // in-use test runs.
    controller().setCanDelete([this](qint64 id) {
        if (id == kRetailPartnerID) {
            ShowInfo(QStringLiteral("系统保留帐户,不能被删除!"));
            return false;
        }
        return !isInUse(m_db, MasterKind::Partner, id);
    });
    // The balance button is added in every mode, pickers included.
    m_Button1 = addBandButton(m_pnl3, QStringLiteral("应收应付&Y"), QStringLiteral("Button1"), m_btnHelp);
    connect(m_Button1, &QPushButton::clicked, this, [this] { ShowBalance(); });
}

// A change to the reserved partner is refused here before any dialog opens. Adding a new partner
// is always passed on to the base.
void TfrmListCompany::ShowEditForm(EditMode mode) {
    if (mode == EditMode::Change && model().rowCount() > 0 &&
        model().keyAt(currentRow()) == kRetailPartnerID) {
        ShowInfo(QStringLiteral("系统保留帐户,不能被修改!"));
        return;
    }
    TfrmListMaster::ShowEditForm(mode);
}

// Does nothing on an empty list. start must run before SetReadOnly so that rowReady is known. The
// dialog is read-only when its balance row could not be made or when BookState reports IsQcOver.
void TfrmListCompany::ShowBalance() {
    if (model().rowCount() == 0 || !session()) return;
    const qint64 id = model().keyAt(currentRow());
    guarded([&] {
        TfrmEditYSYFYE dlg(this, *session(), id);
        dlg.start();
        dlg.SetReadOnly(!dlg.rowReady() || BookState(session()->db()).IsQcOver());
        dlg.exec();
    });
}

// ---- Accounts ----

TfrmListAccount::TfrmListAccount(Session& session, ListMode mode, QWidget* parent)
    : TfrmListMaster(session, accountTable(), mode, queryOf(accountTable()), QStringLiteral("frmListAccount"),
                     parent) {
    setWindowTitle(QStringLiteral("帐户"));
    SetMinWidth(635);
    SetMinHeight(400);
    SetEditClass(
        [](TfrmBaseList& list, EditMode m) -> TfrmBaseEdit* { return new TfrmEditAccount(list, m); });
    m_btnQCYE = addBandButton(m_pnl3, QStringLiteral("余额"), QStringLiteral("btnQCYE"), m_btnHelp);
    connect(m_btnQCYE, &QPushButton::clicked, this, [this] { ShowBalance(); });
}

// Works like the partner balance, but with the account's balance dialog keyed by the account ID.
void TfrmListAccount::ShowBalance() {
    if (model().rowCount() == 0 || !session()) return;
    const qint64 id = model().keyAt(currentRow());
    guarded([&] {
        TfrmXJQCYE dlg(this, *session(), id);
        dlg.start();
        dlg.SetReadOnly(!dlg.rowReady() || BookState(session()->db()).IsQcOver());
        dlg.exec();
    });
}

// ---- Openers and pickers ----

void ShowProductList(Session& session) {
    // Passes the class name as the key together with a factory for a browse-mode list.
    showOrCreateChild(QStringLiteral("TfrmListProduct"),
                      [&] { return new TfrmListProduct(session, ListMode::Browse); });
}

void ShowCompanyList(Session& session) {
    showOrCreateChild(QStringLiteral("TfrmListCompany"),
                      [&] { return new TfrmListCompany(session, ListMode::Browse); });
}

void ShowAccountList(Session& session) {
    showOrCreateChild(QStringLiteral("TfrmListAccount"),
                      [&] { return new TfrmListAccount(session, ListMode::Browse); });
}

// Runs a modal product picker. On cancel `out` is left untouched and false comes back. SelectedID
// is narrowed to int.
bool SelectProduct(Session& session, QWidget* parent, ProductChoice& out) {
    TfrmListProduct list(session, ListMode::Select, parent);
    if (list.exec() != QDialog::Accepted) return false;
    out = {int(list.SelectedID), list.ProductNumber, list.ProductName, list.ProductUnit, list.ProductType};
    return true;
}

// Works like SelectProduct, but fills only the ID and the name.
bool SelectCompany(Session& session, QWidget* parent, int& id, QString& name) {
    TfrmListCompany list(session, ListMode::Select, parent);
    if (list.exec() != QDialog::Accepted) return false;
    id = int(list.SelectedID);
    name = list.SelectedName;
    return true;
}

bool SelectAccount(Session& session, QWidget* parent, int& id, QString& name) {
    TfrmListAccount list(session, ListMode::Select, parent);
    if (list.exec() != QDialog::Accepted) return false;
    id = int(list.SelectedID);
    name = list.SelectedName;
    return true;
}

// Each action receives the session and opens the matching browse list.
void registerMasterDataActions() {
    registerAction(QStringLiteral("actProduct"), [](Session& s) { ShowProductList(s); });
    registerAction(QStringLiteral("actCompany"), [](Session& s) { ShowCompanyList(s); });
    registerAction(QStringLiteral("actAccount"), [](Session& s) { ShowAccountList(s); });
}

}  // namespace lanyi
