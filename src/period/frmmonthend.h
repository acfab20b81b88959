#pragma once
// The month-end dialogs: the close (月终结存) and its reversal (取消月终结存).
// Each runs the logic of period/monthend.h and shows its steps while it runs;
// a refusal keeps the dialog open, a failure closes it with the cancel result.

#include <QLineEdit>
#include <QSpinBox>
#include <optional>

#include "period/gui_stepdialog.h"
#include "period/monthend.h"

namespace lanyi {

class Session;

// What the close and its reversal share: the open period they act on, read
// when the dialog opens (the logic refuses it when another workstation has
// moved the period since).
class TfrmMonthEndBase : public TfrmStepDialog {
    Q_OBJECT
protected:
    TfrmMonthEndBase(Session& session, QWidget* parent, const QString& name, const QString& caption);
    // Under the texts and `hint`: the step line, the bar and the buttons
    // (Enter presses 确定); then the open period, nullopt when unreadable.
    std::optional<OpenPeriodInfo> addStepRowsAndReadPeriod(QLabel* hint);

    int m_year = 0, m_period = 0;
};

class TfrmMonthEndProc : public TfrmMonthEndBase {
    Q_OBJECT
public:
    explicit TfrmMonthEndProc(Session& session, QWidget* parent = nullptr);
    // 确定: the dialog is accepted once the period is closed.
    void Button1Click();

private:
    QLineEdit* m_edtDate1;  // the open period's first day
    QLineEdit* m_edtDate2;  // the closing day (today)
    QLineEdit* m_edtMonth;  // the open period
    QSpinBox* m_edtYear;    // the year after the close
    QSpinBox* m_Edit1;      // the period after the close
};

class TfrmCancelMonthEndProc : public TfrmMonthEndBase {
    Q_OBJECT
public:
    explicit TfrmCancelMonthEndProc(Session& session, QWidget* parent = nullptr);
    void Button1Click();

private:
    QLineEdit* m_edtYear;
    QLineEdit* m_edtMonth;
};

// Show the dialog modally; true when it closed with the OK result.
bool RunMonthEnd(Session& session, QWidget* parent = nullptr);
bool RunCancelMonthEnd(Session& session, QWidget* parent = nullptr);

// actMonthEndproc and ActCancelMonthEndProc (the main window adds the
// stocktaking refusal, the result message and the period panels).
void registerMonthEndActions();

}  // namespace lanyi
