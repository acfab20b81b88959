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
    QSpinBox* edtYear;
    QSpinBox* edtMonth;
    QDateEdit* Pdate;
    bool CompleteOpening();
};

class TfrmCancelQcOver : public TfrmStepDialog {
    Q_OBJECT
public:
    explicit TfrmCancelQcOver(Session& session, QWidget* parent = nullptr);
    QRadioButton* RadioButton1;  // 保留单据资料
    QRadioButton* RadioButton2;  // 清除单据资料
    bool CancelOpening();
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
