#pragma once
// The month-end dialogs: the close (月终结存) and its reversal (取消月终结存).
// Each runs the logic of period/monthend.h and shows its steps while it runs;
// a refusal keeps the dialog open, a failure closes it with the cancel result.

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "framework/gui_keynav.h"

namespace lanyi {

class Session;

class TfrmMonthEndProc : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmMonthEndProc(Session& session, QWidget* parent = nullptr);
    QLineEdit* edtDate1;  // the open period's first day
    QLineEdit* edtDate2;  // the closing day (today)
    QLineEdit* edtMonth;  // the open period
    QSpinBox* edtYear;    // the year after the close
    QSpinBox* Edit1;      // the period after the close
    QLabel* lblHit;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;
    // 确定: the dialog is accepted once the period is closed.
    void Button1Click();

private:
    Session& m_session;
    int m_year = 0, m_period = 0;
};

class TfrmCancelMonthEndProc : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmCancelMonthEndProc(Session& session, QWidget* parent = nullptr);
    QLineEdit* edtYear;
    QLineEdit* edtMonth;
    QLabel* lblHit;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;
    void Button1Click();

private:
    Session& m_session;
    int m_year = 0, m_period = 0;
};

// Show the dialog modally; true when it closed with the OK result.
bool RunMonthEnd(Session& session, QWidget* parent = nullptr);
bool RunCancelMonthEnd(Session& session, QWidget* parent = nullptr);

// actMonthEndproc and ActCancelMonthEndProc (the main window adds the
// stocktaking refusal, the result message and the period panels).
void registerMonthEndActions();

}  // namespace lanyi
