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
    rbAnd = new QRadioButton(QStringLiteral("并且"), rg1);
    rbOr = new QRadioButton(QStringLiteral("或者"), rg1);
    rbAnd->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(rbAnd);
    group->addButton(rbOr);
    rgl->addWidget(rbAnd);
    rgl->addWidget(rbOr);
    rg1->setFixedWidth(64);
    h->addWidget(rg1);
    // The first row keeps the room of its and/or choice, so the rows line up.
    if (!notFirst) {
        rbAnd->hide();
        rbOr->hide();
    }
    h->addWidget(new QLabel(QStringLiteral("请设置筛选的条件："), this));
    cbbItem = new QComboBox(this);
    cbbItem->setObjectName(QStringLiteral("cbbItem"));
    cbbItem->setMinimumWidth(120);
    for (const FilterField& f : fields) cbbItem->addItem(f.name);
    cbbItem->setCurrentIndex(-1);
    h->addWidget(cbbItem);
    cbbOper = new QComboBox(this);
    cbbOper->setObjectName(QStringLiteral("cbbOper"));
    cbbOper->setMinimumWidth(96);
    h->addWidget(cbbOper);
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    dtpValue = new QDateEdit(QDate::currentDate(), this);
    dtpValue->setObjectName(QStringLiteral("dtpValue"));
    dtpValue->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpValue->setCalendarPopup(true);
    cbbValue = new QComboBox(this);
    cbbValue->setObjectName(QStringLiteral("cbbValue"));
    cbbValue->addItems({QStringLiteral("是"), QStringLiteral("否")});
    edtNumber = new QLineEdit(this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    // Amounts need a sign and decimals; anything else is dropped.
    edtNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), edtNumber));
    for (QWidget* w : {static_cast<QWidget*>(edtValue), static_cast<QWidget*>(dtpValue),
                       static_cast<QWidget*>(cbbValue), static_cast<QWidget*>(edtNumber)}) {
        w->setMinimumWidth(150);
        h->addWidget(w);
        w->setVisible(w == edtValue);
    }
    connect(cbbItem, &QComboBox::currentIndexChanged, this, &TfamConditon::fieldChosen);
}

ColumnKind TfamConditon::kind() const {
    const int i = cbbItem->currentIndex();
    return i >= 0 && i < m_fields.size() ? m_fields[i].kind : ColumnKind::Text;
}

void TfamConditon::fieldChosen() {
    const ColumnKind k = kind();
    cbbOper->clear();
    cbbOper->addItems(comparisonsFor(k));
    cbbOper->setCurrentIndex(-1);
    edtValue->setVisible(k == ColumnKind::Text);
    dtpValue->setVisible(k == ColumnKind::Date);
    cbbValue->setVisible(k == ColumnKind::YesNo);
    edtNumber->setVisible(k == ColumnKind::Number);
}

FilterRow TfamConditon::row() const {
    FilterRow r;
    r.orWithPrevious = rbOr->isChecked();
    r.field = cbbItem->currentIndex() >= 0 ? cbbItem->currentText() : QString();
    r.kind = kind();
    r.comparison = cbbOper->currentIndex() >= 0 ? cbbOper->currentText() : QString();
    switch (r.kind) {
        case ColumnKind::Text:
            r.value = edtValue->text();
            break;
        case ColumnKind::Date:
            r.value = dtpValue->date().toString(Qt::ISODate);
            break;
        case ColumnKind::YesNo:
            r.value = cbbValue->currentText();
            break;
        case ColumnKind::Number:
            r.value = edtNumber->text();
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
    boxLayout->addStretch();
    scroll->setWidget(m_box);
    v->addWidget(scroll, 1);
    auto* h = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("增加条件&A"), this);
    btnDelete = new QPushButton(QStringLiteral("删除条件&D"), this);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消&C"), this);
    h->addWidget(btnAdd);
    h->addWidget(btnDelete);
    h->addStretch();
    h->addWidget(btnOK);
    h->addWidget(btnCancel);
    v->addLayout(h);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmFilter::addRow);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmFilter::removeRow);
    connect(btnOK, &QPushButton::clicked, this, &TfrmFilter::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmFilter::reject);
    addRow();
}

void TfrmFilter::addRow() {
    auto* r = new TfamConditon(m_fields, !m_rows.isEmpty(), m_box);
    r->setObjectName(QStringLiteral("famCondition%1").arg(m_rows.size()));
    auto* l = static_cast<QVBoxLayout*>(m_box->layout());
    l->insertWidget(int(m_rows.size()), r);
    m_rows << r;
    r->cbbItem->setFocus();
}

void TfrmFilter::removeRow() {
    if (m_rows.size() <= 1) return;
    delete m_rows.takeLast();
}

void TfrmFilter::confirm() {
    QList<FilterRow> rows;
    for (const TfamConditon* r : m_rows) rows << r->row();
    const FilterResult res = composeFilter(m_db, rows);
    if (!res.condition) {
        ShowInfo(res.error);
        if (res.errorRow >= 0) {
            TfamConditon* r = m_rows[res.errorRow];
            (res.errorOnField ? r->cbbItem : r->cbbOper)->setFocus();
        }
        return;
    }
    m_result = res.condition;
    accept();
}

QList<FilterField> filterFieldsOf(const ListModel& model) {
    QList<FilterField> out;
    for (const ListColumn& c : model.columns()) {
        if (!c.visible || c.field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) continue;
        out << FilterField{c.field, fieldKindOf(model.query().from, c.field)};
    }
    return out;
}

std::optional<SqlCondition> RunFilter(QWidget* parent, const ListModel& model) {
    TfrmFilter dlg(filterFieldsOf(model), model.database(), parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.result();
}

}  // namespace lanyi
