/*
 * The month-end close and its reversal as step dialogs over MonthEnd, with small helpers that lay
 * out a sentence of labels and read-only boxes. TfrmMonthEndBase reads the open period once, while
 * the dialog is built, and keeps it in m_year and m_period. Both Button1Click methods pass that
 * pair back as a PeriodKey, so MonthEnd acts on the period the user was shown. conclude turns each
 * outcome into the dialog's result, and RunMonthEnd and RunCancelMonthEnd hand that result to the
 * action registrations.
 */
#include "period/frmmonthend.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "period/monthend.h"

namespace lanyi {

namespace {

// A fixed-width, centred box that shows a value inside the sentence; it cannot be edited, and Tab
// passes over it.
QLineEdit* shownText(QWidget* parent, const char* name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

QLabel* text(QWidget* parent, const char* s) {
    return new QLabel(QString::fromUtf8(s), parent);
}

// One line of the dialog's sentence: its texts and the boxes between them.
void addSentence(QVBoxLayout* v, const QList<QWidget*>& parts) {
    auto* line = new QHBoxLayout;
    for (QWidget* w : parts) line->addWidget(w);
    line->addStretch();
    v->addLayout(line);
}

// 确定's end: done closes the dialog, a refusal before anything was tried
// is said and keeps it open, a failure closes it as not done.
void conclude(QDialog* d, const Outcome& o) {
    if (o.ok) {
        d->accept();
    } else if (o.precondition) {
        ShowInfo(o.message);
    } else {
        d->reject();
    }
}

}  // namespace

TfrmMonthEndBase::TfrmMonthEndBase(Session& session, QWidget* parent, const QString& name,
                                   const QString& caption)
    : TfrmStepDialog(session, parent, name, caption) {
    body()->setSpacing(8);
}

std::optional<OpenPeriodInfo> TfrmMonthEndBase::addStepRowsAndReadPeriod(QLabel* hint) {
    body()->addWidget(hint);
    addStepRows();
    KeyNavigator::pressedByEnter(m_Button1);
    std::optional<OpenPeriodInfo> info;
    // If the read does not complete, info stays empty, the period boxes stay blank, and m_year and
    // m_period remain 0 for the later call.
    runGuarded([&] { info = MonthEnd(m_session).openPeriod(); });
    if (info) {
        m_year = info->year;
        m_period = info->period;
    }
    return info;
}

// ---- 月终结存 ----

TfrmMonthEndProc::TfrmMonthEndProc(Session& session, QWidget* parent)
    : TfrmMonthEndBase(session, parent, QStringLiteral("frmMonthEndProc"), QStringLiteral("月终结存")) {
    QVBoxLayout* v = body();
    m_edtDate1 = shownText(this, "edtDate1", 96);
    m_edtDate2 = shownText(this, "edtDate2", 96);
    m_edtMonth = shownText(this, "edtMonth", 40);
    addSentence(v, {text(this, "将要对"), m_edtDate1, text(this, "至"), m_edtDate2, text(this, "第"),
                    m_edtMonth, text(this, "期间内的数据进行")});
    v->addWidget(text(this, "结存,点击确定执行结存，点击取消退出。"));
    m_edtYear = new QSpinBox(this);
    m_edtYear->setObjectName(QStringLiteral("edtYear"));
    m_edtYear->setRange(1900, 3000);
    m_edtYear->setMinimumWidth(80);
    m_Edit1 = new QSpinBox(this);
    m_Edit1->setObjectName(QStringLiteral("Edit1"));
    m_Edit1->setRange(1, 100);
    m_Edit1->setMinimumWidth(60);
    addSentence(v, {text(this, "结存之后的年度为"), m_edtYear, text(this, "期间为"), m_Edit1});
    auto* hint = text(this, "提示：结存之后，不能再修改或删除已结存期间内的单据！");
    hint->setStyleSheet(QStringLiteral("QLabel { color: #c00000; }"));
    if (const auto info = addStepRowsAndReadPeriod(hint)) {
        // An invalid start date leaves the first-day box empty rather than showing a broken date.
        m_edtDate1->setText(info->start.isValid() ? info->start.toString(QStringLiteral("yyyy-MM-dd"))
                                                  : QString());
        m_edtMonth->setText(QString::number(info->period));
        // Clamped to fit the spin box's 1900 lower bound.
        m_edtYear->setValue(std::max(1900, info->year));
        // The next period is proposed as the current one plus one, capped at 100. For example,
        // period 12 of a year proposes period 13 of the same year, so moving to a new year is set
        // by hand.
        m_Edit1->setValue(std::min(100, info->period + 1));
    }
    // The closing day is always today; Button1Click reads it back from this box.
    m_edtDate2->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    connect(m_Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Tab runs year, period, 确定, 取消, skipping the read-only boxes.
    setTabOrder(m_edtYear, m_Edit1);
    setTabOrder(m_Edit1, m_Button1);
    setTabOrder(m_Button1, m_Button2);
    m_edtYear->setFocus();
}

void TfrmMonthEndProc::Button1Click() {
    // Parsed back in the same format it was written in; the closing date cannot be edited, so it
    // is always today's.
    const QDate closing = QDate::fromString(m_edtDate2->text(), QStringLiteral("yyyy-MM-dd"));
    conclude(this, runSteps(QStringLiteral("月终结存未完成！"), [&](const Progress& p) {
                 // The new year and period come from the spin boxes, while the period being closed
                 // is the one read when the dialog opened.
                 return MonthEnd(m_session).CloseMonth(m_edtYear->value(), m_Edit1->value(), closing,
                                                       PeriodKey{m_year, m_period}, p);
             }));
}

bool RunMonthEnd(Session& session, QWidget* parent) {
    TfrmMonthEndProc d(session, parent);
    return d.exec() == QDialog::Accepted;
}

// ---- 取消月终结存 ----

TfrmCancelMonthEndProc::TfrmCancelMonthEndProc(Session& session, QWidget* parent)
    : TfrmMonthEndBase(session, parent, QStringLiteral("frmCancelMonthEndProc"),
                       QStringLiteral("取消月终结存")) {
    QVBoxLayout* v = body();
    m_edtYear = shownText(this, "edtYear", 60);
    m_edtMonth = shownText(this, "edtMonth", 40);
    addSentence(v, {text(this, "确认要对"), m_edtYear, text(this, "年度   "), m_edtMonth,
                    text(this, "期间的数据进行反结账吗？")});
    v->addWidget(text(this, "点击确定执行反结帐，点击取消退出！"));
    auto* hint = text(this, "提示：反结帐之后，会清除当前期间的所有单据资料！");
    QFont bold = hint->font();
    bold.setBold(true);
    hint->setFont(bold);
    if (const auto info = addStepRowsAndReadPeriod(hint)) {
        m_edtYear->setText(QString::number(info->year));
        m_edtMonth->setText(QString::number(info->period));
    }
    connect(m_Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Nothing in this dialog can be edited, so focus starts on 确定.
    m_Button1->setFocus();
}

void TfrmCancelMonthEndProc::Button1Click() {
    conclude(this, runSteps(QStringLiteral("取消月终结存未完成！"), [&](const Progress& p) {
                 // Only the period read when the dialog opened is reopened; the user has no input
                 // to change it.
                 return MonthEnd(m_session).ReopenMonth(PeriodKey{m_year, m_period}, p);
             }));
}

bool RunCancelMonthEnd(Session& session, QWidget* parent) {
    TfrmCancelMonthEndProc d(session, parent);
    return d.exec() == QDialog::Accepted;
}

// Each procedure returns whether its dialog was accepted, so the caller can tell a completed close
// or reversal from a cancelled or failed one.
void registerMonthEndActions() {
    ActionRegistration close;
    close.procedure = [](Session& s) { return RunMonthEnd(s, QApplication::activeWindow()); };
    registerAction(QStringLiteral("actMonthEndproc"), close);
    ActionRegistration reopen;
    reopen.procedure = [](Session& s) { return RunCancelMonthEnd(s, QApplication::activeWindow()); };
    registerAction(QStringLiteral("ActCancelMonthEndProc"), reopen);
}

}  // namespace lanyi
