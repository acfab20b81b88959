/*
 * Reads, checks and writes the single row of 参数表 and of 企业信息表, and exposes both tables by setting
 * name for lanyi-cli. The two read functions fill a record from the lowest-ID row. The two
 * input-error functions return a refusal text or empty, and the two save functions run those
 * checks and write the row together with an optional log entry. By name, kParameterNames and
 * kCompanyTexts route each name to a field: settingsLines prints every field as "名称=值", and
 * setSetting reads the current record, changes one field and saves it through the same save
 * function the dialogs use.
 */
#include "admin/systemsettings.h"

#include <cmath>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/figures.h"
#include "data/lookups.h"
#include "data/refusal.h"
#include "data/rounding.h"
#include "data/session.h"
#include "data/textlimits.h"

namespace lanyi {

// ---- Parameters ------------------------------------------------------------

namespace {
// How many stored figures a refused change of decimals names.
constexpr int kFiguresNamed = 3;
}  // namespace

// Reads view参数表 rather than 参数表 because it also supplies the names of the retail warehouse and
// account. With no row at all, the record keeps its defaults (two decimals, every flag off), and
// any non-zero stored flag reads as true.
ParameterRecord ParameterRecord::read(Database& db) {
    ParameterRecord p;
    auto r = db.row(QStringLiteral("SELECT * FROM view参数表 ORDER BY ID LIMIT 1"));
    if (!r) return p;
    p.allowNegativeStock = fieldInt(*r, "允许负库存") != 0;
    p.allowEditOutPrice = fieldInt(*r, "允许修改出库价") != 0;
    p.decimals = fieldInt(*r, "小数点位数");
    p.warehouseID = fieldInt(*r, "零售仓库ID");
    p.warehouseName = fieldText(*r, "零售仓库");
    p.accountID = fieldInt(*r, "零售帐户ID");
    p.accountName = fieldText(*r, "零售帐户");
    p.roundingLimit = fieldDouble(*r, "抹零限额");
    p.slipHeader = fieldText(*r, "小票头");
    p.slipFooter = fieldText(*r, "小票尾");
    p.idleLockMinutes = fieldInt(*r, "空闲锁屏分钟");
    p.tradeEnabled = fieldInt(*r, "启用采购销售财务") != 0;
    p.partnerLastPrice = fieldInt(*r, "单价取往来单位最近价格") != 0;
    return p;
}

// The checks run in a fixed order and the first failure wins. The range of decimals comes first
// because the rounding-limit check is judged under those decimals; for example, decimals 9 returns
// "小数点位数只能是0到8位！" before anything else is looked at.
QString parameterInputError(Database& db, const ParameterRecord& changed) {
    if (changed.decimals < 0 || changed.decimals > kMaxDecimals)
        return QStringLiteral("小数点位数只能是0到%1位！").arg(kMaxDecimals);
    // Whatever figureProblem reports for the limit under the new decimals is returned before the
    // sign check below, so that message takes precedence over "不能小于0".
    if (auto m = figureProblem(QStringLiteral("抹零限额"), changed.roundingLimit, changed.decimals))
        return *m;
    if (changed.roundingLimit < 0) return QStringLiteral("抹零限额不能小于0！");
    for (const auto& [column, text] : {std::pair{QStringLiteral("小票头"), changed.slipHeader},
                                       std::pair{QStringLiteral("小票尾"), changed.slipFooter}}) {
        if (auto m = textProblem(QStringLiteral("参数表"), column, text)) return *m;
    }
    if (changed.idleLockMinutes < 0) return QStringLiteral("锁屏分钟数不能小于0！");
    // Read from the table itself; when there is no row, stored is invalid and both checks on a
    // change of decimals are skipped.
    const QVariant stored = db.scalar(QStringLiteral("SELECT 小数点位数 FROM 参数表 ORDER BY ID LIMIT 1"));
    // Once the books are live, any change from the stored decimals is refused, whether up or down.
    if (BookState(db).IsQcOver()) {
        if (stored.isValid() && stored.toInt() != changed.decimals)
            return QStringLiteral("期初设置已完成，不能修改小数点位数！");
    }
    // More decimals leave fewer whole digits: what is stored must still fit.
    if (stored.isValid() && changed.decimals > stored.toInt()) {
        // This runs only when decimals grow (stored 2, new 4, for example), and it names at most
        // kFiguresNamed of the figures that no longer fit; lowering decimals skips this check.
        const QStringList outside = storedFiguresOutOfRange(db, changed.decimals, kFiguresNamed);
        if (!outside.isEmpty()) {
            return QStringLiteral(
                       "小数点位数为%1位时，已有数字超出范围（必须是有限的数字，绝对值小于%2）：%3！")
                .arg(changed.decimals)
                .arg(figureLimitText(changed.decimals), outside.join(QStringLiteral("；")));
        }
    }
    // Empty means the save may go ahead.
    return {};
}

// Unlike saveCompany, the check runs inside the transaction after HoldShared, so it sees the book
// state as it is when the write happens. Any Refusal or DbError is thrown before commit.
void saveParameters(Database& db, const ParameterRecord& p, const AuditEntry* log) {
    {
        Transaction t(db);
        // Checked inside the write, so a go-live on another workstation in
        // between cannot slip a change of decimals through: on PostgreSQL the
        // company row is held (a go-live in progress is waited for, then seen).
        BookState(db).HoldShared();
        if (const QString e = parameterInputError(db, p); !e.isEmpty()) throw Refusal(e);
        // There is no WHERE clause, so every row of 参数表 is set. Only the warehouse and account IDs
        // are written, never their names, and the rounding limit is rounded half away from zero to
        // two places whatever the decimals are (0.125 is stored as 0.13).
        db.exec(QStringLiteral(
                    "UPDATE 参数表 SET 允许负库存 = ?, 允许修改出库价 = ?, 小数点位数 = ?, 零售仓库ID = ?, "
                    "零售帐户ID = ?, 抹零限额 = ?, 小票头 = ?, 小票尾 = ?, 空闲锁屏分钟 = ?, "
                    "启用采购销售财务 = ?, 单价取往来单位最近价格 = ?"),
                {p.allowNegativeStock ? 1 : 0, p.allowEditOutPrice ? 1 : 0, p.decimals, p.warehouseID,
                 p.accountID, roundHalfAway(p.roundingLimit, 2), p.slipHeader, p.slipFooter,
                 p.idleLockMinutes, p.tradeEnabled ? 1 : 0, p.partnerLastPrice ? 1 : 0});
        // Written inside the same transaction, so the log entry commits only together with the
        // change. A null log is allowed, since it is the default.
        writeLogEntry(db, log);
        t.commit();
    }
}

// ---- Company ---------------------------------------------------------------

CompanyRecord CompanyRecord::read(Database& db) {
    CompanyRecord c;
    auto r = db.row(QStringLiteral(
        "SELECT 公司名称, 电话, 传真, 地址, 邮编, Email, 网址, 开户银行, 银行帐号, 税号, 联系人, "
        "手机 FROM 企业信息表 ORDER BY ID LIMIT 1"));
    if (!r) return c;
    c.name = fieldText(*r, "公司名称");
    c.phone = fieldText(*r, "电话");
    c.fax = fieldText(*r, "传真");
    c.address = fieldText(*r, "地址");
    c.zip = fieldText(*r, "邮编");
    c.email = fieldText(*r, "Email");
    c.web = fieldText(*r, "网址");
    c.bank = fieldText(*r, "开户银行");
    c.bankAccount = fieldText(*r, "银行帐号");
    c.taxNumber = fieldText(*r, "税号");
    c.contact = fieldText(*r, "联系人");
    c.mobile = fieldText(*r, "手机");
    // The year, period, go-live and stocktaking flags come from the book state, not from 企业信息表,
    // and saveCompany never writes them.
    const BookStateRow state = BookState(db).Read();
    c.year = state.year;
    c.period = state.period;
    c.openingDone = state.live;
    c.stocktaking = state.counting;
    return c;
}

// The name is first tested trimmed for emptiness. Then every one of the twelve texts is tested
// untrimmed against the column limits of 企业信息表, in this order, and the first problem found is
// returned.
QString companyInputError(const CompanyRecord& c) {
    if (c.name.trimmed().isEmpty()) return QStringLiteral("请输入公司名称");
    const std::pair<const char*, const QString*> texts[] = {
        {"公司名称", &c.name},  {"电话", &c.phone},     {"传真", &c.fax},
        {"地址", &c.address},   {"邮编", &c.zip},       {"Email", &c.email},
        {"网址", &c.web},       {"开户银行", &c.bank},  {"银行帐号", &c.bankAccount},
        {"税号", &c.taxNumber}, {"联系人", &c.contact}, {"手机", &c.mobile}};
    for (const auto& [column, text] : texts) {
        if (auto m = textProblem(QStringLiteral("企业信息表"), QString::fromUtf8(column), *text)) return *m;
    }
    return QString();
}

void saveCompany(Database& db, const CompanyRecord& c, const AuditEntry* log) {
    // This check needs no database, so it runs before the transaction opens.
    if (const QString e = companyInputError(c); !e.isEmpty()) throw Refusal(e);
    Transaction t(db);
    // There is no WHERE clause, so every row of 企业信息表 gets the same twelve texts.
    db.exec(QStringLiteral("UPDATE 企业信息表 SET 公司名称 = ?, 电话 = ?, 传真 = ?, 地址 = ?, 邮编 = ?, "
                           "Email = ?, 网址 = ?, "
                           "开户银行 = ?, 银行帐号 = ?, 税号 = ?, 联系人 = ?, 手机 = ?"),
            {c.name, c.phone, c.fax, c.address, c.zip, c.email, c.web, c.bank, c.bankAccount, c.taxNumber,
             c.contact, c.mobile});
    writeLogEntry(db, log);
    t.commit();
}

// ---- By name ---------------------------------------------------------------

namespace {

// A column name paired with a pointer to the matching CompanyRecord member, so that a setting can
// be read or set by name. The order of kCompanyTexts is the order in which settingsLines and
// settingNames list the company settings.
struct CompanyText {
    const char* name;
    QString CompanyRecord::*member;
};

const CompanyText kCompanyTexts[] = {
    {"公司名称", &CompanyRecord::name},
    {"电话", &CompanyRecord::phone},
    {"传真", &CompanyRecord::fax},
    {"地址", &CompanyRecord::address},
    {"邮编", &CompanyRecord::zip},
    {"Email", &CompanyRecord::email},
    {"网址", &CompanyRecord::web},
    {"开户银行", &CompanyRecord::bank},
    {"银行帐号", &CompanyRecord::bankAccount},
    {"税号", &CompanyRecord::taxNumber},
    {"联系人", &CompanyRecord::contact},
    {"手机", &CompanyRecord::mobile},
};

// A name's index here is both its case number in setSetting and its position in settingsLines, so
// the three lists must keep the same order. 启用采购销售财务 is not among the names and cannot be read or
// set by name.
const QStringList kParameterNames = {
    "允许负库存", "允许修改出库价", "小数点位数", "零售仓库",     "零售帐户",
    "抹零限额",   "小票头",         "小票尾",     "空闲锁屏分钟", "单价取往来单位最近价格"};

// Accepts 1 or 是 and 0 or 否 after trimming; anything else, empty included, throws a Refusal that
// quotes the untrimmed value.
bool parseFlag(const QString& v) {
    const QString t = v.trimmed();
    if (t == QLatin1String("1") || t == QStringLiteral("是")) return true;
    if (t == QLatin1String("0") || t == QStringLiteral("否")) return false;
    throw Refusal(QStringLiteral("取值只能是1或0：") + v);
}

// " 12 " gives 12; an empty value, a non-integer or a number that overflows int throws a Refusal
// instead.
int parseInt(const QString& v) {
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    if (!ok) throw Refusal(QStringLiteral("不是整数：") + v);
    return n;
}

}  // namespace

QStringList settingNames() {
    QStringList names = kParameterNames;
    for (const CompanyText& c : kCompanyTexts) names << QString::fromUtf8(c.name);
    return names;
}

// Any name that is not a company column yields "系统参数", unknown names included; this function does
// not validate the name.
QString settingModule(const QString& name) {
    for (const CompanyText& c : kCompanyTexts) {
        if (name == QString::fromUtf8(c.name)) return QStringLiteral("企业信息");
    }
    return QStringLiteral("系统参数");
}

// Flags print as 1 or 0, the rounding limit prints with two decimals (for example "0.50"), and the
// warehouse and account print by name rather than by ID.
QStringList settingsLines(Database& db) {
    const ParameterRecord p = ParameterRecord::read(db);
    const CompanyRecord c = CompanyRecord::read(db);
    auto line = [](const QString& n, const QString& v) { return n + QLatin1Char('=') + v; };
    QStringList out = {
        line(kParameterNames[0], QString::number(p.allowNegativeStock ? 1 : 0)),
        line(kParameterNames[1], QString::number(p.allowEditOutPrice ? 1 : 0)),
        line(kParameterNames[2], QString::number(p.decimals)),
        line(kParameterNames[3], p.warehouseName),
        line(kParameterNames[4], p.accountName),
        line(kParameterNames[5], QString::number(p.roundingLimit, 'f', 2)),
        // Line breaks of the slip texts are written as \n so each setting stays on one line.
        line(kParameterNames[6], QString(p.slipHeader).replace(QLatin1Char('\n'), QStringLiteral("\\n"))),
        line(kParameterNames[7], QString(p.slipFooter).replace(QLatin1Char('\n'), QStringLiteral("\\n"))),
        line(kParameterNames[8], QString::number(p.idleLockMinutes)),
        line(kParameterNames[9], QString::number(p.partnerLastPrice ? 1 : 0)),
    };
    // c.*(t.member) reads the member that the table entry points to.
    for (const CompanyText& t : kCompanyTexts) out << line(QString::fromUtf8(t.name), c.*(t.member));
    return out;
}

// Company names are matched first. Because the whole record is read and then one member is
// changed, the other eleven texts are written back with their current values.
void setSetting(Session& session, const QString& name, const QString& value) {
    Database& db = session.db();
    for (const CompanyText& t : kCompanyTexts) {
        if (name == QString::fromUtf8(t.name)) {
            CompanyRecord c = CompanyRecord::read(db);
            c.*(t.member) = value;
            const AuditEntry log =
                auditEntry(session, QStringLiteral("企业信息"), QStringLiteral("修改并保存记录"));
            saveCompany(db, c, &log);
            return;
        }
    }
    // indexOf gives -1 for a name in neither list.
    const int which = int(kParameterNames.indexOf(name));
    if (which < 0) throw Refusal(QStringLiteral("无此参数：") + name);
    ParameterRecord p = ParameterRecord::read(db);
    switch (which) {
        case 0:
            p.allowNegativeStock = parseFlag(value);
            break;
        case 1:
            p.allowEditOutPrice = parseFlag(value);
            break;
        case 2:
            p.decimals = parseInt(value);
            break;
        case 3: {
            // An empty value clears the setting to ID 0; otherwise the trimmed text is looked up
            // as a name or code.
            if (value.trimmed().isEmpty()) {
                p.warehouseID = 0;
                break;
            }
            const auto hit = Lookups(db).FindWarehouse(value.trimmed());
            if (!hit) throw Refusal(QStringLiteral("无此仓库请检查输入！"));
            p.warehouseID = hit->id;
            break;
        }
        case 4: {
            if (value.trimmed().isEmpty()) {
                p.accountID = 0;
                break;
            }
            const auto hit = Lookups(db).FindAccount(value.trimmed());
            if (!hit) throw Refusal(QStringLiteral("无此帐户请检查输入！"));
            p.accountID = hit->id;
            break;
        }
        case 5: {
            bool ok = false;
            // Only the syntax is checked here. The sign and the decimals are judged later by
            // parameterInputError inside saveParameters.
            p.roundingLimit = value.trimmed().toDouble(&ok);
            if (!ok) throw Refusal(QStringLiteral("不是数值：") + value);
            break;
        }
        case 6:
            // A typed "\n" becomes a line break, the reverse of what settingsLines writes.
            p.slipHeader = QString(value).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            break;
        case 7:
            p.slipFooter = QString(value).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            break;
        case 8:
            p.idleLockMinutes = parseInt(value);
            break;
        case 9:
            p.partnerLastPrice = parseFlag(value);
            break;
    }
    // saveParameters checks the whole record again, so a value that parses here, such as decimals
    // 9, is still refused there.
    const AuditEntry log = auditEntry(session, QStringLiteral("系统参数"), QStringLiteral("修改并保存记录"));
    saveParameters(db, p, &log);
}

}  // namespace lanyi
