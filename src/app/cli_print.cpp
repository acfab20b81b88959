// lanyi-cli print-style: the styles of a print category as the print window's
// style editor keeps them (list, add, rename, delete, with its refusals for
// system styles), and a style's design out to a file and back in, as the
// designer reads and saves it.

#include <QFile>

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/datamodule.h"
#include "data/messages.h"
#include "data/refusal.h"
#include "data/session.h"
#include "documents/documenttype.h"
#include "masterdata/codetables.h"
#include "masterdata/masterrecords.h"
#include "printing/printstore.h"
#include "printing/printtemplate.h"
#include "reports/documentlists.h"
#include "reports/report.h"

namespace lanyi {

namespace {

// The print window asks for no right of its own: it opens from a window that
// has asked for one. The command asks for that window's right; the generic
// styles, which serve every list or document, need the system settings' right.
QString printModule(const QString& category) {
    for (const DocumentType* t : DocumentTypes::all()) {
        if (t->headerTable == category) return t->module;
    }
    for (const DocumentListDef& d : documentListDefs()) {
        if (d.title == category || d.view == category) return d.typeName;
    }
    for (const ReportDef& r : reportDefs()) {
        if (r.layoutKey() == category) return r.module;
    }
    // A list shown from a view prints under the view's name when that has styles.
    for (const CodeTableDecl& d : codeTables()) {
        if (d.table == category || codeTableQuery(d).from == category) return d.module;
    }
    for (const MasterTableDecl* d : {&productTable(), &partnerTable(), &accountTable()}) {
        if (d->table == category || masterTableQuery(*d).from == category) return d->title;
    }
    // The other lists that print, with the right their window opens with.
    static const QList<QPair<QString, QString>> lists = {
        {QStringLiteral("期初库存表"), QStringLiteral("期初库存")},
        {QStringLiteral("用户表"), QStringLiteral("用户设置")},
        {QStringLiteral("角色表"), QStringLiteral("角色权限")},
        {QStringLiteral("系统日志"), QStringLiteral("系统日志")},
        {QStringLiteral("数据备份表"), QStringLiteral("数据备份")},
        {QStringLiteral("当前库存表"), QStringLiteral("当前库存表")}};
    for (const auto& [table, module] : lists) {
        if (category == table || category == QStringLiteral("view") + table) return module;
    }
    return QStringLiteral("系统参数");
}

bool isDocumentCategory(const QString& category) {
    for (const DocumentType* t : DocumentTypes::all()) {
        if (t->headerTable == category) return true;
    }
    return category == kGenericBillCategory;
}

// The editor's refusals become the command's; its question is answered Yes
// (the command line is the confirmation).
class CommandMessages : public Messages {
public:
    CommandMessages() : m_previous(messages()) { setMessages(this); }
    ~CommandMessages() override { setMessages(m_previous); }
    CommandMessages(const CommandMessages&) = delete;
    CommandMessages& operator=(const CommandMessages&) = delete;
    void showInfo(const QString& text) override {
        if (m_first.isEmpty()) m_first = text;
    }
    bool askYesNo(const QString&) override { return true; }
    // Throws the first message shown unless `ok`.
    void require(bool ok) const {
        if (!ok) throw Refusal(m_first.isEmpty() ? QStringLiteral("操作没有完成") : m_first);
    }

private:
    Messages* m_previous;
    QString m_first;
};

int idArgument(const CliContext& c, int i) {
    bool ok = false;
    const int id = c.arg(i).toInt(&ok);
    if (!ok || id <= 0) throw UsageError{QStringLiteral("样式 ID“%1”不是数字").arg(c.arg(i))};
    return id;
}

// The style with its category's right checked.
PrintStyle styleFor(Session& s, int id) {
    const auto style = PrintStore(s.db()).style(id);
    if (!style) throw Refusal(QStringLiteral("没有 ID 为 %1 的打印样式").arg(id));
    requireRight(s, printModule(style->category));
    return *style;
}

// A design file as the print engine reads it; the stored form is ours.
QByteArray designFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Refusal(QStringLiteral("不能读取文件：%1").arg(path));
    QString why;
    const auto tpl = PrintTemplate::fromJson(f.readAll(), &why);
    if (!tpl) throw Refusal(QStringLiteral("“%1”不是本程序的打印样式设计：%2").arg(path, why));
    return tpl->toJson();
}

// The editor on the style's category with the style as its current row.
void selectStyle(PrintStyleEditor& editor, int id) {
    for (int i = 0; i < editor.rows().size(); ++i) {
        if (editor.rows().at(i).id == id) {
            editor.setCurrent(i);
            return;
        }
    }
    throw Refusal(QStringLiteral("该样式已被删除！"));
}

}  // namespace

