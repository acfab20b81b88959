// lanyi-cli commands on single records: the code tables, products, trading
// partners and accounts (list, add, change, delete), and the opening
// balances of an account or a partner typed before go-live. They check,
// write and log as the list windows and their edit dialogs do.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlRecord>

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/auditlog.h"
#include "data/database.h"
#include "data/datamodule.h"
#include "data/figures.h"
#include "data/identifiers.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "data/session.h"
#include "framework/exportwriters.h"
#include "framework/listcontroller.h"
#include "masterdata/balances.h"
#include "masterdata/codetables.h"
#include "masterdata/masterrecords.h"
#include "printing/printstore.h"

namespace lanyi {

namespace {

const QString kReservedNoDelete = QStringLiteral("系统保留帐户,不能被删除!");
const QString kReservedNoChange = QStringLiteral("系统保留帐户,不能被修改!");

// Drops one trailing colon, full-width or ASCII, so a dialog label such as "部门：" matches an
// argument written as "部门". Only one colon is removed.
QString withoutColon(QString s) {
    if (s.endsWith(QStringLiteral("：")) || s.endsWith(':')) s.chop(1);
    return s;
}

// A table the record commands serve: a code table or one of the master tables.
struct RecordTable {
    // Exactly one of `code` and `master` is set, as recordTables builds them. The accessors below
    // test `code` and otherwise dereference `master`, so a RecordTable with both null must not be
    // used.
    const CodeTableDecl* code = nullptr;
    const MasterTableDecl* master = nullptr;

