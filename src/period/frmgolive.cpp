/*
 * Three modal step dialogs drive GoLive: completing the opening setup, cancelling it, and
 * initialising the system; registerPeriodActions wires them and the opening-stock list to actions.
 * Each constructor lays out its texts and inputs, adds the step rows, and connects 确定 to a method.
 * That method runs one GoLive call inside runSteps, passing kAborted as the run's failure message,
 * and reports the Outcome through said. A success accepts the dialog. A failure leaves the dialog
 * open, except in the cancel dialog, which then closes with reject.
 */
#include "period/frmgolive.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/bookstate.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "period/frmqckc.h"
#include "period/golive.h"

namespace lanyi {

namespace {

// Passed to runSteps as the general failure text; said compares an outcome's message with it to
// recognise that case.
const QString kAborted = QStringLiteral("出现异常错误,程序被中止!");

// The end of a run: done is said with `done`; a refusal is said, except the
// general abort where `quietAbort` (the step reached stays in lblHit).
bool said(const Outcome& o, const QString& done, bool quietAbort) {
    if (!o.ok) {
        // With quietAbort only the general abort goes unshown; every other refusal still gets a
        // message box.
        if (!quietAbort || o.message != kAborted) ShowInfo(o.message);
        return false;
    }
    ShowInfo(done);
    return true;
}

}  // namespace

// ---- 期初设置完成 ----

TfrmQCOver::TfrmQCOver(Session& session, QWidget* parent)
    : TfrmStepDialog(session, parent, QStringLiteral("frmQCOver"), QStringLiteral("期初设置完成")) {
    QVBoxLayout* v = body();
    v->addWidget(
        new QLabel(QStringLiteral("期初设置完成后，将不能再修改期初库存，如果您确认期初库存数据"), this));
    v->addWidget(new QLabel(QStringLiteral("已录入完毕，请点击确定！"), this));
    auto* g = new QGridLayout;
    const QDate today = QDate::currentDate();
    m_edtYear = new QSpinBox(this);
    m_edtYear->setObjectName(QStringLiteral("edtYear"));
    m_edtYear->setRange(1900, 3000);
    m_edtYear->setValue(today.year());
    m_edtMonth = new QSpinBox(this);
    m_edtMonth->setObjectName(QStringLiteral("edtMonth"));
    // The period box allows up to 100 rather than 12; both boxes start at today's year and month.
    m_edtMonth->setRange(1, 100);
    m_edtMonth->setValue(today.month());
    m_Pdate = new QDateEdit(today, this);
    m_Pdate->setObjectName(QStringLiteral("Pdate"));
    m_Pdate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_Pdate->setCalendarPopup(true);
    g->addWidget(new QLabel(QStringLiteral("开帐年度："), this), 0, 0);
    g->addWidget(m_edtYear, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("开帐期数："), this), 1, 0);
    g->addWidget(m_edtMonth, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("开帐日期："), this), 2, 0);
    g->addWidget(m_Pdate, 2, 1);
    g->setColumnStretch(2, 1);
    v->addLayout(g);
    addStepRows();
    bool live = false;
    // live stays false if the read does not complete, so 确定 stays enabled and GoLive.complete
    // makes the decision.
    runGuarded([&] { live = BookState(session.db()).IsQcOver(); });
    m_Button1->setEnabled(!live);
    if (live) m_lblHit->setText(QStringLiteral("期初设置已经完成！"));
    // A failed run keeps the dialog open, with lblHit still showing the step that was reached.
    connect(m_Button1, &QPushButton::clicked, this, [this] {
        if (CompleteOpening()) accept();
    });
}

bool TfrmQCOver::CompleteOpening() {
    const Outcome o = runSteps(kAborted, [&](const Progress& p) {
        return GoLive(m_session).complete(m_edtYear->value(), m_edtMonth->value(), m_Pdate->date(), p);
    });
    return said(o, QStringLiteral("期初已完成！可以开始录入日常单据了"), true);
}

// ---- 取消期初库存设置完成 ----

TfrmCancelQcOver::TfrmCancelQcOver(Session& session, QWidget* parent)
    : TfrmStepDialog(session, parent, QStringLiteral("frmCancelQcOver"),
                     QStringLiteral("取消期初库存设置完成")) {
    QVBoxLayout* v = body();
    for (const char* line : {"如果执行取消期初库存设置，那么就会清除所有已审核的单据，系统",
                             "回滚到期初设置完成前的状态，如果要确定执行取消期初库存设置完成，",
                             "请点击[确定]，退出请点[取消]。"}) {
        v->addWidget(new QLabel(QString::fromUtf8(line), this));
    }
    m_RadioButton1 = new QRadioButton(QStringLiteral("保留单据资料"), this);
    m_RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    m_RadioButton1->setChecked(true);
    m_RadioButton2 = new QRadioButton(QStringLiteral("清除单据资料"), this);
    m_RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* choice = new QHBoxLayout;
    choice->addWidget(m_RadioButton1);
    choice->addWidget(m_RadioButton2);
    choice->addStretch();
    v->addLayout(choice);
    addStepRows();
    // Unlike the other two dialogs, a failed cancel closes this one with the reject result.
    connect(m_Button1, &QPushButton::clicked, this, [this] {
        if (CancelOpening()) {
            accept();
        } else {
            reject();
        }
    });
}

bool TfrmCancelQcOver::CancelOpening() {
    const Outcome o = runSteps(kAborted, [&](const Progress& p) {
        // Only RadioButton1 is read: checked means the documents are kept, unchecked means they
        // are cleared.
        return GoLive(m_session).cancel(m_RadioButton1->isChecked(), p);
    });
    // quietAbort is false here, so even the general abort is shown, because the dialog closes
    // right after.
    return said(o, QStringLiteral("取消期初设置已完成！系统已回滚到初始状态"), false);
}

// ---- 系统初始化 ----

TfrmSysInit::TfrmSysInit(Session& session, QWidget* parent)
    : TfrmStepDialog(session, parent, QStringLiteral("frmSysInit"), QStringLiteral("系统初始化")) {
    QVBoxLayout* v = body();
    v->addWidget(
        new QLabel(QStringLiteral("执行系统初始化之后，将清除所有的单据资料以及基础设置数据，"), this));
    v->addWidget(
        new QLabel(QStringLiteral("确认要继续执行系统初始化，请点击[确定]，退出请点[取消]。"), this));
    addStepRows();
    connect(m_Button1, &QPushButton::clicked, this, [this] {
        if (InitializeSystem()) accept();
    });
}

bool TfrmSysInit::InitializeSystem() {
    const Outcome o = runSteps(kAborted, [&](const Progress& p) { return GoLive(m_session).initialize(p); });
    return said(o, QStringLiteral("系统初始化已完成！系统已回滚到初始状态"), true);
}

// ---- Actions ----

void registerPeriodActions() {
    // The three dialog actions each build their dialog on the active window and run it modally;
    // the result is not used.
    registerAction(QStringLiteral("actQCKC"), [](Session& s) { ShowListQCKC(s); });
    registerAction(QStringLiteral("actQCOver"), [](Session& s) {
        TfrmQCOver d(s, QApplication::activeWindow());
        d.exec();
    });
    registerAction(QStringLiteral("actCancelQcOver"), [](Session& s) {
        TfrmCancelQcOver d(s, QApplication::activeWindow());
        d.exec();
    });
    registerAction(QStringLiteral("ActSysInit"), [](Session& s) {
        TfrmSysInit d(s, QApplication::activeWindow());
        d.exec();
    });
}

}  // namespace lanyi
