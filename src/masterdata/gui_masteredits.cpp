/*
 * Builds the edit dialogs for products, trading partners and accounts on TfrmEditMaster, which
 * keeps a list from column to control that bind fills. Each subclass constructor creates its
 * controls through textBox, numberBox, flagBox or bind and lays them out with TwoColumns.
 * LoadRecord, values and CheckData then walk the declaration's columns, find each control by its
 * column and convert the value by the column's kind. A save checks the record first, checks the
 * bar code again while building the statement, and turns a Refusal into a refused save. Each
 * subclass's ClearForNew decides which entries survive into the next new record.
 */
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>

#include "data/faultpoint.h"
#include "data/lookups.h"
#include "data/messages.h"
#include "data/numbering.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/listmodel.h"
#include "masterdata/gui_codetables.h"
#include "masterdata/gui_masterdata.h"

namespace lanyi {

namespace {

// Digits and at most one decimal point; typing and pasting alike.
void acceptOnlyNumbers(QLineEdit* e) {
    // The pattern accepts an empty box, "12", "12." and ".5", but not "1.2.3" or a minus sign. The
    // validator is parented to the box, so it is deleted along with it.
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
}

QString numberText(const QVariant& v) {
    // Fifteen significant digits in 'g' format, so 12.5 shows as "12.5" and 3.0 as "3", with no
    // trailing zeros. A null value shows as "0".
    return QString::number(v.toDouble(), 'g', 15);
}

// Two columns of label and box.
class TwoColumns {
public:
    // Each logical column takes three grid columns: the label at column*3 and the box at
    // column*3+1. Grid column 2 is a 16-pixel gap, so logical column 1 lands in grid columns 3 and
    // 4.
    explicit TwoColumns(QWidget* body) : m_grid(new QGridLayout(body)) {
        m_grid->setContentsMargins(12, 6, 12, 6);
        m_grid->setHorizontalSpacing(8);
        m_grid->setVerticalSpacing(6);
        m_grid->setColumnMinimumWidth(2, 16);
    }
    // Rows are counted separately for each logical column. An empty label leaves the label cell
    // blank, which the check boxes use.
    void add(int column, const QString& label, QWidget* w) {
        int& row = m_rows[column];
        if (!label.isEmpty()) m_grid->addWidget(new QLabel(label), row, column * 3, Qt::AlignRight);
        m_grid->addWidget(w, row, column * 3 + 1);
        ++row;
    }
    // Stretches the first row below the longer column, which keeps the controls packed at the top.
    void stretch() { m_grid->setRowStretch(std::max(m_rows[0], m_rows[1]), 1); }

private:
    QGridLayout* m_grid;
    // Next free row of logical columns 0 and 1.
    int m_rows[2] = {0, 0};
};

}  // namespace

// ---- The shared dialog ----

TfrmEditMaster::TfrmEditMaster(const MasterTableDecl& decl, TfrmBaseList& list, EditMode mode,
                               const QString& title)
    : TfrmBaseEdit(&list, list.session(), &list.model(), list.currentRow(),
                   list.model().keyAt(list.currentRow()), title, mode, decl.table),
      m_decl(decl) {}

// Searches every descendant by object name and returns null when none matches.
QLineEdit* TfrmEditMaster::box(const QString& objectName) const {
    return findChild<QLineEdit*>(objectName);
}

// Linear search in which the first binding for a column wins. It returns null for an unbound
// column, and the callers then skip that column.
QWidget* TfrmEditMaster::control(const QString& column) const {
    for (const auto& [c, w] : m_controls) {
        if (c == column) return w;
    }
    return nullptr;
}

// The box is parented to the body and bound, but not placed. The subclass adds it to its layout.
QLineEdit* TfrmEditMaster::textBox(const QString& column, const QString& objectName) {
    auto* e = new QLineEdit(body());
    e->setObjectName(objectName);
    e->setMinimumWidth(150);
    bind(column, e);
    return e;
}

QLineEdit* TfrmEditMaster::numberBox(const QString& column, const QString& objectName) {
    QLineEdit* e = textBox(column, objectName);
    acceptOnlyNumbers(e);
    return e;
}

QCheckBox* TfrmEditMaster::flagBox(const QString& column, const QString& objectName, const QString& caption) {
    auto* c = new QCheckBox(caption, body());
    c->setObjectName(objectName);
    bind(column, c);
    return c;
}

// A column with no bound control of the expected type is left out of the map. Text and numbers go
// in as raw text, lookups as their ID, and the account type only when rbCash exists, which is the
// account dialog alone.
MasterValues TfrmEditMaster::values() const {
    MasterValues v;
    for (const MasterColumn& c : m_decl.columns) {
        QWidget* w = control(c.column);
        switch (c.kind) {
            case MasterColumnKind::Text:
            case MasterColumnKind::Number:
                if (auto* e = qobject_cast<QLineEdit*>(w)) v.insert(c.column, e->text());
                break;
            case MasterColumnKind::Flag:
                if (auto* b = qobject_cast<QCheckBox*>(w)) v.insert(c.column, b->isChecked());
                break;
            case MasterColumnKind::ProductType:
            case MasterColumnKind::Currency:
                if (auto* l = qobject_cast<TLookupBox*>(w)) v.insert(c.column, l->id());
                break;
            case MasterColumnKind::AccountType:
                if (rbCash)
                    v.insert(c.column, rbCash->isChecked() ? QStringLiteral("现金") : QStringLiteral("银行"));
                break;
        }
    }
    return v;
}

// Returns true when a problem was found and shown, and false when the record passes. The number of
// decimals falls back to the Parameters default when the session's parameters cannot be read. The
// bar code is checked only once the field checks pass, and focus moves to the control of the
// offending column.
bool TfrmEditMaster::CheckData() {
    int decimals = Parameters{}.decimals;
    if (m_session) runGuarded([&] { decimals = m_session->parameters().decimals; });
    auto problem = checkMasterRecord(m_decl, values(), decimals);
    if (!problem && m_session)
        runGuarded([&] { problem = barcodeProblem(m_session->db(), m_decl, savedID(), values()); });
    if (!problem) return false;
    ShowInfo(problem->message);
    if (QWidget* w = control(problem->column)) w->setFocus();
    return true;
}

// A lookup takes its ID from the column and its display text from the field named by the column's
// header. For the account type, any value other than "现金" selects the bank button.
void TfrmEditMaster::LoadRecord() {
    for (const MasterColumn& c : m_decl.columns) {
        QWidget* w = control(c.column);
        const QVariant v = fieldValue(c.column);
        switch (c.kind) {
            case MasterColumnKind::Text:
                if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(v.toString());
                break;
            case MasterColumnKind::Number:
                if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(numberText(v));
                break;
            case MasterColumnKind::Flag:
                if (auto* b = qobject_cast<QCheckBox*>(w)) b->setChecked(v.toInt() != 0);
                break;
            case MasterColumnKind::ProductType:
            case MasterColumnKind::Currency:
                if (auto* l = qobject_cast<TLookupBox*>(w))
                    l->setChoice(v.toInt(), fieldValue(c.header).toString());
                break;
            case MasterColumnKind::AccountType:
                if (rbCash) (v.toString() == QStringLiteral("现金") ? rbCash : rbBank)->setChecked(true);
                break;
        }
    }
}

qint64 TfrmEditMaster::savedID() const {
    // -1 while adding, because the new record has no ID yet.
    return mode() == EditMode::Add ? -1 : recordID();
}

// A Refusal thrown by BuildStatements ends up here as a refused save rather than escaping the
// dialog.
bool TfrmEditMaster::SaveData() {
    try {
        return TfrmBaseEdit::SaveData();
    } catch (const Refusal& r) {
        refuseSave(r.message());
        return false;
    }
}

QList<SqlStatement> TfrmEditMaster::BuildStatements(Database& db) {
    // Checked again inside the save: another workstation may have taken the bar code meanwhile.
    faultPoint("master-record-save");
    if (auto problem = barcodeProblem(db, m_decl, savedID(), values())) throw Refusal(problem->message);
    // A sort number is drawn only for a new record. A change passes 0.
    const int sort = mode() == EditMode::Add ? Numbering(db).GetNextSort(m_decl.table) : 0;
    return {masterRecordStatement(m_decl, *mode(), recordID(), values(), Parameters::read(db), sort)};
}

// Every dialog names its code box "edtNumber", so this lands on the code field in each of them.
void TfrmEditMaster::FocusFirst() {
    if (QLineEdit* e = box(QStringLiteral("edtNumber"))) e->setFocus();
}

// ---- Product ----

TfrmEditProduct::TfrmEditProduct(TfrmBaseList& list, EditMode mode)
    : TfrmEditMaster(productTable(), list, mode, productTable().editTitle) {
    setObjectName(QStringLiteral("TfrmEditProduct"));
    TwoColumns g(body());
    g.add(0, QStringLiteral("货品编号："), textBox("货品编号", "edtNumber"));
    g.add(0, QStringLiteral("货品名称："), textBox("货品名称", "edtName"));
    m_edtProductType = new TLookupBox(body(), QStringLiteral("edtProductType"),
                                      QStringLiteral("btnGetProductType"), QStringLiteral("选择货品类别"));
    m_edtProductType->setNotFoundMessage(QStringLiteral("无此货品类别请检查输入！"));
    // Text that matches no category is cleared after the not-found message. Without a session the
    // finder finds nothing.
    m_edtProductType->setClearWhenNotFound(true);
    m_edtProductType->setFinder([this](const QString& t) -> std::optional<Found> {
        if (!m_session) return std::nullopt;
        return Lookups(m_session->db()).FindProductCategory(t);
    });
    m_edtProductType->setPicker([this]() -> std::optional<Found> {
        int id = 0;
        QString name;
        if (m_session && SelectProductType(*m_session, this, id, name)) return Found{id, name};
        return std::nullopt;
    });
    // Bound by hand, because the lookup box is not created through textBox.
    bind("类别ID", m_edtProductType);
    g.add(0, QStringLiteral("货品类别："), m_edtProductType);
    g.add(0, QStringLiteral("条形码："), textBox("条形码", "edtBarCode"));
    g.add(0, QStringLiteral("规格："), textBox("规格", "edtGG"));
    g.add(0, QStringLiteral("型号："), textBox("型号", "edtMode"));
    g.add(0, QStringLiteral("颜色："), textBox("颜色", "edtColor"));
    g.add(0, QStringLiteral("单位："), textBox("单位", "edtUnit"));
    g.add(0, QStringLiteral("库存上限："), numberBox("库存上限", "edtHighLimit"));
    g.add(0, QStringLiteral("库存下限："), numberBox("库存下限", "edtLowLimit"));
    g.add(1, QStringLiteral("体积："), textBox("体积", "edtTJ"));
    g.add(1, QStringLiteral("重量："), textBox("重量", "edtZL"));
    g.add(1, QStringLiteral("材质："), textBox("材质", "edtCZ"));
    g.add(1, QStringLiteral("等级："), textBox("等级", "edtLevel"));
    g.add(1, QStringLiteral("生产厂家："), textBox("生产厂家", "edtCompany"));
    g.add(1, QStringLiteral("零售价："), numberBox("零售价", "edtLSJ"));
    g.add(1, QStringLiteral("批发价："), numberBox("批发价", "edtPFJ"));
    g.add(1, QStringLiteral("采购价："), numberBox("采购价", "edtCGJ"));
    g.add(1, QStringLiteral("备注："), textBox("备注", "edtMemo"));
    m_chkStop = flagBox("停用", "chkStop", QStringLiteral("停用"));
    g.add(1, QString(), m_chkStop);
    g.stretch();
    setMinimumSize(530, 348);
}

void TfrmEditProduct::ClearForNew() {
    // The next product keeps type, unit, attributes, limits and prices.
    box("edtName")->clear();
    box("edtNumber")->clear();
    box("edtBarCode")->clear();  // a bar code belongs to one product only
    m_chkStop->setChecked(false);
}

// ---- Trading partner ----

TfrmEditCompany::TfrmEditCompany(TfrmBaseList& list, EditMode mode)
    : TfrmEditMaster(partnerTable(), list, mode, partnerTable().editTitle) {
    setObjectName(QStringLiteral("TfrmEditCompany"));
    TwoColumns g(body());
    g.add(0, QStringLiteral("单位代码："), textBox("单位代码", "edtNumber"));
    g.add(0, QStringLiteral("单位名称："), textBox("单位名称", "edtName"));
    g.add(0, QStringLiteral("单位地址："), textBox("单位地址", "edtAddress"));
    g.add(0, QStringLiteral("开户银行："), textBox("开户银行", "edtBank"));
    g.add(0, QStringLiteral("银行帐号："), textBox("银行帐号", "edtAccount"));
    g.add(1, QStringLiteral("电话："), textBox("电话", "edtTel"));
    g.add(1, QStringLiteral("传真："), textBox("传真", "edtFax"));
    g.add(1, QStringLiteral("邮编："), textBox("邮编", "edtZip"));
    g.add(1, QString(), flagBox("供应商", "chkGYS", QStringLiteral("供应商")));
    g.add(1, QString(), flagBox("客户", "chkKH", QStringLiteral("客户")));
    g.add(1, QString(), flagBox("外协厂商", "chkWX", QStringLiteral("外协厂商")));
    g.stretch();
    setMinimumSize(457, 311);
}

// Clears every bound text box and check box, so a new partner starts completely blank.
void TfrmEditCompany::ClearForNew() {
    for (const auto& [column, w] : m_controls) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
        if (auto* b = qobject_cast<QCheckBox*>(w)) b->setChecked(false);
    }
}