    QString title() const { return code ? code->title : master->title; }
    QString table() const { return code ? code->table : master->table; }
    // The right the list window asks for.
    QString module() const { return code ? code->module : master->title; }
    // Where the edit dialog logs its saves, and the list its deletes.
    QString editTitle() const { return code ? code->title : master->editTitle; }
    // The list window logs under the same title the table is listed by, so this is the title.
    QString listTitle() const { return title(); }
    QString nameColumn() const { return code ? code->nameColumn : master->nameColumn; }
    // A master table names its code column. A code table has one only if a field uses the
    // "edtNumber" control. Otherwise this is empty, and recordNamed then looks records up by name
    // alone.
    QString codeColumn() const {
        if (master) return master->codeColumn;
        for (const CodeField& f : code->fields) {
            if (f.control == QStringLiteral("edtNumber")) return f.column;
        }
        return {};
    }
    // What a user may call the table.
    QStringList names() const {
        // Every title, caption, table name, right and key a table is known by. Duplicates are
        // removed because a title can equal the module or key.
        QStringList n;
        if (code) n << code->title << code->caption << code->table << code->module << code->key;
        if (master) n << master->title << master->editTitle << master->table << master->key;
        n.removeDuplicates();
        return n;
    }
    // The captions a user writes for the columns, in the dialog's order.
    QStringList columnCaptions() const {
        // Department fields are written by their label without the colon. Other code fields are
        // written by column name, and master columns by their header. These are the captions
        // applyAssignments accepts besides the column names.
        QStringList c;
        if (code) {
            for (const CodeField& f : code->fields)
                c << (f.kind == CodeFieldKind::Department ? withoutColon(f.label) : f.column);
        } else {
            for (const MasterColumn& m : master->columns) c << m.headerOf();
        }
        return c;
    }
    ListQuery query() const { return code ? codeTableQuery(*code) : masterTableQuery(*master); }
    QList<ReferenceCheck> deleteChecks() const {
        return code ? code->currentDeleteChecks() : referencesTo(master->kind);
    }
    bool isPartner() const { return master && master->kind == MasterKind::Partner; }
};

// Code tables come first, then products, partners and accounts. tableNamed returns the first table
// whose names match, so this order settles any name two tables share.
QList<RecordTable> recordTables() {
    QList<RecordTable> t;
    for (const CodeTableDecl& d : codeTables()) t << RecordTable{&d, nullptr};
    for (const MasterTableDecl* d : {&productTable(), &partnerTable(), &accountTable()})
        t << RecordTable{nullptr, d};
    return t;
}

// The comparison ignores case and surrounding blanks, so " Product " finds a table known as
// "product".
RecordTable tableNamed(const QString& name) {
    for (const RecordTable& t : recordTables()) {
        for (const QString& n : t.names()) {
            if (n.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return t;
        }
    }
    throw UsageError{QStringLiteral("没有“%1”这张表（lanyi-cli record tables 列出可用的表）").arg(name)};
}

// The record a code or a name means: the code first; nothing or more than one is refused.
qint64 recordNamed(Database& db, const RecordTable& t, const QString& text) {
    // The code column is tried first and the name column only when the code matches no row. For
    // example, "001" matching one code returns that row even if some record is named "001". Two
    // rows with the same name are refused rather than guessed.
    for (const QString& column : {t.codeColumn(), t.nameColumn()}) {
        if (column.isEmpty()) continue;
        const QList<qint64> ids = rowIdsWhere(db, t.table(), column, text.trimmed());
        if (ids.size() == 1) return ids.first();
        if (ids.size() > 1)
            throw Refusal(QStringLiteral("%1中有%2条记录的%3是“%4”，不能确定是哪一条")
                              .arg(t.title())
                              .arg(ids.size())
                              .arg(column, text));
    }
    throw Refusal(QStringLiteral("%1中没有“%2”").arg(t.title(), text));
}

// Empty text counts as "no", so "列=" clears a flag. Anything unrecognised gives nullopt, which
// applyAssignments refuses.
std::optional<bool> flagOf(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (QStringList{"1", "是", "true", "yes", "y"}.contains(t)) return true;
    if (QStringList{"", "0", "否", "false", "no", "n"}.contains(t)) return false;
    return std::nullopt;
}

// The record as its dialog holds it on opening: a new one's defaults, or the stored row.
QVariantMap startingValues(Database& db, const RecordTable& t, qint64 id) {
    // An `id` of -1 asks for a new record's defaults. Any id of 0 or more reads the stored row and
    // is refused if that row is gone.
    QVariantMap v;
    std::optional<QSqlRecord> r;
    if (id >= 0) {
        r = storedRow(db, t.table(), id);
        if (!r) throw Refusal(QStringLiteral("%1中没有这条记录").arg(t.title()));
    }
    if (t.code) {
        for (const CodeField& f : t.code->fields) {
            if (r) {
                const QVariant x = r->value(f.column);
                // Departments become an int id. Rates become text with 15 significant digits, e.g.
                // a stored 0.17 gives "0.17" rather than a long binary expansion. Everything else
                // becomes text, as the dialog's boxes hold it.
                v.insert(f.column, f.kind == CodeFieldKind::Department ? QVariant(x.toInt())
                                   : f.kind == CodeFieldKind::Rate
                                       ? QVariant(QString::number(x.toDouble(), 'g', 15))
                                       : QVariant(x.toString()));
            } else {
                // A new choice field starts on its first choice, or empty text if it has none. A
                // new department starts at 0, meaning none.
                v.insert(f.column, f.kind == CodeFieldKind::Department ? QVariant(0)
                                   : f.kind == CodeFieldKind::Choice   ? QVariant(f.choices.value(0))
                                                                       : QVariant(QString()));
            }
        }
        return v;
    }
    for (const MasterColumn& c : t.master->columns) {
        const QVariant x = r ? r->value(c.column) : QVariant();
        switch (c.kind) {
            case MasterColumnKind::Text:
                v.insert(c.column, x.toString());
                break;
            case MasterColumnKind::Number:
                // A new number starts as empty text, like an empty box, rather than 0.
                v.insert(c.column, r ? QVariant(x.toDouble()) : QVariant(QString()));
                break;
            case MasterColumnKind::Flag:
                // For a new record `x` is a null QVariant, whose toInt is 0, so flags start false.
                v.insert(c.column, x.toInt() != 0);
                break;
            case MasterColumnKind::ProductType:
            case MasterColumnKind::Currency:
                v.insert(c.column, x.toInt());
                break;
            case MasterColumnKind::AccountType:
                // A new account is a bank account, as the dialog starts.
                v.insert(c.column, r ? x.toString() : QStringLiteral("银行"));
                break;
        }
    }
    return v;
}

// Applies 列=值 arguments as the dialog's boxes take them: references by name
// through the same look-ups the boxes use.
void applyAssignments(Database& db, const RecordTable& t, const QStringList& args, QVariantMap& v) {
    // Assignments apply in order, and each insert replaces the previous value. So "名称=a 名称=b"
    // leaves "b".
    for (const QString& a : args) {
        const int eq = a.indexOf('=');
        // -1 (no '=') and 0 (nothing before '=') are both refused. Only the first '=' splits, so
        // "备注=a=b" sets 备注 to "a=b".
        if (eq <= 0) throw UsageError{QStringLiteral("“%1”不是 列=值 的形式").arg(a)};
        const QString name = withoutColon(a.left(eq).trimmed());
        // The value is kept untrimmed for plain text. Look-ups and flags trim it themselves.
        const QString text = a.mid(eq + 1);
        bool known = false;
        if (t.code) {
            for (const CodeField& f : t.code->fields) {
                // A field matches by column name or by its label without the colon. Every matching
                // field takes the value.
                if (name != f.column && name != withoutColon(f.label)) continue;
                known = true;
                if (f.kind != CodeFieldKind::Department) {
                    v.insert(f.column, text);
                } else if (text.trimmed().isEmpty()) {
                    // An empty department clears the reference to 0 instead of looking up an empty
                    // name.
                    v.insert(f.column, 0);
                } else {
                    const auto found = Lookups(db).FindDepartment(text.trimmed());
                    if (!found) throw Refusal(QStringLiteral("无此部门请检查输入！"));
                    v.insert(f.column, found->id);
                }
            }
        } else {
            for (const MasterColumn& c : t.master->columns) {
                // Product type and currency also answer to "货品类别" and "货币" besides their column
                // and header.
                const bool alias =
                    (c.kind == MasterColumnKind::ProductType && name == QStringLiteral("货品类别")) ||
                    (c.kind == MasterColumnKind::Currency && name == QStringLiteral("货币"));
                if (name != c.column && name != c.headerOf() && !alias) continue;
                known = true;
                const QString trimmed = text.trimmed();
                switch (c.kind) {
                    case MasterColumnKind::Text:
                    case MasterColumnKind::Number:
                        // Text and numbers are stored as typed. Whether a number is valid is left
                        // to checkRecord.
                        v.insert(c.column, text);
                        break;
                    case MasterColumnKind::Flag: {
                        const auto f = flagOf(text);
                        if (!f) throw Refusal(QStringLiteral("%1只能是是或否").arg(c.column));
                        v.insert(c.column, *f);
                        break;
                    }
                    case MasterColumnKind::ProductType:
                    case MasterColumnKind::Currency: {
                        const bool type = c.kind == MasterColumnKind::ProductType;
                        // Empty clears the reference to 0. Only a non-empty name goes through the
                        // look-up.
                        if (trimmed.isEmpty()) {
                            v.insert(c.column, 0);
                            break;
                        }
                        const auto found = type ? Lookups(db).FindProductCategory(trimmed)
                                                : Lookups(db).FindCurrency(trimmed);
                        if (!found)
                            throw Refusal(type ? QStringLiteral("无此货品类别请检查输入！")
                                               : QStringLiteral("无此货币类型,请重新输入!"));
                        v.insert(c.column, found->id);
                        break;
                    }
                    case MasterColumnKind::AccountType:
                        // Each account type accepts its short and its long form, and stores the
                        // short form.
                        if (trimmed == QStringLiteral("现金") || trimmed == QStringLiteral("现金帐户")) {
                            v.insert(c.column, QStringLiteral("现金"));
                        } else if (trimmed == QStringLiteral("银行") ||
                                   trimmed == QStringLiteral("银行帐户")) {
                            v.insert(c.column, QStringLiteral("银行"));
                        } else {
                            throw Refusal(QStringLiteral("帐户类型只能是现金或银行"));
                        }
                        break;
                }
            }
        }
        // An unknown column is refused together with the list of captions the table does accept.
        if (!known)
            throw Refusal(QStringLiteral("%1没有“%2”这一列（可用：%3）")
                              .arg(t.title(), name, t.columnCaptions().join(QStringLiteral("、"))));
    }
}

// The code and master checks report differently: code tables return a message (empty when valid),
// master tables an optional problem with a column.
void checkRecord(Database& db, const RecordTable& t, const QVariantMap& v) {
    if (t.code) {
        const QString msg = checkCodeRecord(*t.code, v);
        if (!msg.isEmpty()) throw Refusal(msg);
        return;
    }
    // Master checks use the books' decimal setting. A message that neither names its column nor
    // starts with "请" gets the column in front, e.g. "单价：" plus the message.
    if (const auto p = checkMasterRecord(*t.master, v, Parameters::read(db).decimals))
        throw Refusal(p->message.contains(p->column) || p->message.startsWith(QStringLiteral("请"))
                          ? p->message
                          : p->column + QStringLiteral("：") + p->message);
}

// Writes the record and its log entry in one transaction: adds one, or
// changes `id`.
void saveRecord(Session& s, const RecordTable& t, EditMode mode, qint64 id, const QVariantMap& v,
                const AuditEntry& log) {
    // Everything from the bar-code check to the log entry runs inside one transaction, and only
    // the commit at the end keeps it.
    Database& db = s.db();
    try {
        Transaction tx(db);
        if (!t.code) {
            // Only master tables are checked for bar codes. The check gets -1 when adding and the
            // record's id when changing.
            if (const auto p = barcodeProblem(db, *t.master, mode == EditMode::Add ? -1 : id, v))
                throw Refusal(p->message);
        }
        // A new master record takes the table's next sort number. A change passes 0.
        const SqlStatement st =
            t.code ? codeRecordStatement(db, *t.code, mode, id, v)
                   : masterRecordStatement(*t.master, mode, id, v, Parameters::read(db),
                                           mode == EditMode::Add ? Numbering(db).GetNextSort(t.table()) : 0);
        // A record deleted meanwhile is not saved "successfully".
        if (db.execute(st.sql, st.binds) == 0) throw Refusal(QStringLiteral("保存出现错误!"));
        // The log entry is written inside the same transaction, so it is committed together with
        // the record.
        writeLogEntry(db, &log);
        tx.commit();
    } catch (const DbError&) {
        // Another workstation saved the same bar code between the check and
        // the write: the unique index refused it, and the check now says whose.
        if (!t.code) {
            // The same check is run again after the failure so the refusal can name the
            // conflicting record. When it finds nothing, or for code tables, the database error is
            // rethrown unchanged.
            if (const auto p = barcodeProblem(db, *t.master, mode == EditMode::Add ? -1 : id, v))
                throw Refusal(p->message);
        }
        throw;
    }
}

}  // namespace

// Prints each table as title, table name and the column captions assignments accept, in the order
// tableNamed searches them.
int cliRecordTables(CliContext& c) {
    for (const RecordTable& t : recordTables()) {
        *c.out << QStringLiteral("%1（%2）：%3")
                      .arg(t.title(), t.table(), t.columnCaptions().join(QStringLiteral("、")))
               << Qt::endl;
    }
    return 0;
}

namespace {

// The table the third word names, after the verb; "要给出表名" without one.
RecordTable tableArgument(const CliContext& c) {
    // Positions 0 and 1 hold the command words, so the table name is position 2.
    if (c.positional.size() < 3) throw UsageError{QStringLiteral("要给出表名")};
    return tableNamed(c.arg(2));
}

// The books, with the right of the table's list window.
Session& tableSession(CliContext& c, const RecordTable& t) {
    Session& s = c.session();
    // Each record command asks for the right of the table's list window before touching the books.
    requireRight(s, t.module());
    return s;
}

}  // namespace

int cliRecordList(CliContext& c) {
    const RecordTable t = tableArgument(c);
    // The table is parsed before the count is checked, so an unknown table is reported before
    // extra arguments.
    if (c.positional.size() != 3) throw UsageError{QStringLiteral("record list 只带表名")};
    Session& s = tableSession(c, t);
    ListController list(s.db(), t.table(), t.query());
    ListModel& m = list.model();
    m.setDecimals(s.parameters().decimals);
    if (t.code) {
        // A rate is shown with at least four decimals, as its list does.
        for (const CodeField& f : t.code->fields) {
            // For example, books with 2 decimals show rates with 4, and books with 6 show them
            // with 6.
            if (f.kind == CodeFieldKind::Rate)
                m.setFieldDecimals(f.column, std::max(4, s.parameters().decimals));
        }
    }
    // The list opens only after its decimals are set, so the displayed text already uses them.
    list.open();
    // With --pdf the list is printed and logged as a print, and only the file path is written out.
    if (c.isSet("pdf")) {
        PrintStore store(s.db());
        writeListPdf(s, m, listPrintCategory(store, t.table(), m.query().from), t.listTitle(), c.value("pdf"),
                     {t.listTitle()});
        s.log(t.listTitle(), QStringLiteral("打印"));
        *c.out << c.value("pdf") << Qt::endl;
        return 0;
    }
    // The files as the list window's 导出 writes them; --json still prints.
    if (writeExportFiles(c, exportTableOf(m, t.listTitle())) && !c.isSet("json")) return 0;
    // Only the visible columns are written, in both the JSON and the tab-separated form.
    const QList<int> columns = m.visibleColumns();
    if (c.isSet("json")) {
        QJsonArray rows;
        for (int r = 0; r < m.rowCount(); ++r) {
            // Each row's key goes under "ID". A visible ID column is skipped so the key is not
            // written twice.
            QJsonObject o{{"ID", double(m.keyAt(r))}};
            for (int col : columns) {
                const QString field = m.columns().value(col).field;
                if (field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) continue;
                o.insert(m.headerData(col, Qt::Horizontal).toString(), m.displayText(r, col));
            }
            rows.append(o);
        }
        *c.out << QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented));
        return 0;
    }
    QStringList header;
    for (int col : columns) header << m.headerData(col, Qt::Horizontal).toString();
    *c.out << header.join('\t') << Qt::endl;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int col : columns) cells << m.displayText(r, col);
        *c.out << cells.join('\t') << Qt::endl;
    }
    return 0;
}

