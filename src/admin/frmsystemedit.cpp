/*
 * Builds two single-record dialogs on the base edit form, system parameters and company details,
 * each in change mode with no list model behind it. In each, LoadRecord reads the whole record in
 * one call and fills the widgets, and record() gathers the widgets back into the same type.
 * CheckData asks a validator, and SaveData writes through saveParameters or saveCompany with the
 * base form's saveLogEntry(). The parameter dialog keeps the warehouse and account boxes in step
 * with hidden IDs through look-ups on leaving a box, picker dialogs on the buttons, and F4 in the
 * boxes. The openers run each dialog modally on the stack after start(), and the parameter opener
 * first disables the decimals box when IsQcOver is true.
 */
#include "admin/frmsystemedit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/bookstate.h"
#include "data/lookups.h"
#include "data/messages.h"
#include "data/refusal.h"
#include "data/session.h"
#include "framework/gui_baselist.h"
#include "masterdata/gui_codetables.h"

namespace lanyi {

namespace {

// The button is for the mouse, as in the look-up boxes: Enter and Tab walk
// the boxes, F4 in the box picks.
QToolButton* pickerButton(const QString& name, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    // NoFocus keeps the button out of the Tab order, so Tab goes from box to box.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

class F4Picks : public QObject {
public:
    // The box is the filter's QObject parent, so the filter is deleted with the box; the button is
    // only pointed to.
    F4Picks(QLineEdit* box, QToolButton* button) : QObject(box), m_button(button) {
        box->installEventFilter(this);
        // The hint is copied from the button, so the button's tooltip must already be set, as
        // pickerButton does.
        box->setToolTip(button->toolTip() + QStringLiteral("（F4 选择）"));
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Every event other than an F4 key press goes on to the box untouched.
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F4) return false;
        // Clicking emits the button's clicked signal, so F4 runs the same pick slot as the mouse;
        // the key is then consumed.
        m_button->click();
        return true;
    }

private:
    QToolButton* m_button;
};

QWidget* boxWithButton(QLineEdit* box, QToolButton* button, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the box all spare width and the button keeps its own size; zero margins line
    // the row up with the form's plain boxes.
    h->addWidget(box, 1);
    h->addWidget(button);
    return w;
}

}  // namespace

// ---- Parameters ----

TfrmSystemEdit::TfrmSystemEdit(Session& session, QWidget* parent)
    : TfrmBaseEdit(parent, &session, nullptr, -1, 0, QStringLiteral("参数"), EditMode::Change,
                   QStringLiteral("参数表")) {
    setObjectName(QStringLiteral("TfrmSystemEdit"));
    setWindowTitle(QStringLiteral("系统参数"));
    auto* v = new QVBoxLayout(body());
    v->setContentsMargins(12, 6, 12, 6);
    m_chk1 = new QCheckBox(QStringLiteral("允许负库存"), body());
    m_chk1->setObjectName(QStringLiteral("chk1"));
    m_chk2 = new QCheckBox(QStringLiteral("允许修改出库价"), body());
    m_chk2->setObjectName(QStringLiteral("chk2"));
    m_chkTrade = new QCheckBox(QStringLiteral("启用采购、销售与财务功能"), body());
    m_chkTrade->setObjectName(QStringLiteral("chkTrade"));
    v->addWidget(m_chk1);
    v->addWidget(m_chk2);
    v->addWidget(m_chkTrade);
    m_chkLastPrice = new QCheckBox(QStringLiteral("单价取往来单位最近价格"), body());
    m_chkLastPrice->setObjectName(QStringLiteral("chkLastPrice"));
    m_chkLastPrice->setToolTip(
        QStringLiteral("采购、销售单据的明细按该往来单位最近一次已审核单据的单价报价"));
    v->addWidget(m_chkLastPrice);
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(new QLabel(QStringLiteral("保留"), body()));
    m_Edit1 = new QSpinBox(body());
    m_Edit1->setObjectName(QStringLiteral("Edit1"));
    // kMaxDecimals is the upper bound; ShowSystemEdit may disable this box altogether.
    m_Edit1->setRange(0, kMaxDecimals);
    decimals->addWidget(m_Edit1);
    decimals->addWidget(new QLabel(QStringLiteral("位小数"), body()));
    decimals->addStretch();
    v->addLayout(decimals);
    auto* lock = new QHBoxLayout;
    lock->addWidget(new QLabel(QStringLiteral("无操作"), body()));
    m_edtLock = new QSpinBox(body());
    m_edtLock->setObjectName(QStringLiteral("edtLock"));
    // 24 * 60 = 1440 minutes, one day, is the longest idle time allowed.
    m_edtLock->setRange(0, 24 * 60);
    lock->addWidget(m_edtLock);
    lock->addWidget(new QLabel(QStringLiteral("分钟后锁定屏幕（0为不锁定）"), body()));
    lock->addStretch();
    v->addLayout(lock);

    m_grpRetail = new QGroupBox(QStringLiteral("前台零售"), body());
    m_grpRetail->setObjectName(QStringLiteral("grpRetail"));
    auto* form = new QFormLayout(m_grpRetail);
    form->setVerticalSpacing(8);
    m_edtCHCK = new QLineEdit(m_grpRetail);
    m_edtCHCK->setObjectName(QStringLiteral("edtCHCK"));
    m_btn1 = pickerButton(QStringLiteral("btn1"), QStringLiteral("选择仓库"), m_grpRetail);
    m_edtSKZH = new QLineEdit(m_grpRetail);
    m_edtSKZH->setObjectName(QStringLiteral("edtSKZH"));
    m_btn2 = pickerButton(QStringLiteral("btn2"), QStringLiteral("选择帐户"), m_grpRetail);
    m_edtMLXE = new QLineEdit(m_grpRetail);
    m_edtMLXE->setObjectName(QStringLiteral("edtMLXE"));
    // The pattern accepts digits with at most one point, e.g. 12.5, 12., .5 or an empty box; a
    // second point or any letter is refused as it is typed.
    m_edtMLXE->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), m_edtMLXE));
    form->addRow(QStringLiteral("出货仓库："), boxWithButton(m_edtCHCK, m_btn1, m_grpRetail));
    form->addRow(QStringLiteral("收款帐户："), boxWithButton(m_edtSKZH, m_btn2, m_grpRetail));
    form->addRow(QStringLiteral("收银员抹零金额不能超过"), m_edtMLXE);
    m_mmoPosHead = new QPlainTextEdit(m_grpRetail);
    m_mmoPosHead->setObjectName(QStringLiteral("mmoPosHead"));
    m_mmoPosFoot = new QPlainTextEdit(m_grpRetail);
    m_mmoPosFoot->setObjectName(QStringLiteral("mmoPosFoot"));
    for (QPlainTextEdit* m : {m_mmoPosHead, m_mmoPosFoot}) {
        m->setFixedHeight(64);
        // Tab leaves the memo; Enter starts a new line in it.
        m->setTabChangesFocus(true);
    }
    form->addRow(QStringLiteral("小票头"), m_mmoPosHead);
    form->addRow(QStringLiteral("小票脚"), m_mmoPosFoot);
    v->addWidget(m_grpRetail);

    // Look-ups run on leaving a box; F4 and the buttons go to the pickers.
    connect(m_edtCHCK, &QLineEdit::editingFinished, this, &TfrmSystemEdit::lookUpWarehouse);
    connect(m_edtSKZH, &QLineEdit::editingFinished, this, &TfrmSystemEdit::lookUpAccount);
    // Owned by their boxes and deleted with them, so the objects are not kept anywhere.
    new F4Picks(m_edtCHCK, m_btn1);
    new F4Picks(m_edtSKZH, m_btn2);
    connect(m_btn1, &QToolButton::clicked, this, &TfrmSystemEdit::pickWarehouse);
    connect(m_btn2, &QToolButton::clicked, this, &TfrmSystemEdit::pickAccount);
    setMinimumWidth(380);
}

