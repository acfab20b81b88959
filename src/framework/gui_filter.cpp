/*
 * Builds the filter dialog and its condition rows. TfrmFilter stacks TfamConditon rows; each row
 * has a field combo, a comparison combo and four value editors, of which only the one matching the
 * chosen field's ColumnKind is shown. The fields come from filterFieldsOf, which takes the visible
 * columns except ID. On OK each row yields a FilterRow and composeFilter combines them. On error
 * the message is shown and focus moves to the bad row's field or operator, while the dialog stays
 * open. RunFilter runs the dialog modally and returns the condition, or nullopt on cancel.
 */
#include "framework/gui_filter.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/messages.h"
#include "framework/listmodel.h"

namespace lanyi {

TfamConditon::TfamConditon(const QList<FilterField>& fields, bool notFirst, QWidget* parent)
    : QFrame(parent), m_fields(fields) {
    setFixedHeight(50);
    setMinimumWidth(572);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 2, 4, 2);
    auto* rg1 = new QWidget(this);
    rg1->setObjectName(QStringLiteral("rg1"));
    auto* rgl = new QVBoxLayout(rg1);
    rgl->setContentsMargins(0, 0, 0, 0);
    rgl->setSpacing(0);
    m_rbAnd = new QRadioButton(QStringLiteral("并且"), rg1);
    m_rbAnd->setObjectName(QStringLiteral("rbAnd"));
    m_rbOr = new QRadioButton(QStringLiteral("或者"), rg1);
    m_rbOr->setObjectName(QStringLiteral("rbOr"));
    // "And" is the default link. The QButtonGroup makes the two buttons exclusive within this row
    // only.
    m_rbAnd->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(m_rbAnd);
    group->addButton(m_rbOr);
    rgl->addWidget(m_rbAnd);
    rgl->addWidget(m_rbOr);
    rg1->setFixedWidth(64);
    h->addWidget(rg1);
    // The first row keeps the room of its and/or choice, so the rows line up.
    if (!notFirst) {
        m_rbAnd->hide();
        m_rbOr->hide();
    }
    h->addWidget(new QLabel(QStringLiteral("请设置筛选的条件："), this));
    m_cbbItem = new QComboBox(this);
    m_cbbItem->setObjectName(QStringLiteral("cbbItem"));
    m_cbbItem->setMinimumWidth(120);
    for (const FilterField& f : fields) m_cbbItem->addItem(f.name);
    // No field is chosen at first, so the comparison list stays empty until one is picked, and
    // row() reports an empty field.
    m_cbbItem->setCurrentIndex(-1);
    h->addWidget(m_cbbItem);
    m_cbbOper = new QComboBox(this);
    m_cbbOper->setObjectName(QStringLiteral("cbbOper"));
    m_cbbOper->setMinimumWidth(96);
    h->addWidget(m_cbbOper);
    m_edtValue = new QLineEdit(this);
    m_edtValue->setObjectName(QStringLiteral("edtValue"));
    m_dtpValue = new QDateEdit(QDate::currentDate(), this);
    m_dtpValue->setObjectName(QStringLiteral("dtpValue"));
    m_dtpValue->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dtpValue->setCalendarPopup(true);
    m_cbbValue = new QComboBox(this);
    m_cbbValue->setObjectName(QStringLiteral("cbbValue"));
    m_cbbValue->addItems({QStringLiteral("是"), QStringLiteral("否")});
    m_edtNumber = new QLineEdit(this);
    m_edtNumber->setObjectName(QStringLiteral("edtNumber"));
    // Amounts need a sign and decimals; anything else is dropped.
    m_edtNumber->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), m_edtNumber));
    for (QWidget* w : {static_cast<QWidget*>(m_edtValue), static_cast<QWidget*>(m_dtpValue),
                       static_cast<QWidget*>(m_cbbValue), static_cast<QWidget*>(m_edtNumber)}) {
        w->setMinimumWidth(150);
        h->addWidget(w);
        // All four editors sit in the layout. Only the text editor is visible at first, matching
        // kind()'s Text default for an unchosen field.
        w->setVisible(w == m_edtValue);
    }
    connect(m_cbbItem, &QComboBox::currentIndexChanged, this, &TfamConditon::fieldChosen);
}

ColumnKind TfamConditon::kind() const {
    const int i = m_cbbItem->currentIndex();
    // An index of -1 or one outside m_fields counts as Text.
    return i >= 0 && i < m_fields.size() ? m_fields[i].kind : ColumnKind::Text;
}

void TfamConditon::fieldChosen() {
    const ColumnKind k = kind();
    // The old comparisons are cleared before the list is refilled for the new kind. Index -1 then
    // leaves none preselected, so the user must pick one.
    m_cbbOper->clear();
    m_cbbOper->addItems(comparisonsFor(k));
    m_cbbOper->setCurrentIndex(-1);
    m_edtValue->setVisible(k == ColumnKind::Text);
    m_dtpValue->setVisible(k == ColumnKind::Date);
    m_cbbValue->setVisible(k == ColumnKind::YesNo);
    m_edtNumber->setVisible(k == ColumnKind::Number);
}

