#include "admin/frmsystemedit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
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

QToolButton* pickerButton(const QString& name, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    return b;
}

QWidget* boxWithButton(QLineEdit* box, QToolButton* button, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(box, 1);
    h->addWidget(button);
    return w;
}

}  // namespace

// ---- Parameters ----

TfrmSystemEdit::TfrmSystemEdit(Session& session, QWidget* parent)
    : TfrmBaseEdit(parent, &session, nullptr, -1, 0, QStringLiteral("参数"), Change,
                   QStringLiteral("参数表")) {
    setObjectName(QStringLiteral("TfrmSystemEdit"));
    setWindowTitle(QStringLiteral("系统参数"));
    auto* v = new QVBoxLayout(body());
    v->setContentsMargins(12, 6, 12, 6);
    chk1 = new QCheckBox(QStringLiteral("允许负库存"), body());
    chk1->setObjectName(QStringLiteral("chk1"));
    chk2 = new QCheckBox(QStringLiteral("允许修改出库价"), body());
    chk2->setObjectName(QStringLiteral("chk2"));
    chkTrade = new QCheckBox(QStringLiteral("启用采购、销售与财务功能"), body());
    chkTrade->setObjectName(QStringLiteral("chkTrade"));
    v->addWidget(chk1);
    v->addWidget(chk2);
    v->addWidget(chkTrade);
    chkLastPrice = new QCheckBox(QStringLiteral("单价取往来单位最近价格"), body());
    chkLastPrice->setObjectName(QStringLiteral("chkLastPrice"));
    chkLastPrice->setToolTip(QStringLiteral("采购、销售单据的明细按该往来单位最近一次已审核单据的单价报价"));
    v->addWidget(chkLastPrice);
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(new QLabel(QStringLiteral("保留"), body()));
    Edit1 = new QSpinBox(body());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setRange(0, kMaxDecimals);
    decimals->addWidget(Edit1);
    decimals->addWidget(new QLabel(QStringLiteral("位小数"), body()));
    decimals->addStretch();
    v->addLayout(decimals);
    auto* lock = new QHBoxLayout;
    lock->addWidget(new QLabel(QStringLiteral("无操作"), body()));
    edtLock = new QSpinBox(body());
    edtLock->setObjectName(QStringLiteral("edtLock"));
    edtLock->setRange(0, 24 * 60);
    lock->addWidget(edtLock);
    lock->addWidget(new QLabel(QStringLiteral("分钟后锁定屏幕（0为不锁定）"), body()));
    lock->addStretch();
    v->addLayout(lock);

    grpRetail = new QGroupBox(QStringLiteral("前台零售"), body());
    grpRetail->setObjectName(QStringLiteral("grpRetail"));
    auto* form = new QFormLayout(grpRetail);
    form->setVerticalSpacing(8);
    edtCHCK = new QLineEdit(grpRetail);
    edtCHCK->setObjectName(QStringLiteral("edtCHCK"));
    btn1 = pickerButton(QStringLiteral("btn1"), QStringLiteral("选择仓库"), grpRetail);
    edtSKZH = new QLineEdit(grpRetail);
    edtSKZH->setObjectName(QStringLiteral("edtSKZH"));
    btn2 = pickerButton(QStringLiteral("btn2"), QStringLiteral("选择帐户"), grpRetail);
    edtMLXE = new QLineEdit(grpRetail);
    edtMLXE->setObjectName(QStringLiteral("edtMLXE"));
    edtMLXE->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edtMLXE));
    form->addRow(QStringLiteral("出货仓库："), boxWithButton(edtCHCK, btn1, grpRetail));
    form->addRow(QStringLiteral("收款帐户："), boxWithButton(edtSKZH, btn2, grpRetail));
    form->addRow(QStringLiteral("收银员抹零金额不能超过"), edtMLXE);
    mmoPosHead = new QPlainTextEdit(grpRetail);
    mmoPosHead->setObjectName(QStringLiteral("mmoPosHead"));
    mmoPosFoot = new QPlainTextEdit(grpRetail);
    mmoPosFoot->setObjectName(QStringLiteral("mmoPosFoot"));
    for (QPlainTextEdit* m : {mmoPosHead, mmoPosFoot}) {
        m->setFixedHeight(64);
        // Tab leaves the memo; Enter starts a new line in it.
        m->setTabChangesFocus(true);
    }
    form->addRow(QStringLiteral("小票头"), mmoPosHead);
    form->addRow(QStringLiteral("小票脚"), mmoPosFoot);
    v->addWidget(grpRetail);

    connect(edtCHCK, &QLineEdit::editingFinished, this, &TfrmSystemEdit::lookUpWarehouse);
    connect(edtSKZH, &QLineEdit::editingFinished, this, &TfrmSystemEdit::lookUpAccount);
    connect(btn1, &QToolButton::clicked, this, &TfrmSystemEdit::pickWarehouse);
    connect(btn2, &QToolButton::clicked, this, &TfrmSystemEdit::pickAccount);
    setMinimumWidth(380);
}

