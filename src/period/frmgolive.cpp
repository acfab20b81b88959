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

// The step text and the bar, repainted at once: the work runs on this thread.
Progress showProgress(QLabel* hit, QProgressBar* bar) {
    return [hit, bar](const QString& step, int percent) {
        hit->setText(step);
        if (percent >= 0) bar->setValue(percent);
        hit->repaint();
        bar->repaint();
    };
}

QLabel* hitLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("lblHit"));
    l->setStyleSheet(QStringLiteral("QLabel { color: #0000c0; }"));
    return l;
}

QProgressBar* progressBar(QWidget* parent) {
    auto* b = new QProgressBar(parent);
    b->setObjectName(QStringLiteral("ProgressBar1"));
    b->setRange(0, 100);
    b->setValue(0);
    return b;
}

void okCancel(QVBoxLayout* v, QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QStringLiteral("确定&O"), parent);
    ok->setObjectName(QStringLiteral("Button1"));
    cancel = new QPushButton(QStringLiteral("取消&C"), parent);
    cancel->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {ok, cancel}) {
        b->setMinimumSize(80, 26);
        row->addWidget(b);
    }
    v->addLayout(row);
}

void dialogFrame(TfrmBase* d, const QString& caption) {
    d->setWindowTitle(caption);
    d->setModal(true);
    d->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                      Qt::WindowCloseButtonHint);
}

}  // namespace

// ---- 期初设置完成 ----

TfrmQCOver::TfrmQCOver(Session& session, QWidget* parent) : TfrmBase(parent), m_session(session) {
    setObjectName(QStringLiteral("frmQCOver"));
    dialogFrame(this, QStringLiteral("期初设置完成"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->addWidget(
        new QLabel(QStringLiteral("期初设置完成后，将不能再修改期初库存，如果您确认期初库存数据"), this));
    v->addWidget(new QLabel(QStringLiteral("已录入完毕，请点击确定！"), this));
    auto* g = new QGridLayout;
    const QDate today = QDate::currentDate();
    edtYear = new QSpinBox(this);
    edtYear->setObjectName(QStringLiteral("edtYear"));
    edtYear->setRange(1900, 3000);
    edtYear->setValue(today.year());
    edtMonth = new QSpinBox(this);
    edtMonth->setObjectName(QStringLiteral("edtMonth"));
    edtMonth->setRange(1, 100);
    edtMonth->setValue(today.month());
    Pdate = new QDateEdit(today, this);
    Pdate->setObjectName(QStringLiteral("Pdate"));
    Pdate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Pdate->setCalendarPopup(true);
    g->addWidget(new QLabel(QStringLiteral("开帐年度："), this), 0, 0);
    g->addWidget(edtYear, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("开帐期数："), this), 1, 0);
    g->addWidget(edtMonth, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("开帐日期："), this), 2, 0);
    g->addWidget(Pdate, 2, 1);
    g->setColumnStretch(2, 1);
    v->addLayout(g);
    lblHit = hitLabel(this);
    ProgressBar1 = progressBar(this);
    v->addWidget(lblHit);
    v->addWidget(ProgressBar1);
    okCancel(v, this, Button1, Button2);
    bool live = false;
    runGuarded([&] { live = BookState(session.db()).IsQcOver(); });
    Button1->setEnabled(!live);
    if (live) lblHit->setText(QStringLiteral("期初设置已经完成！"));
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (CompleteOpening()) accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmQCOver::CompleteOpening() {
    Outcome o = Outcome::refused(QStringLiteral("出现异常错误,程序被中止!"));
    runGuarded([&] {
        o = GoLive(m_session).complete(edtYear->value(), edtMonth->value(), Pdate->date(),
                                       showProgress(lblHit, ProgressBar1));
    });
    if (!o.ok) {
        // The step reached stays in lblHit; a refusal of its own is said.
        if (o.message != QStringLiteral("出现异常错误,程序被中止!")) ShowInfo(o.message);
        return false;
    }
    ShowInfo(QStringLiteral("期初已完成！可以开始录入日常单据了"));
    return true;
}

// ---- 取消期初库存设置完成 ----

TfrmCancelQcOver::TfrmCancelQcOver(Session& session, QWidget* parent) : TfrmBase(parent), m_session(session) {
    setObjectName(QStringLiteral("frmCancelQcOver"));
    dialogFrame(this, QStringLiteral("取消期初库存设置完成"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    for (const char* line : {"如果执行取消期初库存设置，那么就会清除所有已审核的单据，系统",
                             "回滚到期初设置完成前的状态，如果要确定执行取消期初库存设置完成，",
                             "请点击[确定]，退出请点[取消]。"}) {
        v->addWidget(new QLabel(QString::fromUtf8(line), this));
    }
    RadioButton1 = new QRadioButton(QStringLiteral("保留单据资料"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("清除单据资料"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* choice = new QHBoxLayout;
    choice->addWidget(RadioButton1);
    choice->addWidget(RadioButton2);
    choice->addStretch();
    v->addLayout(choice);
    lblHit = hitLabel(this);
    ProgressBar1 = progressBar(this);
    v->addWidget(lblHit);
    v->addWidget(ProgressBar1);
    okCancel(v, this, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (CancelOpening()) {
            accept();
        } else {
            reject();
        }
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmCancelQcOver::CancelOpening() {
    Outcome o = Outcome::refused(QStringLiteral("出现异常错误,程序被中止!"));
    runGuarded(
        [&] { o = GoLive(m_session).cancel(RadioButton1->isChecked(), showProgress(lblHit, ProgressBar1)); });
    if (!o.ok) {
        ShowInfo(o.message);
        return false;
    }
    ShowInfo(QStringLiteral("取消期初设置已完成！系统已回滚到初始状态"));
    return true;
}

// ---- 系统初始化 ----

TfrmSysInit::TfrmSysInit(Session& session, QWidget* parent) : TfrmBase(parent), m_session(session) {
    setObjectName(QStringLiteral("frmSysInit"));
    dialogFrame(this, QStringLiteral("系统初始化"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->addWidget(
        new QLabel(QStringLiteral("执行系统初始化之后，将清除所有的单据资料以及基础设置数据，"), this));
    v->addWidget(
        new QLabel(QStringLiteral("确认要继续执行系统初始化，请点击[确定]，退出请点[取消]。"), this));
    lblHit = hitLabel(this);
    ProgressBar1 = progressBar(this);
    v->addWidget(lblHit);
    v->addWidget(ProgressBar1);
    okCancel(v, this, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (InitializeSystem()) accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmSysInit::InitializeSystem() {
    Outcome o = Outcome::refused(QStringLiteral("出现异常错误,程序被中止!"));
    runGuarded([&] { o = GoLive(m_session).initialize(showProgress(lblHit, ProgressBar1)); });
    if (!o.ok) {
        if (o.message != QStringLiteral("出现异常错误,程序被中止!")) ShowInfo(o.message);
        return false;
    }
    ShowInfo(QStringLiteral("系统初始化已完成！系统已回滚到初始状态"));
    return true;
}

// ---- Actions ----

void registerPeriodActions() {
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