int cliRecordAdd(CliContext& c) {
    const RecordTable t = tableArgument(c);
    // Positions 0 to 2 are the command words and the table, so at least one 列=值 must follow.
    if (c.positional.size() < 4) throw UsageError{QStringLiteral("record add 要给出列=值")};
    Session& s = tableSession(c, t);
    // Starts from the same defaults the dialog shows, so columns not assigned keep them.
    QVariantMap v = startingValues(s.db(), t, -1);
    applyAssignments(s.db(), t, c.positional.mid(3), v);
    checkRecord(s.db(), t, v);
    // The dialog logs under its title line: "新增部门", "修改货品".
    saveRecord(s, t, EditMode::Add, 0, v,
               auditEntry(s, QStringLiteral("新增") + t.editTitle(), QStringLiteral("新增并保存记录")));
    *c.out << QStringLiteral("%1：已新增“%2”").arg(t.title(), v.value(t.nameColumn()).toString()) << Qt::endl;
    return 0;
}

int cliRecordSet(CliContext& c) {
    const RecordTable t = tableArgument(c);
    // Position 3 names the record, so at least one assignment must follow at position 4.
    if (c.positional.size() < 5) throw UsageError{QStringLiteral("record set 要给出要改的列：列=值")};
    Session& s = tableSession(c, t);
    const qint64 id = recordNamed(s.db(), t, c.arg(3));
    // The retail partner is refused before any value is read or applied.
    if (t.isPartner() && id == kRetailPartnerID) throw Refusal(kReservedNoChange);
    // Starting from the stored row means only the assigned columns change. All others are written
    // back as they were read.
    QVariantMap v = startingValues(s.db(), t, id);
    applyAssignments(s.db(), t, c.positional.mid(4), v);
    checkRecord(s.db(), t, v);
    saveRecord(s, t, EditMode::Change, id, v,
               auditEntry(s, QStringLiteral("修改") + t.editTitle(), QStringLiteral("修改并保存记录")));
    *c.out << QStringLiteral("%1：已修改“%2”").arg(t.title(), v.value(t.nameColumn()).toString()) << Qt::endl;
    return 0;
}

