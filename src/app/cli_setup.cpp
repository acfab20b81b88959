// lanyi-cli setting the books up and keeping them: the opening stock entries,
// the system initialisation and the bank reconciliation, with the rights,
// checks, messages and log entries of their windows.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/auditlog.h"
#include "data/database.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/session.h"
#include "masterdata/bankcheck.h"
#include "masterdata/importfile.h"
#include "period/golive.h"

namespace lanyi {

namespace {

// Command handlers for the opening stock, the system initialisation and the bank reconciliation.
// Each one reads its positional arguments and options from the CliContext and passes the work to
// GoLive or BankReconciliation. A failed Outcome, a DbError or an ImportFileError is rethrown as a
// Refusal carrying its message. Opening-stock changes are logged through an AuditEntry built
// before the call and handed to GoLive, while reconciliation ticks are logged through Session::log
// only after they succeed. The two title constants are the module names used in those log entries.
const QString kOpeningTitle = QStringLiteral("期初库存");
const QString kBankTitle = QStringLiteral("银行对帐");

// Reads the whole file as raw bytes and leaves decoding to the caller; a file that cannot be
// opened becomes a Refusal naming the path, never an empty text.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Refusal(QStringLiteral("不能读取文件 %1").arg(path));
    return f.readAll();
}

double number(const QString& text, const QString& usage) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) throw UsageError{usage};
    return v;  // not-finite values are the logic's to refuse
}

// Warehouse and product are named exactly, as in the import: a slip of the
// keyboard must not book stock to a look-alike.
int warehouseNamed(Database& db, const QString& name) {
    const auto id = openingWarehouse(db, name);
    // An empty optional from the lookup is refused here, so no entry is ever booked without a
    // warehouse ID.
    if (!id) throw Refusal(QStringLiteral("无此仓库请检查输入！"));
    return *id;
}

int productNamed(Database& db, const QString& code) {
    const auto id = openingProduct(db, code);
    // Same rule as for the warehouse, applied to the product number from the command line.
    if (!id) throw Refusal(QStringLiteral("无此商品编号！"));
    return *id;
}

void printOpening(CliContext& c, Session& s) {
    const QList<OpeningLine> lines = openingLines(s.db());
    // The JSON keeps the raw doubles; only the text table is fixed to the session's decimals.
    if (c.isSet("json")) {
        QJsonArray out;
        for (const OpeningLine& l : lines) {
            out.append(QJsonObject{{"warehouse", l.warehouse},
                                   {"product", l.productNumber},
                                   {"name", l.productName},
                                   {"quantity", l.quantity},
                                   {"cost", l.cost},
                                   {"amount", l.amount}});
        }
        *c.out << QJsonDocument(out).toJson(QJsonDocument::Indented);
        // Returning here keeps the text table from following the JSON.
        return;
    }
    *c.out << QStringLiteral("仓库\t货品编号\t货品名称\t数量\t成本价\t金额") << Qt::endl;
    for (const OpeningLine& l : lines) {
        QStringList v{l.warehouse, l.productNumber, l.productName};
        // With decimals set to 2, a quantity of 3 prints as "3.00"; all three figures use the same
        // precision.
        for (double x : {l.quantity, l.cost, l.amount}) v << QString::number(x, 'f', s.parameters().decimals);
        *c.out << v.join('\t') << Qt::endl;
    }
}

// The entry the warehouse and product name, as the import names them.
OpeningEntry namedEntry(CliContext& c, Session& s) {
    // Only the two IDs are filled; quantity, cost and amount are left to the caller, and a failed
    // lookup throws before anything is read or changed.
    OpeningEntry e;
    e.warehouseID = warehouseNamed(s.db(), c.arg(2));
    e.productID = productNamed(s.db(), c.arg(3));
    return e;
}

}  // namespace

int cliOpeningList(CliContext& c) {
    printOpening(c, c.session());
    return 0;
}

int cliOpeningImport(CliContext& c) {
    Session& s = c.session();
    // Set by importOpening to the number of lines it took in; it is used only in the success
    // message.
    int imported = 0;
    // As a spreadsheet program saves it: with a byte-order mark, or in GB18030.
    QString text;
    try {
        // ImportFileError from decoding is rethrown as a Refusal, so it reaches the user like
        // every other refusal.
        text = decodeImportText(readFile(c.arg(2)));
    } catch (const ImportFileError& e) {
        throw Refusal(e.message());
    }
    // The whole decoded text is handed over; parsing and checking its lines belong to GoLive, and
    // its message is reported unchanged.
    const Outcome o = GoLive(s).importOpening(text, &imported);
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("已导入期初库存 %1 条").arg(imported) << Qt::endl;
    return 0;
}

