/*
 * Shows one document list: a header panel with the date range, one editable combo per declared
 * box, the approver and an approval check above the inherited browse grid. Query() reads the
 * controls into DocListParams, filters the grid through documentListCondition and keeps those
 * parameters for export headings. Viewing, adding and changing open the document through ShowBill,
 * after which the list is refreshed and keeps its position; deleting goes through
 * deleteListedDocument. Each list's action looks its definition up again when opened.
 */
#include "reports/frmdocumentlist.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "data/messages.h"
#include "data/session.h"
#include "documents/frmbasebill.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "printing/frmprint.h"
#include "printing/printdata.h"

namespace lanyi {

// The same "frmList_" + action string names the child window in openDocumentList, so each list has
// at most one window there.
TfrmDocumentList::TfrmDocumentList(Session& session, const DocumentListDef& def, QWidget* parent)
    : TfrmBaseList(parent, session, def.title, documentListQuery(def), ListMode::Browse,
                   QStringLiteral("frmList_") + def.action),
      m_def(def) {
    SetTitle(def.title);
    SetMinWidth(635);
    SetMinHeight(400);
    resize(960, 560);
    setHelpTopic(QStringLiteral("库房管理\\单据操作.html"));
    m_btnUP->hide();
    m_btnDown->hide();

    auto* body = new QWidget(m_pnl1);
    auto* g = new QGridLayout(body);
    g->setContentsMargins(8, 4, 8, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    int col = 0, line = 0;
    // Lays out label/control pairs left to right and wraps after eight grid columns, four pairs
    // per row.
    auto place = [&](const QString& caption, QWidget* w) {
        if (col >= 8) {
            col = 0;
            ++line;
        }
        g->addWidget(new QLabel(caption, body), line, col++);
        g->addWidget(w, line, col++);
    };
    m_pdate1 = new QDateEdit(QDate::currentDate(), body);
    m_pdate1->setObjectName(QStringLiteral("pdate1"));
    m_pdate2 = new QDateEdit(QDate::currentDate(), body);
    m_pdate2->setObjectName(QStringLiteral("pdate2"));
    for (QDateEdit* d : {m_pdate1, m_pdate2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    place(QStringLiteral("起始日期："), m_pdate1);
    place(QStringLiteral("终止日期："), m_pdate2);
    // Editable combos start with nothing selected and empty text, so an untouched box adds no
    // condition.
    auto combo = [&](const QStringList& items) {
        auto* c = new QComboBox(body);
        c->setEditable(true);
        c->setMinimumWidth(110);
        c->addItems(items);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        return c;
    };
    for (const DocListBox& b : def.boxes) {
        QStringList items;
        runGuarded([&] { items = docListChoices(session.db(), b); });
        auto* c = combo(items);
        c->setObjectName(QStringLiteral("cbb_") + b.key);
        place(b.label, c);
        m_boxes << c;
    }
    QStringList users;
    runGuarded([&] {
        for (const QSqlRecord& r : session.db().rows(QStringLiteral("SELECT 用户名 FROM 用户表 ORDER BY ID")))
            users << r.value(0).toString();
    });
    m_cbbSHR = combo(users);
    m_cbbSHR->setObjectName(QStringLiteral("cbbSHR"));
    place(QStringLiteral("审核人："), m_cbbSHR);
    m_chkSH = new QCheckBox(QStringLiteral("已审核"), body);
    m_chkSH->setObjectName(QStringLiteral("chkSH"));
    m_SpeedButton1 = new QPushButton(QStringLiteral("查询(&Q)"), body);
    m_SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_SpeedButton1->setMinimumSize(75, 25);
    KeyNavigator::pressedByEnter(m_SpeedButton1);
    // The check box and query button follow the same wrapping rule as place().
    if (col >= 8) {
        col = 0;
        ++line;
    }
    g->addWidget(m_chkSH, line, col++);
    g->addWidget(m_SpeedButton1, line, col++);
    // Column 9 takes the spare width, keeping the used columns packed to the left.
    g->setColumnStretch(9, 1);
    m_pnl1->layout()->addWidget(body);
    // The panel keeps the built grid's height plus a small margin.
    m_pnl1->setFixedHeight(body->sizeHint().height() + 4);
    m_pnl1->show();

    m_Button1 = new QPushButton(QStringLiteral("审核&C"), m_pnl3);
    m_Button1->setObjectName(QStringLiteral("Button1"));
    m_Button1->setMinimumSize(75, 25);
    static_cast<QHBoxLayout*>(m_pnl3->layout())->insertWidget(0, m_Button1);
    m_btnPrint->show();

    connect(m_SpeedButton1, &QPushButton::clicked, this, [this] { Query(); });
    connect(m_Button1, &QPushButton::clicked, this, [this] { Approve(); });
}

// Boxes and m_boxes share the declaration's order, so index i pairs each key with its combo; the
// text is taken untrimmed and trimmed in documentListCondition.
DocListParams TfrmDocumentList::currentParams() const {
    DocListParams p;
    p.from = m_pdate1->date();
    p.to = m_pdate2->date();
    for (int i = 0; i < m_def.boxes.size(); ++i)
        p.boxes.insert(m_def.boxes[i].key, m_boxes[i]->currentText());
    p.approved = m_chkSH->isChecked();
    p.approver = m_cbbSHR->currentText();
    return p;
}

void TfrmDocumentList::showWaiting(const QDate& from, const QDate& to) {
    m_pdate1->setDate(from);
    m_pdate2->setDate(to);
    for (QComboBox* b : m_boxes) b->setEditText(QString());
    m_cbbSHR->setEditText(QString());
    m_chkSH->setChecked(false);
    Query();
}

// m_queried is set only after applyFilter returns, so the export heading describes the rows
// actually shown; the row applyFilter gives back becomes current.
void TfrmDocumentList::Query() {
    guarded([this] {
        const DocListParams p = currentParams();
        const int row = controller().applyFilter(documentListCondition(m_db, m_def, p));
        m_queried = p;
        applyColumnLayout();
        setCurrentRow(row);
        emit rowsChanged();
    });
}

// Empty until a query has run.
QString TfrmDocumentList::exportRange() const {
    return m_queried ? documentListRangeText(*m_queried) : QString();
}

// const_cast because currentRow() and model() are non-const; no current row gives an empty number.
QString TfrmDocumentList::currentNumber() const {
    const int row = const_cast<TfrmDocumentList*>(this)->currentRow();
    if (row < 0) return {};
    return const_cast<TfrmDocumentList*>(this)->model().value(row, QStringLiteral("单号")).toString();
}

// Opens the current document in View mode, then refreshes the list, keeping its position, to show
// whatever changed there.
void TfrmDocumentList::Approve() {
    const QString no = currentNumber();
    if (no.isEmpty()) return;
    ShowBill(*m_session, m_def.typeName, BillMode::View, no, this);
    RefreshAndKeep();
}

// Adding needs no selected row; changing first checks the grid's 审核 column and refuses approved
// documents.
void TfrmDocumentList::ShowEditForm(EditMode mode) {
    if (mode == EditMode::Add) {
        ShowBill(*m_session, m_def.typeName, BillMode::New, {}, this);
        RefreshAndKeep();
        return;
    }
    const QString no = currentNumber();
    if (no.isEmpty()) return;
    if (model().value(currentRow(), QStringLiteral("审核")).toInt() == 1) {
        ShowInfo(QStringLiteral("已审核单据不能修改！"));
        return;
    }
    ShowBill(*m_session, m_def.typeName, BillMode::Edit, no, this);
    RefreshAndKeep();
}

// The grid's 审核 value is checked before asking. The preset failure message stands unless the
// guarded call replaces the outcome, and any refusal is shown instead of the success note.
void TfrmDocumentList::Delete() {
    const QString no = currentNumber();
    if (no.isEmpty()) return;
    if (model().value(currentRow(), QStringLiteral("审核")).toInt() == 1) {
        ShowInfo(QStringLiteral("已审核单据不能删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要删除单据吗？"))) return;
    Outcome o = Outcome::refused(QStringLiteral("单据删除失败！"));
    runGuarded([&] { o = deleteListedDocument(*m_session, m_def, no); });
    if (!o.ok) {
        ShowInfo(o.message);
        return;
    }
    ShowInfo(no + QStringLiteral("单据删除完成！"));
    RefreshAndKeep();
}

// Prints the listed rows around the current row with the dates the boxes show now, which may
// differ from the last query's.
void TfrmDocumentList::Print() {
    if (model().rowCount() == 0) return;
    const ModelDataSet rows(&model(), currentRow(), model().fieldNames());
    PrintDataSets(*m_session, m_def.title, rows, nullptr, m_pdate1->date().toString(Qt::ISODate),
                  m_pdate2->date().toString(Qt::ISODate), {}, {}, {}, this);
    m_session->log(m_def.title, QStringLiteral("打印"));
}

void openDocumentList(Session& session, const DocumentListDef& def) {
    showOrCreateChild(QStringLiteral("frmList_") + def.action,
                      [&]() -> QWidget* { return new TfrmDocumentList(session, def); });
}

// Registers one action per list defined at call time; a list added by a later registration gets no
// action from this call.
void registerDocumentListActions() {
    for (const DocumentListDef& d : documentListDefs()) {
        // Found again when opened: the lists are built again after a registration.
        registerAction(d.action, [action = d.action](Session& s) {
            if (const DocumentListDef* def = findDocumentList(action)) openDocumentList(s, *def);
        });
    }
}

}  // namespace lanyi