int cliRecordDelete(CliContext& c) {
    const RecordTable t = tableArgument(c);
    // Exactly one record, named at position 3; no more arguments are accepted.
    if (c.positional.size() != 4) throw UsageError{QStringLiteral("record delete 只删除一条记录")};
    Session& s = tableSession(c, t);
    Database& db = s.db();
    const qint64 id = recordNamed(db, t, c.arg(3));
    if (t.isPartner() && id == kRetailPartnerID) throw Refusal(kReservedNoDelete);
    // Code tables take their current delete checks, and master tables the references to their
    // kind.
    const QList<ReferenceCheck> checks = t.deleteChecks();
    const AuditEntry log = auditEntry(s, t.listTitle(), QStringLiteral("删除记录"));
    // deleteUnlessInUse is given the reference test and the log entry. A false result is reported
    // as the record being referenced.
    if (!deleteUnlessInUse(
            db, t.table(), id, [&](qint64 key) { return isReferenced(db, checks, key); }, &log))
        throw Refusal(QStringLiteral("记录已被引用,不能被删除!"));
    *c.out << QStringLiteral("%1：已删除“%2”").arg(t.title(), c.arg(3)) << Qt::endl;
    return 0;
}

namespace {

// An amount as its box takes it: digits and a decimal point; empty is 0. A
// figure the books cannot hold is refused naming the field and the limit.
double amountOf(const QString& text, const QString& field, int decimals) {
    // Range is checked only for text that parsed. Unparsed or negative text is then refused with
    // the box's own message.
    const auto d = numberOf(text);
    if (d) requireFigure(field, *d, decimals);
    if (!d || *d < 0) throw Refusal(QStringLiteral("金额输入不合法!请重新输入"));
    return *d;
}

}  // namespace

