/*
 * Declares each code table once and derives its input check, save statement and list query from
 * that declaration. build fills the list a single time, on the first call of codeTables, and
 * codeTable looks a declaration up by key. checkCodeRecord validates a value map field by field.
 * codeRecordStatement turns the same map into a bound INSERT or UPDATE over the declared columns.
 */
#include "masterdata/codetables.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/database.h"
#include "data/figures.h"
#include "data/numbering.h"
#include "data/parameters.h"
#include "data/rounding.h"
#include "data/textlimits.h"
#include "masterdata/references.h"

namespace lanyi {

namespace {

// A plain text field labelled by its column plus a full-width colon; for example, 部门代码 gets the
// label 部门代码：.
CodeField text(const QString& column, const QString& control) {
    return CodeField{column, column + QStringLiteral("："), control, CodeFieldKind::Text, {}};
}

// A two-word choice whose control name is rg plus the column, for example rg出入库 for the column
// 出入库.
CodeField choice(const QString& column, const QStringList& words) {
    return CodeField{column, column + QStringLiteral("："), QStringLiteral("rg") + column,
                     CodeFieldKind::Choice, words};
}

// Each block fills one declaration. Fields left unset keep the struct's defaults, such as minSize
// 474×400 and no select, export or search.
QList<CodeTableDecl> build() {
    const QString basicHelp = QStringLiteral("基础资料\\基本操作.html");
    QList<CodeTableDecl> t;
    {
        CodeTableDecl s;
        s.key = "Depart";
        s.title = s.caption = "部门";
        s.table = s.source = "部门表";
        s.fields = {text("部门代码", "edtNumber"), text("部门名称", "edtName")};
        s.nameColumn = "部门名称";
        s.requiredMessage = "请输入部门名称";
        // Departments, employees and warehouses take their delete checks from the books'
        // references at delete time, not from a fixed list.
        s.namedByBooks = MasterKind::Department;
        s.hasSelect = s.hasExport = true;
        s.helpTopic = basicHelp;
        s.actionName = "actDepart";
        s.module = "部门";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "Employee";
        s.title = s.caption = "员工";
        s.table = "员工表";
        s.source = "view员工表";
        // The department is written as its ID column 部门ID, and checkCodeRecord skips it in the
        // text-length check.
        s.fields = {text("员工代码", "edtNumber"), text("员工姓名", "edtName"),
                    CodeField{"部门ID", "所属部门：", "edtDepart", CodeFieldKind::Department, {}}};
        s.nameColumn = "员工姓名";
        s.requiredMessage = "请输入员工姓名";
        s.namedByBooks = MasterKind::Employee;
        s.hasSelect = s.hasExport = s.hasSearch = true;
        s.minSize = {635, 400};
        s.helpTopic = basicHelp;
        s.actionName = "actEmployee";
        s.module = "员工";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "CK";
        s.title = s.caption = "仓库";
        s.table = s.source = "仓库表";
        s.fields = {text("仓库名称", "edtName"), text("负责人", "edtManger"), text("地址", "edtAddr"),
                    text("电话", "edtTel")};
        s.nameColumn = "仓库名称";
        s.requiredMessage = "请输入仓库名称";
        s.namedByBooks = MasterKind::Warehouse;
        s.hasSelect = s.hasExport = true;
        s.minSize = {635, 400};
        s.helpTopic = basicHelp;
        s.actionName = "actCK";
        s.module = "仓库";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "ProductType";
        s.title = s.caption = "货品类别";
        s.table = s.source = "货品类别表";
        s.fields = {text("类别名称", "edtName")};
        s.nameColumn = "类别名称";
        s.requiredMessage = "请输入类别名称";
        // A category is checked against 货品表.类别ID before it is deleted.
        s.deleteChecks = {{"货品表", "类别ID"}};
        s.hasSelect = s.hasExport = true;
        // Only the picker gets the set size here; the list window keeps the default minSize.
        s.pickerMinSize = {635, 400};
        s.helpTopic = basicHelp;
        s.actionName = "ActProductType";
        s.module = "货品类别";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "IOType";
        s.title = s.caption = "出入库类型";
        s.table = s.source = "出入库类型表";
        s.fields = {text("出入库类型", "edtName"), choice("出入库", {"入库", "出库"})};
        s.nameColumn = "出入库类型";
        s.requiredMessage = "请输入类型名称";
        s.helpTopic = basicHelp;
        s.actionName = "actIOType";
        s.module = "出入库类型";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "SZType";
        s.title = s.caption = "收入支出类型";
        s.table = s.source = "收支类型表";
        s.fields = {text("收支类型", "edtName"), choice("收支", {"收入", "支出"})};
        s.nameColumn = "收支类型";
        s.requiredMessage = "请输入类型名称";
        s.helpTopic = basicHelp;
        s.actionName = "actSZType";
        s.module = "收支类型";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "Project";
        s.title = s.caption = "项目";
        s.table = s.source = "项目表";
        s.fields = {text("项目代码", "edtNumber"), text("项目名称", "edtName")};
        s.nameColumn = "项目名称";
        s.requiredMessage = "请输入项目名称";
        // A project is checked against both the journal and the statement before delete, as 结算方式
        // is below.
        s.deleteChecks = {{"日记帐", "项目ID"}, {"对帐单", "项目ID"}};
        s.hasSelect = true;
        s.minSize = {635, 400};
        s.actionName = "actProject";
        s.module = "项目";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "Memo";
        s.title = "摘要";
        s.caption = "常用摘要";
        s.table = s.source = "常用摘要表";
        s.fields = {text("摘要代码", "edtNumber"), text("摘要内容", "edtName")};
        s.nameColumn = "摘要内容";
        s.requiredMessage = "请输入摘要内容";
        s.hasSelect = true;
        s.minSize = {635, 400};
        s.actionName = "actMemo";
        s.module = "常用摘要";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "PayType";
        s.title = s.caption = "结算方式";
        s.table = s.source = "结算方式表";
        s.fields = {text("结算方式代码", "edtNumber"), text("结算方式名称", "edtName")};
        s.nameColumn = "结算方式名称";
        s.requiredMessage = "请输入结算方式名称";
        s.deleteChecks = {{"日记帐", "结算方式ID"}, {"对帐单", "结算方式ID"}};
        s.hasSelect = true;
        s.minSize = {635, 400};
        s.actionName = "actPayType";
        s.module = "结算方式";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "Useful";
        s.title = s.caption = "支票用途";
        s.table = s.source = "支票用途表";
        s.fields = {text("用途代码", "edtNumber"), text("支票用途", "edtName")};
        s.nameColumn = "支票用途";
        s.requiredMessage = "请输入支票用途";
        s.minSize = {635, 400};
        s.actionName = "actUseful";
        s.module = "支票用途";
        t << s;
    }
    {
        CodeTableDecl s;
        s.key = "MoneyType";
        s.title = s.caption = "币种";
        s.table = s.source = "币种表";
        s.fields = {text("货币代码", "edtNumber"), text("货币名称", "edtName"), text("货币符号", "edtFlag"),
                    CodeField{"货币汇率", "货币汇率：", "edtTaxi", CodeFieldKind::Rate, {}}};
        s.nameColumn = "货币名称";
        s.requiredMessage = "请输入货币名称";
        s.deleteChecks = {{"帐户表", "币种ID"}};
        s.hasSelect = s.hasExport = true;
        s.minSize = {635, 400};
        // The action name comes from the shared constant rather than a literal.
        s.actionName = kCurrencyActionName;
        s.module = "币种";
        t << s;
    }
    return t;
}

}  // namespace

QString CodeTableDecl::focusFirstControl() const {
    for (const CodeField& f : fields) {
        // The code box is found by control name, so edtNumber wins wherever it sits in fields; a
        // table without one, such as 仓库, starts at edtName.
        if (f.control == QStringLiteral("edtNumber")) return f.control;
    }
    return QStringLiteral("edtName");
}

QList<ReferenceCheck> CodeTableDecl::currentDeleteChecks() const {
    // The references are fetched on each call, so a document type registered after build is
    // included; the fixed deleteChecks come after them.
    return namedByBooks ? referencesTo(*namedByBooks) + deleteChecks : deleteChecks;
}

const QList<CodeTableDecl>& codeTables() {
    // Built once on the first call; every later call returns the same list.
    static const QList<CodeTableDecl> all = build();
    return all;
}

const CodeTableDecl& codeTable(const QString& key) {
    for (const CodeTableDecl& s : codeTables()) {
        if (s.key == key) return s;
    }
    throw std::out_of_range(("unknown code table " + key).toStdString());
}

QString checkCodeRecord(const CodeTableDecl& decl, const QVariantMap& values) {
    // The name column is required, and a value of only spaces counts as missing.
    if (values.value(decl.nameColumn).toString().trimmed().isEmpty()) return decl.requiredMessage;
    // The boxes allow nothing else; a script or an import could.
    for (const CodeField& f : decl.fields) {
        const QString t = values.value(f.column).toString().trimmed();
        // The trimmed text must equal one of the words exactly; an absent value reads as empty and
        // is refused, with a message such as 出入库只能是入库或出库.
        if (f.kind == CodeFieldKind::Choice && !f.choices.contains(t))
            return QStringLiteral("%1只能是%2").arg(f.column, f.choices.join(QStringLiteral("或")));
        if (f.kind == CodeFieldKind::Rate && !t.isEmpty()) {
            bool ok = false;
            const double d = t.toDouble(&ok);
            if (!ok && std::isfinite(d)) return QStringLiteral("%1不是有效的数字").arg(f.column);
            // Kept with up to eight decimals (at least four, more with the amounts').
            if (auto m = figureProblem(f.column, d, 8)) return *m;
            // A negative rate is refused with the same message as a value that is not a number.
            if (d < 0) return QStringLiteral("%1不是有效的数字").arg(f.column);
        }
    }
    for (const CodeField& f : decl.fields) {
        // Rates and the department ID are stored as numbers, so they skip the text-length check
        // against the table.
        if (f.kind == CodeFieldKind::Rate || f.kind == CodeFieldKind::Department) continue;
        if (auto m = textProblem(decl.table, f.column, values.value(f.column).toString())) return *m;
    }
    return {};
}

SqlStatement codeRecordStatement(Database& db, const CodeTableDecl& decl, EditMode mode, qint64 id,
                                 const QVariantMap& values) {
    QStringList cols;
    QVariantList binds;
    for (const CodeField& f : decl.fields) {
        cols << f.column;
        switch (f.kind) {
            case CodeFieldKind::Rate: {
                // A rate keeps at least four decimals, whatever the amounts keep.
                const QString t = values.value(f.column).toString().trimmed();
                // For example, with amounts at 2 decimals a rate of 6.123456 is stored as 6.1235;
                // with amounts at 6 decimals it keeps 6.123456.
                const int decimals = std::max(4, Parameters::read(db).decimals);
                binds << roundHalfAway(t.isEmpty() ? 0.0 : t.toDouble(), decimals);
                break;
            }
            case CodeFieldKind::Department:
                // A missing department becomes 0 through toInt.
                binds << values.value(f.column).toInt();
                break;
            default:
                // Typed text is saved as typed, quotes and semicolons included.
                binds << values.value(f.column).toString();
        }
    }
    if (mode == EditMode::Add) {
        // The next sort number is read here, inside the caller's transaction, and appended as the
        // last column.
        const int sort = Numbering(db).GetNextSort(decl.table);
        cols << QStringLiteral("排序");
        binds << sort;
        QStringList marks;
        // One placeholder per column, 排序 included; for example, the employee table gives three
        // fields plus 排序, so four marks.
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        return {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(decl.table, cols.join(','), marks.join(',')),
                binds};
    }
    QStringList sets;
    for (const QString& c : cols) sets << c + QStringLiteral(" = ?");
    // The ID is bound last, to match the WHERE placeholder that follows all the SET ones.
    binds << id;
    return {QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(decl.table, sets.join(',')), binds};
}

ListQuery codeTableQuery(const CodeTableDecl& decl) {
    ListQuery q;
    // The list reads source, which can be a view such as view员工表, while saves go to table; rows
    // come in 排序 order.
    q.from = decl.source;
    q.orderBy = QStringLiteral("排序");
    return q;
}

}  // namespace lanyi