int cliStyleList(CliContext& c) {
    Session& s = c.session();
    requireRight(s, printModule(c.arg(2)));
    *c.out << "ID\t样式名称\t系统样式" << Qt::endl;
    for (const PrintStyle& st : PrintStore(s.db()).styles(c.arg(2))) {
        *c.out << st.id << '\t' << st.name << '\t'
               << (st.system ? QStringLiteral("是") : QStringLiteral("否")) << Qt::endl;
    }
    return 0;
}

int cliStyleExport(CliContext& c) {
    Session& s = c.session();
    const PrintStyle st = styleFor(s, idArgument(c, 2));
    QFile f(c.arg(3));
    const QByteArray design = PrintStore(s.db()).design(st.id);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(design) != design.size() || !f.flush())
        throw Refusal(QStringLiteral("文件写入失败：%1").arg(c.arg(3)));
    *c.out << c.arg(3) << Qt::endl;
    return 0;
}

int cliStyleAdd(CliContext& c) {
    Session& s = c.session();
    if (c.isSet("from") && c.isSet("design"))
        throw UsageError{QStringLiteral("--from 与 --design 只能给一个")};
    const QString category = c.arg(2);
    requireRight(s, printModule(category));
    QByteArray design;
    if (c.isSet("from")) {
        bool ok = false;
        const int from = c.value("from").toInt(&ok);
        if (!ok) throw UsageError{QStringLiteral("--from “%1”不是数字").arg(c.value("from"))};
        styleFor(s, from);
        design = PrintStore(s.db()).design(from);
        if (!PrintTemplate::fromJson(design)) throw Refusal(QStringLiteral("获取报表出现错误！"));
    } else if (c.isSet("design")) {
        design = designFile(c.value("design"));
    }
    // As the print window does on opening: a category without styles first
    // receives the generic system style, which a new style starts from.
    PrintStore(s.db()).ensureStyles(category, isDocumentCategory(category));
    CommandMessages box;
    PrintStyleEditor editor(s.db(), category);
    editor.add();
    editor.name = c.arg(3);
    editor.newDesign = design;
    box.require(editor.save());
    *c.out << editor.rows().at(editor.current()).id << '\t' << editor.name << Qt::endl;
    return 0;
}

int cliStyleRename(CliContext& c) {
    Session& s = c.session();
    const PrintStyle st = styleFor(s, idArgument(c, 2));
    CommandMessages box;
    PrintStyleEditor editor(s.db(), st.category);
    selectStyle(editor, st.id);
    box.require(editor.edit());
    editor.name = c.arg(3);
    box.require(editor.save());
    *c.out << st.id << '\t' << editor.name << Qt::endl;
    return 0;
}

int cliStyleImport(CliContext& c) {
    Session& s = c.session();
    const PrintStyle st = styleFor(s, idArgument(c, 2));
    // A system style is the fallback of its category: it is changed by no one.
    if (st.system) throw Refusal(QStringLiteral("系统样式不能被修改！"));
    const QByteArray design = designFile(c.arg(3));
    if (!PrintStore(s.db()).saveDesign(st.id, design)) throw Refusal(QStringLiteral("该样式已被删除！"));
    *c.out << st.id << '\t' << st.name << Qt::endl;
    return 0;
}

int cliStyleDelete(CliContext& c) {
    Session& s = c.session();
    const PrintStyle st = styleFor(s, idArgument(c, 2));
    CommandMessages box;
    PrintStyleEditor editor(s.db(), st.category);
    selectStyle(editor, st.id);
    box.require(editor.remove());
    *c.out << st.id << '\t' << st.name << Qt::endl;
    return 0;
}

}  // namespace lanyi