void TfrmSystemEdit::LoadRecord() {
    ParameterRecord p;
    try {
        p = ParameterRecord::read(m_session->db());
    } catch (const DbError& e) {
        ShowInfo(QStringLiteral("读取参数出现错误：") + e.message());
    }
    chk1->setChecked(p.allowNegativeStock);
    chk2->setChecked(p.allowEditOutPrice);
    chkTrade->setChecked(p.tradeEnabled);
    chkLastPrice->setChecked(p.partnerLastPrice);
    Edit1->setValue(p.decimals);
    m_warehouseID = p.warehouseID;
    edtCHCK->setText(p.warehouseName);
    m_accountID = p.accountID;
    edtSKZH->setText(p.accountName);
    edtMLXE->setText(QString::number(p.roundingLimit, 'f', 2));
    mmoPosHead->setPlainText(p.slipHeader);
    mmoPosFoot->setPlainText(p.slipFooter);
    edtLock->setValue(p.idleLockMinutes);
}

ParameterRecord TfrmSystemEdit::record() const {
    ParameterRecord p;
    p.allowNegativeStock = chk1->isChecked();
    p.allowEditOutPrice = chk2->isChecked();
    p.tradeEnabled = chkTrade->isChecked();
    p.partnerLastPrice = chkLastPrice->isChecked();
    p.decimals = Edit1->value();
    p.warehouseID = m_warehouseID;
    p.accountID = m_accountID;
    p.roundingLimit = edtMLXE->text().toDouble();
    p.slipHeader = mmoPosHead->toPlainText();
    p.slipFooter = mmoPosFoot->toPlainText();
    p.idleLockMinutes = edtLock->value();
    return p;
}

bool TfrmSystemEdit::CheckData() {
    QString e;
    try {
        e = parameterInputError(m_session->db(), record());
    } catch (const DbError&) {
        return false;  // the save reports it
    }
    if (e.isEmpty()) return false;
    ShowInfo(e);
    return true;
}

bool TfrmSystemEdit::SaveData() {
    try {
        saveParameters(m_session->db(), record());
        return true;
    } catch (const Refusal& r) {
        ShowInfo(r.message());
    } catch (const DbError&) {
    }
    return false;
}

void TfrmSystemEdit::FocusFirst() {
    chk1->setFocus();
}

// A look-up that finds nothing leaves no ID behind: the box and its ID go
// together, so what is saved is what is shown.
void TfrmSystemEdit::lookUpWarehouse() {
    if (m_lookingUp) return;
    const QString text = edtCHCK->text().trimmed();
    if (text.isEmpty()) {
        m_warehouseID = 0;
        return;
    }
    m_lookingUp = true;
    std::optional<Found> hit;
    try {
        hit = Lookups(m_session->db()).FindWarehouse(text);
    } catch (const DbError&) {
    }
    if (hit) {
        m_warehouseID = hit->id;
        edtCHCK->setText(hit->name);
    } else {
        m_warehouseID = 0;
        ShowInfo(QStringLiteral("无此仓库请检查输入！"));
        edtCHCK->clear();
        edtCHCK->setFocus();
    }
    m_lookingUp = false;
}

void TfrmSystemEdit::lookUpAccount() {
    if (m_lookingUp) return;
    const QString text = edtSKZH->text().trimmed();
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
        edtSKZH->setText(hit->name);
    } else {
        m_accountID = 0;
        ShowInfo(QStringLiteral("无此帐户请检查输入！"));
        edtSKZH->clear();
        edtSKZH->setFocus();
    }
    m_lookingUp = false;
}

void TfrmSystemEdit::pickWarehouse() {
    int id = 0;
    QString name;
    if (SelectCK(*m_session, this, id, name)) {
        m_warehouseID = id;
        edtCHCK->setText(name);
    }
}

void TfrmSystemEdit::pickAccount() {
    int id = 0;
    QString name;
    if (SelectAccount(*m_session, this, id, name)) {
        m_accountID = id;
        edtSKZH->setText(name);
    }
}

// ---- Company ----

