#pragma once
// The handlers the rows of the command table run, one per command or
// sub-verb, each in the file of its area (cli_<area>.cpp). The row has
// checked the number of arguments; the handler checks what they mean.

namespace lanyi {

struct CliContext;

// Catalog, whole databases and backup files (cli_admin.cpp).
int cliInit(CliContext& c);
int cliCreateAccountSet(CliContext& c);
int cliAccountSets(CliContext& c);
int cliPrintSeeds(CliContext& c);
int cliDeleteAccountSet(CliContext& c);
int cliRegisterAccountSet(CliContext& c);
int cliSetDefault(CliContext& c);
int cliDropDatabase(CliContext& c);
int cliBackup(CliContext& c);
int cliBackupAll(CliContext& c);
int cliListBackups(CliContext& c);
int cliBackupEntries(CliContext& c);
int cliRestore(CliContext& c);
int cliUpgrade(CliContext& c);

// Documents, stock, go-live and the ledger check (cli_books.cpp).
int cliBillImport(CliContext& c);
int cliBillApprove(CliContext& c);
int cliBillUnapprove(CliContext& c);
int cliBillDelete(CliContext& c);
int cliBillShow(CliContext& c);
int cliBillPrint(CliContext& c);
int cliStock(CliContext& c);
int cliGoLive(CliContext& c);
int cliCancelGoLive(CliContext& c);
int cliCheck(CliContext& c);

// Stocktaking (cli_stocktaking.cpp).
int cliStocktakingStart(CliContext& c);
int cliStocktakingEnd(CliContext& c);
int cliStocktakingFill(CliContext& c);

// Users, roles, parameters and the system log (cli_users.cpp).
int cliUserList(CliContext& c);
int cliUserAdd(CliContext& c);
int cliUserPasswd(CliContext& c);
int cliUserRole(CliContext& c);
int cliUserDelete(CliContext& c);
int cliRoleList(CliContext& c);
int cliRoleAdd(CliContext& c);
int cliRoleDelete(CliContext& c);
int cliRoleRights(CliContext& c);
int cliRoleGrant(CliContext& c);
int cliRoleRevoke(CliContext& c);
int cliParamsShow(CliContext& c);
int cliParamsSet(CliContext& c);
int cliLogList(CliContext& c);
int cliLogClear(CliContext& c);

// Master data import and product labels (cli_masterdata.cpp).
int cliImport(CliContext& c);
int cliLabels(CliContext& c);

// Balances, the trade switch and the line dialog's proposals (cli_trade.cpp).
int cliBalances(CliContext& c);
int cliFeatures(CliContext& c);
int cliLinePrice(CliContext& c);

// Reports and document lists (cli_reports.cpp).
int cliReport(CliContext& c);
int cliList(CliContext& c);

// The home page and reordering (cli_home.cpp).
int cliHome(CliContext& c);
int cliReorder(CliContext& c);

// The point of sale (cli_pos.cpp).
int cliPosPay(CliContext& c);
int cliPosParked(CliContext& c);
int cliPosOpenTicket(CliContext& c);
int cliPosPrinter(CliContext& c);
int cliPosOpenDrawer(CliContext& c);
int cliPosAccount(CliContext& c);
int cliPosTemplate(CliContext& c);

// Month-end and year-end (cli_period.cpp).
int cliMonthEnd(CliContext& c);
int cliCancelMonthEnd(CliContext& c);
int cliYearEnd(CliContext& c);

// Single records and opening balances (cli_records.cpp).
int cliRecordTables(CliContext& c);
int cliRecordList(CliContext& c);
int cliRecordAdd(CliContext& c);
int cliRecordSet(CliContext& c);
int cliRecordDelete(CliContext& c);
int cliBalanceSetAccount(CliContext& c);
int cliBalanceSetPartner(CliContext& c);

// Opening stock, system initialisation, bank reconciliation (cli_setup.cpp).
int cliOpeningList(CliContext& c);
int cliOpeningImport(CliContext& c);
int cliOpeningSet(CliContext& c);
int cliOpeningDelete(CliContext& c);
int cliSystemInit(CliContext& c);
int cliBankAccounts(CliContext& c);
int cliBankLines(CliContext& c);
int cliBankReconcile(CliContext& c);
int cliBankUndo(CliContext& c);

// Print styles (cli_print.cpp).
int cliStyleList(CliContext& c);
int cliStyleExport(CliContext& c);
int cliStyleAdd(CliContext& c);
int cliStyleRename(CliContext& c);
int cliStyleImport(CliContext& c);
int cliStyleDelete(CliContext& c);

}  // namespace lanyi