FilterRow TfamConditon::row() const {
    FilterRow r;
    r.orWithPrevious = m_rbOr->isChecked();
    // An empty field name means no field was chosen; the same applies to the comparison below.
    r.field = m_cbbItem->currentIndex() >= 0 ? m_cbbItem->currentText() : QString();
    r.kind = kind();
    r.comparison = m_cbbOper->currentIndex() >= 0 ? m_cbbOper->currentText() : QString();
    switch (r.kind) {
        case ColumnKind::Text:
            r.value = m_edtValue->text();
            break;
        case ColumnKind::Date:
            // Dates are passed as ISO yyyy-MM-dd, whatever the display format.
            r.value = m_dtpValue->date().toString(Qt::ISODate);
            break;
        case ColumnKind::YesNo:
            // A yes/no value is the shown text itself, 是 or 否.
            r.value = m_cbbValue->currentText();
            break;
        case ColumnKind::Number:
            r.value = m_edtNumber->text();
            break;
    }
    return r;
}

TfrmFilter::TfrmFilter(const QList<FilterField>& fields, Database& db, QWidget* parent)
    : TfrmBase(parent), m_fields(fields), m_db(db) {
    setWindowTitle(QStringLiteral("筛选"));
    setObjectName(QStringLiteral("frmFilter"));
    resize(640, 433);
    auto* v = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_box = new QWidget(scroll);
    auto* boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(10, 5, 10, 5);
    // The stretch is added first, and addRow inserts each row at index m_rows.size(), ahead of it.
    // Rows therefore stack at the top with the space left below them.
    boxLayout->addStretch();
    scroll->setWidget(m_box);
    v->addWidget(scroll, 1);
    auto* h = new QHBoxLayout;
    m_btnAdd = new QPushButton(QStringLiteral("增加条件&A"), this);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_btnDelete = new QPushButton(QStringLiteral("删除条件&D"), this);
    m_btnDelete->setObjectName(QStringLiteral("btnDelete"));
    m_btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel = new QPushButton(QStringLiteral("取消&C"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    h->addWidget(m_btnAdd);
    h->addWidget(m_btnDelete);
    h->addStretch();
    h->addWidget(m_btnOK);
    h->addWidget(m_btnCancel);
    v->addLayout(h);
    connect(m_btnAdd, &QPushButton::clicked, this, &TfrmFilter::addRow);
    connect(m_btnDelete, &QPushButton::clicked, this, &TfrmFilter::removeRow);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmFilter::confirm);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmFilter::reject);
    // The dialog opens with one row, whose and/or choice is hidden.
    addRow();
}

void TfamConditon::focusField() {
    m_cbbItem->setFocus();
}

void TfamConditon::focusOperator() {
    m_cbbOper->setFocus();
}

void TfrmFilter::addRow() {
    // notFirst is true once any row exists, so only row 0 hides its and/or buttons.
    auto* r = new TfamConditon(m_fields, !m_rows.isEmpty(), m_box);
    // Names run famCondition0, famCondition1 and so on, by position.
    r->setObjectName(QStringLiteral("famCondition%1").arg(m_rows.size()));
    auto* l = static_cast<QVBoxLayout*>(m_box->layout());
    l->insertWidget(int(m_rows.size()), r);
    m_rows << r;
    r->focusField();
}

void TfrmFilter::removeRow() {
    // At least one row always remains; only the last row is removed.
    if (m_rows.size() <= 1) return;
    delete m_rows.takeLast();
}

void TfrmFilter::confirm() {
    QList<FilterRow> rows;
    for (const TfamConditon* r : m_rows) rows << r->row();
    const FilterResult res = composeFilter(m_db, rows);
    if (!res.condition) {
        ShowInfo(res.error);
        // errorRow indexes m_rows directly, because the list was built in the same order above. A
        // negative value means the error belongs to no single row.
        if (res.errorRow >= 0) {
            TfamConditon* r = m_rows[res.errorRow];
            res.errorOnField ? r->focusField() : r->focusOperator();
        }
        return;
    }
    m_result = res.condition;
    accept();
}

QList<FilterField> filterFieldsOf(const ListModel& model) {
    QList<FilterField> out;
    for (const ListColumn& c : model.columns()) {
        // Hidden columns are skipped, and so is ID in any letter case.
        if (!c.visible || c.field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) continue;
        // The kind is looked up from the query's FROM part and the field name.
        out << FilterField{c.field, fieldKindOf(model.query().from, c.field)};
    }
    return out;
}

std::optional<SqlCondition> RunFilter(QWidget* parent, const ListModel& model) {
    TfrmFilter dlg(filterFieldsOf(model), model.database(), parent);
    // A cancel returns nullopt. An accept returns the condition that confirm stored.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.result();
}

}  // namespace lanyi