int cliBalanceSetAccount(CliContext& c) {
    Session& s = c.session();
    Database& db = s.db();
    // The account is found by code first, then by name, as in the record commands.
    const qint64 id = recordNamed(db, RecordTable{nullptr, &accountTable()}, c.arg(3));
    const Parameters p = Parameters::read(db);
    const double amount = amountOf(c.arg(4), QStringLiteral("金额"), p.decimals);
    // The balance row is made sure to exist before it is saved.
    ensureBalanceRow(db, BalanceKind::Account, id);
    const AuditEntry log = auditEntry(s, QStringLiteral("修改") + QString::fromUtf8(kAccountBalanceTitle),
                                      QStringLiteral("修改并保存记录"));
    if (!saveAccountBalance(db, id, amount, p, &log)) throw Refusal(QStringLiteral("保存出现错误!"));
    *c.out
        << QStringLiteral("帐户“%1”余额：%2").arg(c.arg(3), QString::number(p.round(amount), 'f', p.decimals))
        << Qt::endl;
    return 0;
}

int cliBalanceSetPartner(CliContext& c) {
    // At least one of the two figures is required; the other may be left out.
    if (!c.isSet("receivable") && !c.isSet("payable"))
        throw UsageError{QStringLiteral("要给出 --receivable 或 --payable")};
    Session& s = c.session();
    Database& db = s.db();
    const qint64 id = recordNamed(db, RecordTable{nullptr, &partnerTable()}, c.arg(3));
    const Parameters p = Parameters::read(db);
    // The figures given are read before anything is written.
    std::optional<double> givenReceivable, givenPayable;
    if (c.isSet("receivable"))
        givenReceivable = amountOf(c.value("receivable"), QStringLiteral("应收款"), p.decimals);
    if (c.isSet("payable")) givenPayable = amountOf(c.value("payable"), QStringLiteral("应付款"), p.decimals);
    ensureBalanceRow(db, BalanceKind::Partner, id);
    const QList<PartnerBalance> stored = partnerBalances(db, id);
    // A figure not given keeps its stored value, or 0 when none is stored. For example, only
    // --payable 50 against a stored receivable of 200 saves 200 and 50.
    const double receivable = givenReceivable.value_or(stored.isEmpty() ? 0.0 : stored.first().receivable);
    const double payable = givenPayable.value_or(stored.isEmpty() ? 0.0 : stored.first().payable);
    const AuditEntry log = auditEntry(s, QStringLiteral("修改") + QString::fromUtf8(kPartnerBalanceTitle),
                                      QStringLiteral("修改并保存记录"));
    // Both figures are saved together with the log entry, and a failed save is refused.
    if (!savePartnerBalance(db, id, receivable, payable, p, &log))
        throw Refusal(QStringLiteral("保存出现错误!"));
    *c.out << QStringLiteral("往来单位“%1”应收款：%2，应付款：%3")
                  .arg(c.arg(3), QString::number(p.round(receivable), 'f', p.decimals),
                       QString::number(p.round(payable), 'f', p.decimals))
           << Qt::endl;
    return 0;
}

}  // namespace lanyi