void TfrmSystemEdit::LoadRecord() {
    ParameterRecord p;
    // On a read error the message is shown and the widgets are filled from a default-constructed
    // ParameterRecord.
    try {
        p = ParameterRecord::read(m_session->db());
    } catch (const DbError& e) {
        ShowInfo(QStringLiteral("读取参数出现错误：") + e.message());
    }
    m_chk1->setChecked(p.allowNegativeStock);
    m_chk2->setChecked(p.allowEditOutPrice);
    m_chkTrade->setChecked(p.tradeEnabled);
    m_chkLastPrice->setChecked(p.partnerLastPrice);
    m_Edit1->setValue(p.decimals);
    m_warehouseID = p.warehouseID;
    m_edtCHCK->setText(p.warehouseName);
    m_accountID = p.accountID;
    m_edtSKZH->setText(p.accountName);
    // Always two decimals, e.g. a limit of 5 shows as 5.00.
    m_edtMLXE->setText(QString::number(p.roundingLimit, 'f', 2));
    m_mmoPosHead->setPlainText(p.slipHeader);
    m_mmoPosFoot->setPlainText(p.slipFooter);
    m_edtLock->setValue(p.idleLockMinutes);
}

ParameterRecord TfrmSystemEdit::record() const {
    ParameterRecord p;
    p.allowNegativeStock = m_chk1->isChecked();
    p.allowEditOutPrice = m_chk2->isChecked();
    p.tradeEnabled = m_chkTrade->isChecked();
    p.partnerLastPrice = m_chkLastPrice->isChecked();
    p.decimals = m_Edit1->value();
    p.warehouseID = m_warehouseID;
    p.accountID = m_accountID;
    p.roundingLimit = m_edtMLXE->text().toDouble();
    p.slipHeader = m_mmoPosHead->toPlainText();
    p.slipFooter = m_mmoPosFoot->toPlainText();
    p.idleLockMinutes = m_edtLock->value();
    return p;
}