TfrmCompanyInfo::TfrmCompanyInfo(Session& session, QWidget* parent)
    : TfrmBaseEdit(parent, &session, nullptr, -1, 0, QStringLiteral("企业信息"), Change,
                   QStringLiteral("企业信息表")) {
    setObjectName(QStringLiteral("TfrmCompanyInfo"));
    setWindowTitle(QStringLiteral("企业信息"));
    auto* v = new QVBoxLayout(body());
    v->setContentsMargins(12, 6, 12, 6);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(6);
    auto box = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(body());
        e->setObjectName(QString::fromUtf8(name));
        e->setMinimumWidth(200);
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    edtName = box("edtName", "公司名称：");
    EdtTel = box("EdtTel", "电话：");
    edtFax = box("edtFax", "传真：");
    edtAddr = box("edtAddr", "地址：");
    edtZip = box("edtZip", "邮编：");
    edtMail = box("edtMail", "Email：");
    edtWeb = box("edtWeb", "网址：");
    edtBank = box("edtBank", "开户行：");
    edtAccount = box("edtAccount", "开户行帐号：");
    edtTax = box("edtTax", "税号：");
    edtContect = box("edtContect", "联系人：");
    edtMobil = box("edtMobil", "手机：");
    v->addLayout(form);
    auto* state = new QGroupBox(QStringLiteral("系统状态"), body());
    state->setObjectName(QStringLiteral("grpState"));
    auto* g = new QGridLayout(state);
    edtYear = new QLineEdit(state);
    edtYear->setObjectName(QStringLiteral("edtYear"));
    edtMonth = new QLineEdit(state);
    edtMonth->setObjectName(QStringLiteral("edtMonth"));
    for (QLineEdit* e : {edtYear, edtMonth}) e->setMaximumWidth(70);
    chkQC = new QCheckBox(QStringLiteral("期初完成"), state);
    chkQC->setObjectName(QStringLiteral("chkQC"));
    chkPD = new QCheckBox(QStringLiteral("盘点进行中"), state);
    chkPD->setObjectName(QStringLiteral("chkPD"));
    g->addWidget(new QLabel(QStringLiteral("当前年度"), state), 0, 0);
    g->addWidget(edtYear, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("当前期间"), state), 0, 2);
    g->addWidget(edtMonth, 0, 3);
    g->addWidget(chkQC, 1, 0, 1, 2);
    g->addWidget(chkPD, 1, 2, 1, 2);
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
        ShowInfo(QStringLiteral("读取企业信息出现错误：") + e.message());
    }
    edtName->setText(c.name);
    EdtTel->setText(c.phone);
    edtFax->setText(c.fax);
    edtAddr->setText(c.address);
    edtZip->setText(c.zip);
    edtMail->setText(c.email);
    edtWeb->setText(c.web);
    edtBank->setText(c.bank);
    edtAccount->setText(c.bankAccount);
    edtTax->setText(c.taxNumber);
    edtContect->setText(c.contact);
    edtMobil->setText(c.mobile);
    edtYear->setText(c.year ? QString::number(c.year) : QString());
    edtMonth->setText(c.period ? QString::number(c.period) : QString());
    chkQC->setChecked(c.openingDone);
    chkPD->setChecked(c.stocktaking);
}

CompanyRecord TfrmCompanyInfo::record() const {
    CompanyRecord c;
    c.name = edtName->text();
    c.phone = EdtTel->text();
    c.fax = edtFax->text();
    c.address = edtAddr->text();
    c.zip = edtZip->text();
    c.email = edtMail->text();
    c.web = edtWeb->text();
    c.bank = edtBank->text();
    c.bankAccount = edtAccount->text();
    c.taxNumber = edtTax->text();
    c.contact = edtContect->text();
    c.mobile = edtMobil->text();
    return c;
}

bool TfrmCompanyInfo::CheckData() {
    const QString e = companyInputError(record());
    if (e.isEmpty()) return false;
    ShowInfo(e);
    edtName->setFocus();
    return true;
}

bool TfrmCompanyInfo::SaveData() {
    try {
        saveCompany(m_session->db(), record());
        return true;
    } catch (const Refusal& r) {
        ShowInfo(r.message());
    } catch (const DbError&) {
    }
    return false;
}

void TfrmCompanyInfo::FocusFirst() {
    edtName->setFocus();
}

// ---- Openers ----

void ShowSystemEdit(Session& session, QWidget* parent) {
    TfrmSystemEdit dlg(session, parent);
    // The decimals are fixed once the books are live.
    dlg.Edit1->setEnabled(!BookState(session.db()).IsQcOver());
    dlg.start();
    dlg.exec();
}

void ShowCompanyInfo(Session& session, QWidget* parent) {
    TfrmCompanyInfo dlg(session, parent);
    dlg.start();
    dlg.exec();
}

}  // namespace lanyi
