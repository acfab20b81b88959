/*
 * Wires every subsystem into the main window's actions at start. It first installs the pickers
 * that document windows use to choose products, partners and accounts, then calls each subsystem's
 * registration in turn. The server configuration and backup hooks from ProgramContext go to the
 * parts that need them. misspeltActionNames checks the registered names and the navigation names
 * together.
 */
#include "app/gui_registerall.h"

#include <QStringList>

#include "admin/frmlistbfhf.h"
#include "admin/gui_adminactions.h"
#include "app/accountsets.h"
#include "finance/frmvouchers.h"
#include "framework/gui_host.h"
#include "inventory/frmstockslips.h"
#include "mainwindow/actiontable.h"
#include "mainwindow/frmhome.h"
#include "mainwindow/navtable.h"
#include "masterdata/frmbankcheck.h"
#include "masterdata/gui_billpickers.h"
#include "masterdata/gui_codetables.h"
#include "masterdata/gui_masterdata.h"
#include "period/frmgolive.h"
#include "period/frmmonthend.h"
#include "period/frmyearend.h"
#include "printing/frmlistprint.h"
#include "reports/frmdocumentlist.h"
#include "reports/frmreport.h"
#include "trade/frmbillpos.h"
#include "trade/frmtradebills.h"

namespace lanyi {

namespace {

// The document windows pick products, partners and accounts with the
// master-data pickers.
void installBillPickers() {
    // Each picker returns nullopt when its selection dialog is cancelled; otherwise it copies the
    // chosen fields into the result.
    setProductPicker([](Session& s, QWidget* parent) -> std::optional<ProductHit> {
        ProductChoice c;
        if (!SelectProduct(s, parent, c)) return std::nullopt;
        return ProductHit{c.id, c.number, c.name, c.type, c.unit};
    });
    setReferencePicker(FieldKind::Partner, [](Session& s, QWidget* parent) -> std::optional<Found> {
        int id = 0;
        QString name;
        if (!SelectCompany(s, parent, id, name)) return std::nullopt;
        return Found{id, name};
    });
    setReferencePicker(FieldKind::Account, [](Session& s, QWidget* parent) -> std::optional<Found> {
        int id = 0;
        QString name;
        if (!SelectAccount(s, parent, id, name)) return std::nullopt;
        return Found{id, name};
    });
}

}  // namespace

void registerAllActions(const ProgramContext& program) {
    installBillPickers();
    registerCodeTableActions();
    registerMasterDataActions();
    registerBankCheckAction();
    registerInventoryActions();
    registerTradeActions();
    registerFinanceActions();
    registerPeriodActions();
    registerMonthEndActions();
    // Year-end is the one registration that gets both the server configuration and the check used
    // for new account sets.
    registerYearEndAction(program.server, newAccountSetCheck());
    installListPrinting();
    registerBackupActions(program.server, program.backup);
    registerAdminActions();
    registerReportActions();
    registerDocumentListActions();
    registerPosActions();
    registerHomeAction();
}

// Registered names and navigation names are checked as one list; runProgram stops the program when
// the result is not empty.
QStringList misspeltActionNames() {
    QStringList names = registeredActionNames();
    names += navigationActionNames();
    return unknownActionNames(names);
}

}  // namespace lanyi