bool TfrmSystemEdit::CheckData() {
    QString e;
    try {
        // parameterInputError gets the database as well as the record, so the check can query it.
        e = parameterInputError(m_session->db(), record());
    } catch (const DbError&) {
        // A database error during the check lets the save go ahead, so the save is what reports
        // the connection fault.
        return false;  // the save reports it
    }
    // An empty message means valid: false lets the base form save.
    if (e.isEmpty()) return false;
    ShowInfo(e);
    return true;
}

bool TfrmSystemEdit::SaveData() {
    try {
        // The base form's log entry is passed with the record, so the write and its log entry go
        // in one call.
        saveParameters(m_session->db(), record(), saveLogEntry());
        return true;
    } catch (const Refusal& r) {
        ShowInfo(r.message());
    } catch (const DbError&) {
    }
    return false;
}

void TfrmSystemEdit::FocusFirst() {
    m_chk1->setFocus();
}

// A look-up that finds nothing leaves no ID behind: the box and its ID go
// together, so what is saved is what is shown.
void TfrmSystemEdit::lookUpWarehouse() {
    // The flag is shared by both look-ups and blocks re-entry while ShowInfo or setFocus below
    // brings another editingFinished.
    if (m_lookingUp) return;
    const QString text = m_edtCHCK->text().trimmed();
    // An empty box clears the ID without a message, so no warehouse is saved.
    if (text.isEmpty()) {
        m_warehouseID = 0;
        return;
    }
    m_lookingUp = true;
    std::optional<Found> hit;
    try {
        // A database error counts as no match: hit stays empty and the not-found message is shown.
        hit = Lookups(m_session->db()).FindWarehouse(text);
    } catch (const DbError&) {
    }
    if (hit) {
        m_warehouseID = hit->id;
        // The box is rewritten with the found name, so the text shown and m_warehouseID name the
        // same warehouse.
        m_edtCHCK->setText(hit->name);
    } else {
        m_warehouseID = 0;
        ShowInfo(QStringLiteral("无此仓库请检查输入！"));
        // The unknown text is cleared along with its ID, so the box never shows a name with no ID
        // behind it.
        m_edtCHCK->clear();
        m_edtCHCK->setFocus();
    }
    m_lookingUp = false;
}