int cliOpeningDelete(CliContext& c) {
    Session& s = c.session();
    const OpeningEntry e = namedEntry(c, s);
    const int row = openingEntryRow(s.db(), e.warehouseID, e.productID);
    // A row of 0 means there is no entry for this warehouse and product pair; in cliOpeningSet the
    // same 0 selects an insert.
    if (row == 0) throw Refusal(QStringLiteral("该仓库中没有此商品的期初库存！"));
    // The audit entry is built first and passed with the row, so the deletion and its log entry go
    // to deleteOpening together.
    const AuditEntry log = auditEntry(s, kOpeningTitle, QStringLiteral("删除记录"));
    const Outcome o = GoLive(s).deleteOpening(row, &log);
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("已删除") << Qt::endl;
    return 0;
}

int cliOpeningSet(CliContext& c) {
    Session& s = c.session();
    Database& db = s.db();
    OpeningEntry e = namedEntry(c, s);
    // Row 0 makes this an insert and any other row an update of the existing entry; the log title,
    // log message and reply all follow this choice.
    const int row = openingEntryRow(db, e.warehouseID, e.productID);
    // The count includes the command words: 5 means only a quantity was given, 6 adds a cost, and
    // 7 adds an amount.
    const int n = int(c.positional.size());
    const QString usage = QStringLiteral("数量、成本价和金额应为数字");
    e.quantity = number(c.arg(4), usage);
    // As the entry dialog: without a cost, the product's 采购价.
    e.cost = n >= 6 ? number(c.arg(5), usage) : proposedOpeningCost(db, s.parameters(), e.productID);
    // As the entry dialog: the amount follows quantity and cost unless given.
    const Parameters p = s.parameters();
    // Each factor is rounded before multiplying, and the product is rounded again; if round keeps
    // two decimals, quantity 3 and cost 2.456 give 3 × 2.46 = 7.38.
    e.amount = n == 7 ? number(c.arg(6), usage) : p.round(p.round(e.quantity) * p.round(e.cost));
    // The entry dialog logs under its title line: "新增期初库存", "修改期初库存".
    const AuditEntry log =
        auditEntry(s, (row == 0 ? QStringLiteral("新增") : QStringLiteral("修改")) + kOpeningTitle,
                   row == 0 ? QStringLiteral("新增并保存记录") : QStringLiteral("修改并保存记录"));
    // The row tells saveOpening whether to insert or update; a refused Outcome stops before the
    // confirmation is printed.
    const Outcome o = GoLive(s).saveOpening(row, e, &log);
    if (!o.ok) throw Refusal(o.message);
    *c.out << (row == 0 ? QStringLiteral("已新增") : QStringLiteral("已修改")) << Qt::endl;
    return 0;
}

int cliSystemInit(CliContext& c) {
    // The window's confirmation: nothing happens without the explicit switch.
    Session& s = c.session();
    // Without --yes the command refuses before GoLive is created, so nothing is cleared.
    if (!c.isSet("yes")) {
        throw Refusal(
            QStringLiteral("执行系统初始化之后，将清除所有的单据资料以及基础设置数据，"
                           "确认要继续执行系统初始化，请加 --yes"));
    }
    // Only steps reported with a negative percent are printed, each on its own line; ordinary
    // percentages are ignored.
    const Outcome o = GoLive(s).initialize([&](const QString& step, int percent) {
        if (percent < 0) *c.out << step << Qt::endl;
    });
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("系统初始化已完成！系统已回滚到初始状态") << Qt::endl;
    return 0;
}

