#pragma once
// The go-live dialogs: completing the opening setup (期初设置完成), cancelling
// it, and the system initialisation. Each runs the logic of period/golive.h
// and shows its steps and progress while it runs.

#include <QDateEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "period/gui_stepdialog.h"

namespace lanyi {

class Session;

class TfrmQCOver : public TfrmStepDialog {
    Q_OBJECT
public:
    explicit TfrmQCOver(Session& session, QWidget* parent = nullptr);
    bool CompleteOpening();

private:
    QSpinBox* m_edtYear;
    QSpinBox* m_edtMonth;
    QDateEdit* m_Pdate;
};

class TfrmCancelQcOver : public TfrmStepDialog {
    Q_OBJECT
public:
    explicit TfrmCancelQcOver(Session& session, QWidget* parent = nullptr);
    bool CancelOpening();

private:
    QRadioButton* m_RadioButton1;  // 保留单据资料
    QRadioButton* m_RadioButton2;  // 清除单据资料
};

class TfrmSysInit : public TfrmStepDialog {
    Q_OBJECT
public:
    explicit TfrmSysInit(Session& session, QWidget* parent = nullptr);
    bool InitializeSystem();
};

// actQCKC, actQCOver, actCancelQcOver, ActSysInit.
void registerPeriodActions();

}  // namespace lanyi