void TfrmSystemEdit::lookUpAccount() {
    if (m_lookingUp) return;
    const QString text = m_edtSKZH->text().trimmed();
    // An empty box clears the account ID without a message.
    if (text.isEmpty()) {
        m_accountID = 0;
        return;
    }
    m_lookingUp = true;
    std::optional<Found> hit;
    try {
        hit = Lookups(m_session->db()).FindAccount(text);
    } catch (const DbError&) {
    }
    if (hit) {
        m_accountID = hit->id;
        // The found name replaces the typed text, keeping box and m_accountID together.
        m_edtSKZH->setText(hit->name);
    } else {
        m_accountID = 0;
        ShowInfo(QStringLiteral("无此帐户请检查输入！"));
        // The text is cleared along with the ID, as in the warehouse look-up.
        m_edtSKZH->clear();
        m_edtSKZH->setFocus();
    }
    m_lookingUp = false;
}

void TfrmSystemEdit::pickWarehouse() {
    int id = 0;
    QString name;
    // Only an accepted pick changes the ID and the box; a cancelled picker leaves both as they
    // were.
    if (SelectCK(*m_session, this, id, name)) {
        m_warehouseID = id;
        m_edtCHCK->setText(name);
    }
}

void TfrmSystemEdit::pickAccount() {
    int id = 0;
    QString name;
    // Same rule as pickWarehouse: a cancelled picker changes nothing.
    if (SelectAccount(*m_session, this, id, name)) {
        m_accountID = id;
        m_edtSKZH->setText(name);
    }
}

// ---- Company ----

TfrmCompanyInfo::TfrmCompanyInfo(Session& session, QWidget* parent)
    : TfrmBaseEdit(parent, &session, nullptr, -1, 0, QStringLiteral("企业信息"), EditMode::Change,
                   QStringLiteral("企业信息表")) {
    setObjectName(QStringLiteral("TfrmCompanyInfo"));
    setWindowTitle(QStringLiteral("企业信息"));
    auto* v = new QVBoxLayout(body());
    v->setContentsMargins(12, 6, 12, 6);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(6);
    // Each call adds one labelled box to the form and returns it; the object name is given as a
    // UTF-8 literal.
    auto box = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(body());
        e->setObjectName(QString::fromUtf8(name));
        e->setMinimumWidth(200);
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    m_edtName = box("edtName", "公司名称：");
    m_EdtTel = box("EdtTel", "电话：");
    m_edtFax = box("edtFax", "传真：");
    m_edtAddr = box("edtAddr", "地址：");
    m_edtZip = box("edtZip", "邮编：");
    m_edtMail = box("edtMail", "Email：");
    m_edtWeb = box("edtWeb", "网址：");
    m_edtBank = box("edtBank", "开户行：");
    m_edtAccount = box("edtAccount", "开户行帐号：");
    m_edtTax = box("edtTax", "税号：");
    m_edtContect = box("edtContect", "联系人：");
    m_edtMobil = box("edtMobil", "手机：");
    v->addLayout(form);
    auto* state = new QGroupBox(QStringLiteral("系统状态"), body());
    state->setObjectName(QStringLiteral("grpState"));
    auto* g = new QGridLayout(state);
    m_edtYear = new QLineEdit(state);
    m_edtYear->setObjectName(QStringLiteral("edtYear"));
    m_edtMonth = new QLineEdit(state);
    m_edtMonth->setObjectName(QStringLiteral("edtMonth"));
    // Year and period only ever hold short numbers, so their boxes are kept narrow.
    for (QLineEdit* e : {m_edtYear, m_edtMonth}) e->setMaximumWidth(70);
    m_chkQC = new QCheckBox(QStringLiteral("期初完成"), state);
    m_chkQC->setObjectName(QStringLiteral("chkQC"));
    m_chkPD = new QCheckBox(QStringLiteral("盘点进行中"), state);
    m_chkPD->setObjectName(QStringLiteral("chkPD"));
    g->addWidget(new QLabel(QStringLiteral("当前年度"), state), 0, 0);
    g->addWidget(m_edtYear, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("当前期间"), state), 0, 2);
    g->addWidget(m_edtMonth, 0, 3);
    g->addWidget(m_chkQC, 1, 0, 1, 2);
    g->addWidget(m_chkPD, 1, 2, 1, 2);
    // Only go-live, the period procedures and stocktaking change these.
    state->setEnabled(false);
    v->addWidget(state);
    setMinimumWidth(336);
}

