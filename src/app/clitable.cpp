// The command table of lanyi-cli: every command and sub-verb is one row,
// with its arguments, options, right and handler. The dispatch, the usage,
// each command's --help and the manual page lanyi-cli(1) are made from it.

#include "app/clicommand.h"
#include "app/clihandlers.h"

namespace lanyi {

namespace {

// A refusal (exit 1) with the text.
CliMisuse refused(const QString& text) {
    // The misuse of a row whose wrong lines are refused: exit 1, with no usage printed after the
    // text.
    return {text, false};
}

// A usage error (exit 2, the command's usage under it).
CliMisuse usage(const QString& text) {
    // The misuse of a row whose wrong lines are usage errors: exit 2, then the command's usage. It
    // is used by rows of pos, record, balance, opening, bank and print-style.
    return {text, true};
}

}  // namespace

// Builds the synopsis line from the row's words and leaves out the empty parts. init gives "init",
// and bill approve gives "bill approve NO...". The two-word verb of balance set account stays one
// part, so that row gives "balance set account NAME AMOUNT". Fallback rows have no arguments, so
// theirs ends in the "*" of the verb, as in "bill *".
QString CliVerb::usage() const {
    QStringList parts{command};
    if (!verb.isEmpty()) parts << verb;
    if (!arguments.isEmpty()) parts << arguments;
    return parts.join(QLatin1Char(' '));
}

// Every option a row of cliTable may name in its options list. It is held in one function-local
// static, built on the first call and returned by reference, so each later call gets the same list
// at the same address. Each entry is name, description and value name. An empty value name (json,
// dry-run, yes, approved, print and the other switches) makes the option a switch rather than one
// that takes a value. The names carry no leading dashes, and most descriptions name the commands
// that use the option before a colon.
const QList<CliOption>& cliOptions() {
    // clang-format off
    static const QList<CliOption> options = {
        {"remark", "backup: the remark of the backup", "text"},
        {"password-env", "backup/restore: the environment variable holding the restore password", "var"},
        {"password-stdin", "backup/restore: read the restore password from the first line of standard input",
         ""},
        {"id", "restore: the number of the backup (see list-backups), or its identifier (see backup-entries)",
         "n"},
        {"entry", "restore: the position of the backup in FILE (see backup-entries)", "n"},
        {"keep", "backup-all: the dated backup files to keep per account set", "n"},
        {"json", "JSON output", ""},
        {"csv",
         "report, list, record list: write CSV to this file (UTF-8 with a byte-order mark, the last row 合计); "
         "without --csv, --xlsx or --json the CSV goes to standard output, without the mark",
         "file"},
        {"xlsx",
         "report, list, record list: write an Excel workbook (.xlsx): the sheet named after the title, title and "
         "dates above the header, figures with the set's decimals, dates as dates, codes as text",
         "file"},
        {"pdf", "write a PDF through the print style (labels: the PDF file to write)", "file"},
        {"warehouse",
         "a warehouse (name): stock and reorder only this one's, line-price the document's, report and list "
         "the condition",
         "name"},
        {"product", "stock: only this product; report: 货品（编号或名称）", "number"},
        {"year", "go-live: the first open year; month-end: the year after the close; report: 年度", "year"},
        {"period", "go-live: the first open period; month-end: the period after the close; report: 期间",
         "period"},
        {"date", "go-live: the first day of the open period (YYYY-MM-DD); home: the day the figures are of",
         "date"},
        {"keep-bills", "cancel-go-live: keep the documents, unapproved", ""},
        {"delete-bills", "cancel-go-live: delete the documents", ""},
        {"partner",
         "a trading partner: balances only this one, line-price the document's, report and list "
         "往来单位（代码或"
         "名称）",
         "name"},
        {"account", "a cash or bank account: balances only this one, report and list 帐户（代码或名称）",
         "name"},
        {"encoding",
         "import: the CSV file's encoding (auto, utf-8, gb18030, utf-16le, utf-16be; a byte-order mark decides); pos printer: the ticket printer's (utf-8, "
         "gb18030)",
         "name"},
        {"from", "report、list：起始日期（YYYY-MM-DD）；print-style add：要复制的样式（ID）", "date"},
        {"to", "report、list：截止日期（YYYY-MM-DD）", "date"},
        {"type", "report：货品类别；list：业务类型", "text"},
        {"department", "report、list：部门（代码或名称）", "name"},
        {"business", "report：业务类型", "text"},
        {"salesman", "report、list：业务员（代码或名称）", "name"},
        {"operator", "report、list：操作员（收银员）", "name"},
        {"outWarehouse", "list：调拨单的调出仓库", "name"},
        {"inWarehouse", "list：调拨单的调入仓库", "name"},
        {"approved", "list：已审核的单据（默认为未审核的）", ""},
        {"approver", "list：与 --approved 同用，只列此用户审核的", "user"},
        {"supplier", "reorder: the supplier of products never received from anyone", "name"},
        {"dry-run", "reorder: print the documents without saving them", ""},
        {"print", "pos pay: print each paid ticket on the ticket printer", ""},
        {"discard", "pos open-ticket: drop the ticket instead of keeping it for the counter", ""},
        {"drawer", "pos printer: on when a cash drawer hangs on the ticket printer, else off", "on|off"},
        {"feed", "pos printer: lines fed past the ticket's foot before the cut (0-30, default 4)", "n"},
        {"cut", "pos printer: on to cut each ticket (partial cut), off for a printer without a cutter", "on|off"},
        {"receivable", "balance set partner: the opening receivable", "amount"},
        {"payable", "balance set partner: the opening payable", "amount"},
        {"yes", "system-init: confirm that everything is to be deleted", ""},
        {"open", "bank lines: only lines not yet ticked off", ""},
        {"journal", "bank reconcile/undo: the 日记帐 line IDs, comma-separated", "ids"},
        {"statement", "bank reconcile/undo: the 对帐单 line IDs, comma-separated", "ids"},
        {"design", "print-style add: the design from this file", "file"},
    };
    // clang-format on
    return options;
}

// The whole command table: one static list, built on the first call, in the order the usage lists
// the rows. Each braced row fills CliVerb's fields in their declared order: command, verb,
// arguments, minArgs, maxArgs, summary, options, right, ownCredentials, run, misuse. minArgs and
// maxArgs count only the positional words after the verb words. A non-empty right is checked by
// CliContext::session when the handler first opens the books. Rows with an empty right leave any
// check to their handler.
const QList<CliVerb>& cliTable() {
    // Above the books: the database's own credentials, no program user.
    const auto admin = [](CliVerb v) {
        v.ownCredentials = true;
        return v;
    };
    // The usage texts below are shared by the misuse of several rows, so each row of a command
    // answers a wrong line with the same whole synopsis. Being static, they are built once, before
    // the table that copies them.
    static const QString kOpeningUsage = QStringLiteral(
        "用法：opening list [--json] | import FILE | set 仓库 货品 数量 [成本价 [金额]] | delete 仓库 货品");
    // The bank synopsis, shown after a usage error of any bank row, its fallback included.
    static const QString kBankUsage = QStringLiteral(
        "用法：bank accounts | lines 帐户 [--open] [--json] | reconcile 帐户 --journal ID,… --statement ID,… "
        "| "
        "undo 帐户 [--journal ID,…] [--statement ID,…]");
    // Shown after a usage error of any pos row, the pos fallback included, since each of them is
    // made with usage(kPosUsage).
    static const QString kPosUsage = QStringLiteral(
        "用法：pos pay FILE [--print] | pos parked | pos open-ticket [--discard] | pos printer [TARGET] "
        "[--encoding utf-8|gb18030] [--drawer on|off] [--feed N] [--cut on|off] | pos account [NAME] | pos "
        "open-drawer | pos template [FILE]");
    // One text for all stocktaking rows, given as a refusal rather than a usage error, whichever
    // of start, end or fill was mistyped.
    static const QString kStocktakingUsage = QStringLiteral("用法：stocktaking start|end|fill WAREHOUSE");
    // Its %1 is filled with the word the line gave, as CliMisuse describes; the record, balance
    // and print-style fallbacks use it.
    static const QString kUnknownVerb = QStringLiteral("未知的操作：%1");
    // The module names put in the right field of the users, roles, params show, most pos, opening
    // and bank rows. They are plain locals, read only while the static table is first built.
    const QString kSettingsRight = QStringLiteral("系统参数");
    const QString kUsersRight = QStringLiteral("用户设置");
    const QString kRolesRight = QStringLiteral("角色权限");
    // pos printer and pos template carry no right, so showing works without it; by its summary,
    // replacing the template still needs this one.
    const QString kPosRight = QStringLiteral("前台零售");
    const QString kOpeningRight = QStringLiteral("期初库存");
    const QString kBankRight = QStringLiteral("银行对帐");

    // One row a line, as a table reads.
    // clang-format off
    static const QList<CliVerb> table = {
        // ---- The catalog, whole databases, backups ----------------------------
        admin({"init", {}, {}, 0, 0, "create the catalog tables that are missing", {}, {}, false, cliInit,
               {}}),
        admin({"create-account-set", {}, "CODE NAME DATABASE", 3, 3,
               "create an account set (database, schema, seed rows, catalog row)", {}, {}, false,
               cliCreateAccountSet, {}}),
        admin({"account-sets", {}, {}, 0, 0, "list the account sets", {}, {}, false, cliAccountSets, {}}),
        admin({"print-seeds", {}, "FILE", 1, 1,
               "write the system print styles (resources/seed/print/system.json)",
               {}, {}, false, cliPrintSeeds, {}}),
        admin({"delete-account-set", {}, "CODE", 1, 1,
               "remove an account set from the catalog (its database stays)", {}, {}, false,
               cliDeleteAccountSet,
               {}}),
        admin({"register-account-set", {}, "CODE NAME DATABASE", 3, 3,
               "list an existing account-set database in the catalog again (after delete-account-set); it is "
               "upgraded when opened, as any other",
               {}, {}, false, cliRegisterAccountSet, {}}),
        admin({"set-default", {}, "CODE", 1, 1, "make an account set the default one", {}, {}, false,
               cliSetDefault,
               {}}),
        admin({"drop-database", {}, "DATABASE", 1, 1,
               "drop a database the catalog does not list (left by an interrupted creation, or of a deleted "
               "set)",
               {}, {}, false, cliDropDatabase, {}}),
        admin({"backup", {}, "DATABASE FILE [--remark TEXT] [--password-env VAR | --password-stdin]", 2, 2,
               "back a database up, appended to FILE (.QZB added), and record it, with an optional restore "
               "password",
               {"remark", "password-env", "password-stdin"}, {}, false, cliBackup, {}}),
        admin({"backup-all", {}, "DIR [--keep N]", 1, 1,
               "back every account set up into DIR/<database>-<yyyymmdd>.QZB (a rerun on the same day "
               "appends) "
               "and remove the oldest dated files beyond N per set (never when its backup failed)",
               {"keep"}, {}, false, cliBackupAll, {}}),
        admin({"list-backups", {}, "[DATABASE]", 0, 1, "list the recorded backups", {}, {}, false,
               cliListBackups,
               {}}),
        admin({"backup-entries", {}, "FILE", 1, 1,
               "list the backups FILE holds (also those of other catalogs), checking each, and its damaged "
               "parts",
               {}, {}, false, cliBackupEntries, {}}),
        admin({"restore", {},
               "DATABASE FILE [--id N|IDENTIFIER | --entry P] [--password-env VAR | --password-stdin]",
               2, 2,
               "restore backup N of FILE, the backup with that identifier or the one at position P (default: "
               "the "
               "newest backup of DATABASE in it that this catalog recorded) into the account set DATABASE",
               {"id", "entry", "password-env", "password-stdin"}, {}, false, cliRestore, {}}),
        {"upgrade", {}, "[--database NAME]", 0, 0,
         "bring an account set made by an older release up to this program's schema version", {}, {}, false,
         cliUpgrade, {}},

        // ---- Documents, stock, go-live ----------------------------------------
        {"bill", "import", "FILE", 1, 1,
         "save the documents of a JSON file, all or none, and print their new numbers", {}, {}, false,
         cliBillImport, refused("用法：bill import FILE")},
        {"bill", "approve", "NO...", 1, 998, "approve documents by number (the type follows from the prefix)",
         {},
         {}, false, cliBillApprove, refused("用法：bill approve NO...")},
        {"bill", "unapprove", "NO...", 1, 998, "un-approve documents by number", {}, {}, false,
         cliBillUnapprove,
         refused("用法：bill unapprove NO...")},
        {"bill", "delete", "NO...", 1, 998, "delete documents by number", {}, {}, false, cliBillDelete,
         refused("用法：bill delete NO...")},
        {"bill", "show", "NO [--json]", 1, 1,
         "print a document with its lines (cost and gross profit for holders of 毛利查看); needs the "
         "document "
         "type's right",
         {"json"}, {}, false, cliBillShow, refused("用法：bill show NO [--json]")},
        {"bill", "print", "NO --pdf FILE", 1, 1,
         "write the document as a PDF through its type's print style; needs the document type's right",
         {"pdf"},
         {}, false, cliBillPrint, refused("用法：bill print NO --pdf FILE")},
        {"bill", "*", {}, 0, 0, {}, {}, {}, false, nullptr,
         refused("用法：bill import|approve|unapprove|delete|show ...")},
        {"stock", {}, "[--warehouse W] [--product P] [--json]", 0, 0,
         "current stock and the open period's summary",
         {"warehouse", "product", "json"}, "当前库存表", false, cliStock, {}},
        {"go-live", {}, "--year Y --period P --date D", 0, 0, "complete the opening setup (期初设置完成)",
         {"year", "period", "date"}, {}, false, cliGoLive, {}},
        {"cancel-go-live", {}, "--keep-bills|--delete-bills", 0, 0, "cancel the opening setup",
         {"keep-bills", "delete-bills"}, {}, false, cliCancelGoLive, {}},
        {"check", {}, "[--json]", 0, 0, "the ledger consistency check; exit 1 listing every broken invariant",
         {"json"}, {}, false, cliCheck, {}},
        {"stocktaking", "start", {}, 0, 0,
         "start the count (启动盘点): meanwhile only stocktaking sheets are approved",
         {}, {}, false, cliStocktakingStart, refused(kStocktakingUsage)},
        {"stocktaking", "end", {}, 0, 0, "end the count (结束盘点)", {}, {}, false, cliStocktakingEnd,
         refused(kStocktakingUsage)},
        {"stocktaking", "fill", "WAREHOUSE", 1, 1,
         "a new stocktaking sheet with the warehouse's book figures, counted = book (prints its number)", {},
         "盘点单", false, cliStocktakingFill, refused(kStocktakingUsage)},
        {"stocktaking", "*", {}, 0, 0, {}, {}, {}, false, nullptr, refused(kStocktakingUsage)},

        // ---- Users, roles, parameters, the log --------------------------------
        {"user", "list", {}, 0, 0, "list the program users (ID, name, role)", {}, kUsersRight, false,
         cliUserList,
         refused("用法：lanyi-cli user list")},
        {"user", "add", "NAME ROLE", 2, 2,
         "add a user in the role (name or code); the password from LANYI_NEW_PASSWORD or the first line of "
         "standard input",
         {}, kUsersRight, false, cliUserAdd, refused("用法：lanyi-cli user add NAME ROLE")},
        {"user", "passwd", "NAME", 1, 1, "set a user's password, read the same way", {}, kUsersRight, false,
         cliUserPasswd, refused("用法：lanyi-cli user passwd NAME")},
        {"user", "role", "NAME ROLE", 2, 2, "move a user to another role", {}, kUsersRight, false,
         cliUserRole,
         refused("用法：lanyi-cli user role NAME ROLE")},
        {"user", "delete", "NAME", 1, 1,
         "delete a user (never 管理员, the user running the command, or one the books name)", {}, kUsersRight,
         false, cliUserDelete, refused("用法：lanyi-cli user delete NAME")},
        {"user", "*", {}, 0, 0, {}, {}, {}, false, nullptr,
         refused("用法：lanyi-cli user list|add NAME ROLE|passwd NAME|role NAME ROLE|delete NAME")},
        {"role", "list", {}, 0, 2, "list the roles", {}, kRolesRight, false, cliRoleList, {}},
        {"role", "add", "NAME [CODE]", 1, 2, "add a role (prints its ID)", {}, kRolesRight, false, cliRoleAdd,
         refused("用法：lanyi-cli role add NAME [CODE]")},
        {"role", "delete", "ROLE", 1, 1, "delete a role nobody holds, with its rights", {}, kRolesRight,
         false,
         cliRoleDelete, refused("用法：lanyi-cli role delete ROLE")},
        {"role", "rights", "ROLE [CATEGORY]", 1, 2, "list a role's rights (√ granted, × not)", {},
         kRolesRight,
         false, cliRoleRights,
         refused("用法：lanyi-cli role rights|grant|revoke ROLE [MODULE|CATEGORY|所有权限]")},
        {"role", "grant", "ROLE WHAT", 1, 2, "grant a role a module, a whole category or 所有权限", {},
         kRolesRight,
         false, cliRoleGrant,
         refused("用法：lanyi-cli role rights|grant|revoke ROLE [MODULE|CATEGORY|所有权限]")},
        {"role", "revoke", "ROLE WHAT", 1, 2, "revoke a module, a whole category or 所有权限 from a role", {},
         kRolesRight, false, cliRoleRevoke,
         refused("用法：lanyi-cli role rights|grant|revoke ROLE [MODULE|CATEGORY|所有权限]")},
        {"role", "*", {}, 0, 0, {}, {}, {}, false, nullptr,
         refused("用法：lanyi-cli role list|add NAME [CODE]|delete ROLE|rights ROLE [CATEGORY]|grant ROLE "
                 "WHAT|revoke ROLE WHAT")},
        {"params", "show", {}, 0, 0, "show the parameters and company particulars as 名称=值 lines", {},
         kSettingsRight, false, cliParamsShow, refused("用法：lanyi-cli params show")},
        {"params", "set", "NAME VALUE", 2, 2,
         "set one of them by its name (\\n in the slip texts for a line break); needs the right its window "
         "asks "
         "for",
         {}, {}, false, cliParamsSet, refused("用法：lanyi-cli params set NAME VALUE")},
        {"params", "*", {}, 0, 0, {}, {}, {}, false, nullptr,
         refused("用法：lanyi-cli params show|set NAME VALUE")},
        {"log", "list", {}, 0, 0, "list the system log", {}, "系统日志", false, cliLogList,
         refused("用法：lanyi-cli log list|clear")},
        {"log", "clear", {}, 0, 0, "clear the system log, leaving the one entry 清除", {}, "系统日志", false,
         cliLogClear, refused("用法：lanyi-cli log list|clear")},
        {"log", "*", {}, 0, 0, {}, {}, {}, false, nullptr, refused("用法：lanyi-cli log list|clear")},

        // ---- Master data ------------------------------------------------------
        {"import", {}, "products|partners|accounts FILE [--encoding auto|utf-8|gb18030|utf-16le|utf-16be]", 2, 2,
         "import master data from a CSV or .xlsx file whose header row (one of the first 10) names the columns; all rows or none, a "
         "row "
         "with a known code updates that record; needs the right of the table's window",
         {"encoding"}, {}, false, cliImport, {}},
        {"labels", {}, "CODE... --pdf FILE", 1, 1000,
         "write the labels of the products with these codes (name, code, unit, retail price, bar code) as a "
         "PDF, "
         "through the print style of 货品标签 the product list's 打印标签 proposes; a product without a bar "
         "code gets its code as one; a code no bar code can hold is printed as text, named on stderr, and "
         "the exit code is 1",
         {"pdf"}, "货品资料", false, cliLabels, {}},

        // ---- Purchasing, sales, finance ---------------------------------------
        {"balances", {}, "[--partner P] [--account A] [--json]", 0, 0,
         "receivables and payables of the trading partners (right 应收应付款), balances of the cash and bank "
         "accounts (right 帐户余额)",
         {"partner", "account", "json"}, {}, false, cliBalances, {}},
        {"features", {}, "[on|off]", 0, 1,
         "shows or sets the switch 启用采购、销售与财务功能 (purchasing, sales and finance in the menus); "
         "setting "
         "needs the right 系统参数",
         {}, {}, false, cliFeatures, {}},
        {"line-price", {}, "TYPE PRODUCT [--warehouse W] [--partner P]", 2, 2,
         "what the line dialog proposes and shows: the price, the stock on hand, the last price with the "
         "partner; "
         "needs the document type's right",
         {"warehouse", "partner"}, {}, false, cliLinePrice, {}},

        // ---- Reports and lists ------------------------------------------------
        {"report", {},
         "NAME [--from D --to D | --year Y --period P] [--warehouse W] [--type T] [--department D] "
         "[--partner P] "
         "[--business B] [--product G] [--salesman E] [--account A] [--operator U] [--csv FILE] [--xlsx FILE] "
         "[--json|--pdf FILE]",
         1, 1, "按标题运行报表（库存汇总表、部门明细表……），条件同报表窗口",
         {"from", "to", "year", "period", "warehouse", "type", "department", "partner", "business", "product",
          "salesman", "account", "operator", "csv", "xlsx", "json", "pdf"},
         {}, false, cliReport, {}},
        {"list", {},
         "TITLE [--from D --to D] [--department D] [--warehouse W] [--operator U] [--partner P] [--salesman "
         "E] "
         "[--account A] [--type T] [--approved [--approver U]] [--csv FILE] [--xlsx FILE] [--json|--pdf FILE]",
         1, 1, "单据查询（入库单查询、收货单查询……）：日期内未审核或已审核的单据",
         {"from", "to", "department", "warehouse", "operator", "partner", "salesman", "account", "type",
          "outWarehouse", "inWarehouse", "approved", "approver", "csv", "xlsx", "json", "pdf"},
         {}, false, cliList, {}},
        {"home", {}, "[--date D]", 0, 0,
         "the home page: sales of the day and month, shortages, receivables and payables, documents waiting "
         "for "
         "approval, sales of the last 30 days (the blocks the user may see)",
         {"date"}, "首页", false, cliHome, {}},
        {"reorder", {}, "[--warehouse W] [--supplier P] [--dry-run]", 0, 0,
         "unapproved purchase receipts (采购收货单) for the rows of 物资短缺表, one per warehouse and "
         "supplier of "
         "the last approved receipt, up to the upper limit; prints the documents and their figures (saving "
         "needs "
         "the right 采购收货单)",
         {"warehouse", "supplier", "dry-run"}, "短缺物资表", false, cliReorder, {}},

        // ---- The point of sale ------------------------------------------------
        {"pos", "pay", "FILE [--print]", 1, 1,
         "pays (or parks, or fetches and pays) the tickets of a JSON file as the counter would and prints "
         "their "
         "numbers (--print: on the ticket printer too, opening the cash drawer after a ticket paid in cash)",
         {"print"}, kPosRight, false, cliPosPay, usage(kPosUsage)},
        {"pos", "parked", {}, 0, 0, "lists the parked tickets", {}, kPosRight, false, cliPosParked,
         usage(kPosUsage)},
        {"pos", "open-ticket", "[--discard]", 0, 0,
         "shows (or with --discard drops) the ticket a crashed counter of this workstation left", {"discard"},
         kPosRight, false, cliPosOpenTicket, usage(kPosUsage)},
        {"pos", "printer", "[TARGET] [--encoding E] [--drawer on|off] [--feed N] [--cut on|off]", 0, 1,
         "shows or sets this workstation's ticket printer (--drawer: whether a cash drawer hangs on it; "
         "--feed: lines fed before the cut; --cut: whether it cuts)",
         {"encoding", "drawer", "feed", "cut"}, {}, false, cliPosPrinter, usage(kPosUsage)},
        {"pos", "account", "[NAME]", 0, 1,
         "shows or chooses (code or name) the account this workstation's counter takes the money into, kept for "
         "the workstation as the counter's 收款帐户 box keeps it",
         {}, kPosRight, false, cliPosAccount, usage(kPosUsage)},
        {"pos", "open-drawer", {}, 0, 0, "opens the cash drawer on this workstation's ticket printer", {},
         kPosRight, false, cliPosOpenDrawer, usage(kPosUsage)},
        {"pos", "template", "[FILE]", 0, 1,
         "shows or replaces the ticket template (replacing needs the right 前台零售)", {}, {}, false,
         cliPosTemplate, usage(kPosUsage)},
        {"pos", "*", {}, 0, 0, {}, {}, {}, false, nullptr, usage(kPosUsage)},

        // ---- Month-end and year-end -------------------------------------------
        {"month-end", {}, "--year Y --period P", 0, 0,
         "close the open period (月终结存) and open period P of year Y",
         {"year", "period"}, "月终结存", false, cliMonthEnd, {}},
        {"cancel-month-end", {}, {}, 0, 0,
         "reverse the open period (取消月终结存): its documents and ledger rows go, the one before reopens",
         {},
         "取消月终结存", false, cliCancelMonthEnd, {}},
        {"year-end", {}, "CODE NAME DATABASE", 3, 3,
         "carry the year into a new account set (年终结存): master data, settings and balances copied, the "
         "current stock as its opening stock, left before go-live",
         {}, "年终帐套结转", false, cliYearEnd, {}},

        // ---- Single records and opening balances ------------------------------
        {"record", "tables", {}, 0, 0,
         "the tables the record commands serve, with the column captions they take",
         {}, {}, false, cliRecordTables, usage("record tables 不带参数")},
        {"record", "list", "TABLE [--csv FILE] [--xlsx FILE] [--json|--pdf FILE]", 0, 63,
         "the rows the table's list window shows (the files as its 导出 writes them), or a PDF through the "
         "table's print style; needs the window's right",
         {"csv", "xlsx", "json", "pdf"}, {}, false, cliRecordList, {}},
        {"record", "add", "TABLE 列=值...", 0, 63,
         "add a record as its edit dialog would: checked, placed last in the list, logged", {}, {}, false,
         cliRecordAdd, {}},
        {"record", "set", "TABLE CODE-OR-NAME 列=值...", 0, 63,
         "change the named columns of the record with that code (or, failing that, that name)", {}, {}, false,
         cliRecordSet, {}},
        {"record", "delete", "TABLE CODE-OR-NAME", 0, 63, "delete a record that nothing refers to", {}, {},
         false,
         cliRecordDelete, {}},
        {"record", "*", {}, 0, 0, {}, {}, {}, false, nullptr, usage(kUnknownVerb)},
        {"balance", "set account", "NAME AMOUNT", 2, 2,
         "the opening balance of a cash or bank account, before go-live", {}, "帐户", false,
         cliBalanceSetAccount,
         usage("balance set account 要给出帐户和金额")},
        {"balance", "set partner", "NAME [--receivable X] [--payable Y]", 1, 1,
         "a partner's opening receivable and payable (the one not given stays), before go-live",
         {"receivable", "payable"}, "往来单位", false, cliBalanceSetPartner,
         usage("balance set partner 要给出一个往来单位")},
        {"balance", "set *", {}, 0, 0, {}, {}, {}, false, nullptr,
         usage("balance set 之后是 account 或 partner")},
        {"balance", "*", {}, 0, 0, {}, {}, {}, false, nullptr, usage(kUnknownVerb)},

        // ---- Setting the books up ---------------------------------------------
        {"opening", "list", "[--json]", 0, 0, "the opening stock entries (期初库存)", {"json"}, kOpeningRight,
         false,
         cliOpeningList, usage(kOpeningUsage)},
        {"opening", "import", "FILE", 1, 1,
         "opening stock from CSV lines 仓库,货品编号,数量,成本价[,金额] (all or none)", {}, kOpeningRight,
         false,
         cliOpeningImport, usage(kOpeningUsage)},
        {"opening", "set", "WAREHOUSE PRODUCT QTY [COST [AMOUNT]]", 3, 5,
         "add or change the entry of that warehouse and product (the cost defaults to the product's 采购价, "
         "the "
         "amount to quantity × cost)",
         {}, kOpeningRight, false, cliOpeningSet, usage(kOpeningUsage)},
        {"opening", "delete", "WAREHOUSE PRODUCT", 2, 2, "delete that entry", {}, kOpeningRight, false,
         cliOpeningDelete, usage(kOpeningUsage)},
        {"opening", "*", {}, 0, 0, {}, {}, {}, false, nullptr, usage(kOpeningUsage)},
        {"system-init", {}, "--yes", 0, 0,
         "system initialisation (系统初始化): every document, ledger row and master record goes", {"yes"},
         "系统初始化", false, cliSystemInit, {}},
        {"bank", "accounts", {}, 0, 0, "the bank accounts for the bank reconciliation (银行对帐)", {},
         kBankRight,
         false, cliBankAccounts, usage(kBankUsage)},
        {"bank", "lines", "ACCOUNT [--open] [--json]", 1, 1,
         "both sides' lines of the account, with their IDs",
         {"open", "json"}, kBankRight, false, cliBankLines, usage(kBankUsage)},
        {"bank", "reconcile", "ACCOUNT --journal ID,... --statement ID,...", 1, 1,
         "tick the chosen lines of both sides off together", {"journal", "statement"}, kBankRight, false,
         cliBankReconcile, usage(kBankUsage)},
        {"bank", "undo", "ACCOUNT [--journal ID,...] [--statement ID,...]", 1, 1,
         "take the tick off the chosen lines", {"journal", "statement"}, kBankRight, false, cliBankUndo,
         usage(kBankUsage)},
        {"bank", "*", {}, 0, 0, {}, {}, {}, false, nullptr, usage(kBankUsage)},

        // ---- Print styles -----------------------------------------------------
        {"print-style", "list", "CATEGORY", 1, 1,
         "the print styles of a category (a list's table, a document's header table, a report): ID, name, "
         "whether it is a system style",
         {}, {}, false, cliStyleList, usage("print-style list 只带类别")},
        {"print-style", "export", "ID FILE", 2, 2, "write a style's design to a file", {}, {}, false,
         cliStyleExport, usage("print-style export 要给出 ID 和文件")},
        {"print-style", "add", "CATEGORY NAME [--from ID | --design FILE]", 2, 2,
         "add a style as the style editor does, from the system design, a copy of style ID or a design file; "
         "prints the new ID",
         {"from", "design"}, {}, false, cliStyleAdd, usage("print-style add 要给出类别和样式名称")},
        {"print-style", "rename", "ID NAME", 2, 2, "rename a style (never a system style)", {}, {}, false,
         cliStyleRename, usage("print-style rename 要给出 ID 和样式名称")},
        {"print-style", "import", "ID FILE", 2, 2,
         "replace a style's design with a design file (never a system style's)",
         {}, {}, false, cliStyleImport, usage("print-style import 要给出 ID 和文件")},
        {"print-style", "delete", "ID", 1, 1, "delete a style (never a system style)", {}, {}, false,
         cliStyleDelete, usage("print-style delete 只带 ID")},
        {"print-style", "*", {}, 0, 0, {}, {}, {}, false, nullptr, usage(kUnknownVerb)},
    };
    // clang-format on
    return table;
}

namespace {

// The words match the verb's, "*" matching any one word.
bool verbMatches(const QStringList& verb, const QStringList& words) {
    // Compares only the first verb.size() words; the words after those are the row's positional
    // arguments and do not affect the match. For the verb "set *" and the words "set foo 12",
    // "set" matches, "*" takes "foo", and 12 is left for the handler. A line with fewer words than
    // the verb never matches, so "set" alone does not match "set account".
    if (words.size() < verb.size()) return false;
    for (int i = 0; i < verb.size(); ++i) {
        // The comparison is exact and case-sensitive: "Approve" does not match "approve".
        if (verb[i] != QLatin1String("*") && verb[i] != words[i]) return false;
    }
    return true;
}

}  // namespace

// Walks the whole table in order, looking only at rows of the first word's command. A row without
// a verb is returned at once, whatever words follow, since they are its arguments. A non-fallback
// row whose verb words match the rest is returned at once too, so table order decides between
// overlapping verbs. Matching fallback rows are only remembered, and the one with the most verb
// words is returned when no other row matched.
const CliVerb* findCliVerb(const QStringList& words) {
    // An empty line names no command.
    if (words.isEmpty()) return nullptr;
    // The words after the command, matched against each row's verb words.
    const QStringList rest = words.mid(1);
    // The best matching fallback row so far; it stays null while no fallback of the command
    // matches.
    const CliVerb* fallback = nullptr;
    // Whether any row has the command at all.
    bool known = false;
    // The table is a function-local static, so the address returned points into it and stays valid
    // after the call.
    for (const CliVerb& v : cliTable()) {
        if (v.command != words.first()) continue;
        known = true;
        // Commands such as stock or report have a single row with an empty verb, and everything
        // after the command goes to it as positional arguments.
        if (v.verb.isEmpty()) return &v;
        if (!verbMatches(v.verbWords(), rest)) continue;
        // The first matching ordinary row in table order wins: "balance set account X 5" stops at
        // set account before set * is reached.
        if (!v.isFallback()) return &v;
        // The most particular fallback: "set *" before "*".
        if (!fallback || v.verbWords().size() > fallback->verbWords().size()) fallback = &v;
    }
    // For "balance set foo", set account and set partner do not match, set * does, and * matches
    // with fewer verb words, so set * is returned. For "bill frobnicate" the only candidate, bill
    // *, is returned. A command no row has gives null.
    return known ? fallback : nullptr;
}

// The rows of one command in table order, with its fallback rows dropped. A command without
// sub-verbs gives its single row, and an unknown command gives an empty list. "balance" gives set
// account and set partner, but neither set * nor *.
QList<const CliVerb*> cliRows(const QString& command) {
    QList<const CliVerb*> rows;
    for (const CliVerb& v : cliTable()) {
        // isFallback tests only the verb's last character, so a two-word verb such as "set *" is
        // dropped as a fallback too.
        if (v.command == command && !v.isFallback()) rows << &v;
    }
    return rows;
}

}  // namespace lanyi