// ---- Account ----

TfrmEditAccount::TfrmEditAccount(TfrmBaseList& list, EditMode mode)
    : TfrmEditMaster(accountTable(), list, mode, accountTable().editTitle) {
    setObjectName(QStringLiteral("TfrmEditAccount"));
    auto* v = new QVBoxLayout(body());
    v->setContentsMargins(12, 6, 12, 6);
    auto* top = new QWidget(body());
    TwoColumns g(top);
    g.add(0, QStringLiteral("帐户代码："), textBox("帐户代码", "edtNumber"));
    g.add(0, QStringLiteral("帐户名称："), textBox("帐户名称", "edtName"));
    v->addWidget(top);
    auto* rgType = new QGroupBox(QStringLiteral("帐户类型"), body());
    rgType->setObjectName(QStringLiteral("rgType"));
    auto* h = new QHBoxLayout(rgType);
    rbCash = new QRadioButton(QStringLiteral("现金帐户"), rgType);
    rbCash->setObjectName(QStringLiteral("rbCash"));
    rbBank = new QRadioButton(QStringLiteral("银行帐户"), rgType);
    rbBank->setObjectName(QStringLiteral("rbBank"));
    h->addWidget(rbCash);
    h->addWidget(rbBank);
    // A new account starts as a bank account.
    rbBank->setChecked(true);
    // The group box is bound only to register the column. values and LoadRecord work on the radio
    // buttons directly.
    bind("帐户类型", rgType);
    v->addWidget(rgType);
    auto* bottom = new QWidget(body());
    TwoColumns b(bottom);
    b.add(0, QStringLiteral("开户银行："), textBox("开户银行", "edtBank"));
    b.add(0, QStringLiteral("银行帐号："), textBox("银行帐号", "edtAccount"));
    m_edtMoneyType = new TLookupBox(bottom, QStringLiteral("edtMoneyType"), QStringLiteral("btnGetMoneyType"),
                                    QStringLiteral("选择币种"));
    m_edtMoneyType->setNotFoundMessage(QStringLiteral("无此货币类型,请重新输入!"));
    m_edtMoneyType->setFinder([this](const QString& t) -> std::optional<Found> {
        if (!m_session) return std::nullopt;
        return Lookups(m_session->db()).FindCurrency(t);
    });
    m_edtMoneyType->setPicker([this]() -> std::optional<Found> {
        int id = 0;
        QString name;
        if (m_session && SelectCodeTable(*m_session, QStringLiteral("MoneyType"), this, id, name))
            return Found{id, name};
        return std::nullopt;
    });
    bind("币种ID", m_edtMoneyType);
    b.add(0, QStringLiteral("币种："), m_edtMoneyType);
    v->addWidget(bottom);
    v->addStretch();
    // Connecting rbCash alone is enough: both buttons are auto-exclusive in the same group box, so
    // checking the bank button also toggles rbCash. The direct call sets the starting state.
    connect(rbCash, &QRadioButton::toggled, this, &TfrmEditAccount::typeChanged);
    typeChanged();
}

void TfrmEditAccount::typeChanged() {
    // A cash account has no bank: its bank boxes are greyed and read-only.
    const bool cash = rbCash->isChecked();
    // Applies to the bank and account-number boxes, which both dialogs bind.
    for (const char* name : {"edtBank", "edtAccount"}) {
        QLineEdit* e = box(QString::fromLatin1(name));
        e->setReadOnly(cash);
        e->setStyleSheet(cash ? QStringLiteral("QLineEdit { background: palette(button); }") : QString());
    }
}

void TfrmEditAccount::ClearForNew() {
    // Type and currency stay for the next account.
    for (const char* name : {"edtName", "edtNumber", "edtBank", "edtAccount"})
        box(QString::fromLatin1(name))->clear();
}

void TfrmEditAccount::LoadRecord() {
    // setChecked emits toggled only when the state changes, so the read-only state is applied
    // again explicitly after loading.
    TfrmEditMaster::LoadRecord();
    typeChanged();
}

}  // namespace lanyi