namespace {

// A bank account by its name or ID, among the bank accounts only.
int bankAccount(BankReconciliation& bank, const QString& text) {
    // The trimmed text is compared with each account's name and with its ID in decimal, in the
    // order accounts() returns; the first account that matches either way is chosen.
    for (const auto& [id, name] : bank.accounts()) {
        if (name == text.trimmed() || QString::number(id) == text.trimmed()) return id;
    }
    throw Refusal(QStringLiteral("无此银行帐户！"));
}

// Amounts stay as raw doubles and dates are written in ISO form, unlike the text table, which
// fixes the decimals.
QJsonArray linesJson(const QList<BankLine>& lines) {
    QJsonArray out;
    for (const BankLine& l : lines) {
        out.append(QJsonObject{{"id", l.id},
                               {"date", l.date.toString(Qt::ISODate)},
                               {"summary", l.summary},
                               {"debit", l.debit},
                               {"credit", l.credit},
                               {"payType", l.payType},
                               {"voucher", l.voucher},
                               {"reconciled", l.reconciled}});
    }
    return out;
}

// The columns follow the JSON keys, with amounts fixed to the given decimals and a tick for
// reconciled lines.
void printLines(CliContext& c, const QString& title, const QList<BankLine>& lines, int decimals) {
    *c.out << title << Qt::endl
           << QStringLiteral("ID\t日期\t摘要\t借方金额\t贷方金额\t结算方式\t票据号\t勾对") << Qt::endl;
    for (const BankLine& l : lines) {
        *c.out << QStringList{QString::number(l.id),
                              l.date.toString(Qt::ISODate),
                              l.summary,
                              QString::number(l.debit, 'f', decimals),
                              QString::number(l.credit, 'f', decimals),
                              l.payType,
                              l.voucher,
                              l.reconciled ? QStringLiteral("√") : QString()}
                      .join('\t')
               << Qt::endl;
    }
}

// "1,2,3" into IDs, each one a line of this account's side.
QList<qint64> chosenLines(const QString& text, const QList<BankLine>& side) {
    QList<qint64> ids;
    // Empty pieces, as in "1,,2" or a trailing comma, are skipped, so an absent option yields an
    // empty list rather than an error.
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        // One piece that is not a number rejects the whole list, and the message quotes the full
        // text.
        if (!ok) throw UsageError{QStringLiteral("记录ID应为以逗号分隔的数字：%1").arg(text)};
        const bool ofAccount =
            std::any_of(side.begin(), side.end(), [&](const BankLine& l) { return l.id == id; });
        // An ID is accepted only if it appears among the side's lines for this account.
        if (!ofAccount) throw Refusal(QStringLiteral("记录 %1 不属于该帐户！").arg(id));
        // Duplicates are kept once, so "3,3" yields [3].
        if (!ids.contains(id)) ids << id;
    }
    return ids;
}

// Ticks the chosen lines off (reconciling) or takes the tick off, logged.
int tick(CliContext& c, bool reconciling) {
    Session& s = c.session();
    BankReconciliation bank(s.db());
    const int account = bankAccount(bank, c.arg(2));
    // Both sides are checked against the lists fetched with false, the same flag cliBankLines
    // passes when --open is absent.
    const QList<qint64> journal = chosenLines(c.value("journal"), bank.journal(account, false));
    const QList<qint64> statement = chosenLines(c.value("statement"), bank.statement(account, false));
    // A DbError from either operation becomes a Refusal prefixed with the action that failed; the
    // log entry and confirmation come only after success.
    try {
        if (reconciling) {
            bank.reconcile(journal, statement, s.parameters().decimals);
        } else {
            bank.undo(journal, statement);
        }
    } catch (const DbError& e) {
        throw Refusal((reconciling ? QStringLiteral("勾对失败：") : QStringLiteral("取消勾对失败：")) +
                      e.message());
    }
    const QString done = reconciling ? QStringLiteral("勾对") : QStringLiteral("取消勾对");
    s.log(kBankTitle, done);
    *c.out << QStringLiteral("%1：日记帐 %2 条，对帐单 %3 条")
                  .arg(done)
                  .arg(journal.size())
                  .arg(statement.size())
           << Qt::endl;
    return 0;
}

}  // namespace

// Lists the same accounts that bankAccount matches against, as ID and name.
int cliBankAccounts(CliContext& c) {
    for (const auto& [id, name] : BankReconciliation(c.session().db()).accounts())
        *c.out << id << '\t' << name << Qt::endl;
    return 0;
}

int cliBankLines(CliContext& c) {
    Session& s = c.session();
    BankReconciliation bank(s.db());
    const int account = bankAccount(bank, c.arg(2));
    const int decimals = s.parameters().decimals;
    // --open is passed as the filter flag to both the journal query and the statement query.
    const bool open = c.isSet("open");
    const QList<BankLine> journal = bank.journal(account, open), statement = bank.statement(account, open);
    if (c.isSet("json")) {
        *c.out << QJsonDocument(
                      QJsonObject{{"journal", linesJson(journal)}, {"statement", linesJson(statement)}})
                      .toJson(QJsonDocument::Indented);
    } else {
        printLines(c, QStringLiteral("银行日记帐"), journal, decimals);
        printLines(c, QStringLiteral("银行对帐单"), statement, decimals);
    }
    return 0;
}

int cliBankReconcile(CliContext& c) {
    return tick(c, true);
}

int cliBankUndo(CliContext& c) {
    return tick(c, false);
}

}  // namespace lanyi