void TfrmCompanyInfo::LoadRecord() {
    CompanyRecord c;
    try {
        c = CompanyRecord::read(m_session->db());
    } catch (const DbError& e) {
        // On a read error the message is shown and the boxes are filled from a default-constructed
        // CompanyRecord.
        ShowInfo(QStringLiteral("读取企业信息出现错误：") + e.message());
    }
    m_edtName->setText(c.name);
    m_EdtTel->setText(c.phone);
    m_edtFax->setText(c.fax);
    m_edtAddr->setText(c.address);
    m_edtZip->setText(c.zip);
    m_edtMail->setText(c.email);
    m_edtWeb->setText(c.web);
    m_edtBank->setText(c.bank);
    m_edtAccount->setText(c.bankAccount);
    m_edtTax->setText(c.taxNumber);
    m_edtContect->setText(c.contact);
    m_edtMobil->setText(c.mobile);
    // A year or period of 0 shows as an empty box rather than "0".
    m_edtYear->setText(c.year ? QString::number(c.year) : QString());
    m_edtMonth->setText(c.period ? QString::number(c.period) : QString());
    m_chkQC->setChecked(c.openingDone);
    m_chkPD->setChecked(c.stocktaking);
}

// Only the editable boxes are read back; year, period and the two state check boxes are not part
// of what is saved.
CompanyRecord TfrmCompanyInfo::record() const {
    CompanyRecord c;
    c.name = m_edtName->text();
    c.phone = m_EdtTel->text();
    c.fax = m_edtFax->text();
    c.address = m_edtAddr->text();
    c.zip = m_edtZip->text();
    c.email = m_edtMail->text();
    c.web = m_edtWeb->text();
    c.bank = m_edtBank->text();
    c.bankAccount = m_edtAccount->text();
    c.taxNumber = m_edtTax->text();
    c.contact = m_edtContect->text();
    c.mobile = m_edtMobil->text();
    return c;
}

bool TfrmCompanyInfo::CheckData() {
    // companyInputError checks the record alone, with no database query.
    const QString e = companyInputError(record());
    if (e.isEmpty()) return false;
    ShowInfo(e);
    // Focus always goes to the name box, whatever field the message is about.
    m_edtName->setFocus();
    return true;
}

bool TfrmCompanyInfo::SaveData() {
    try {
        // Like the parameter save: a Refusal shows its message, a DbError shows nothing here, and
        // both return false.
        saveCompany(m_session->db(), record(), saveLogEntry());
        return true;
    } catch (const Refusal& r) {
        ShowInfo(r.message());
    } catch (const DbError&) {
    }
    return false;
}

void TfrmCompanyInfo::FocusFirst() {
    m_edtName->setFocus();
}

// ---- Openers ----

void TfrmSystemEdit::setDecimalsChangeable(bool on) {
    // ShowSystemEdit calls this before start() and exec().
    m_Edit1->setEnabled(on);
}

void ShowSystemEdit(Session& session, QWidget* parent) {
    // Built on the stack: exec() blocks until the dialog closes, and the dialog is destroyed when
    // the function returns.
    TfrmSystemEdit dlg(session, parent);
    // The decimals box stays enabled only while IsQcOver returns false.
    dlg.setDecimalsChangeable(!BookState(session.db()).IsQcOver());
    dlg.start();
    dlg.exec();
}

void ShowCompanyInfo(Session& session, QWidget* parent) {
    TfrmCompanyInfo dlg(session, parent);
    dlg.start();
    dlg.exec();
}

}  // namespace lanyi
