#pragma once
// The go-live dialogs: completing the opening setup (期初设置完成), cancelling
// it, and the system initialisation. Each runs the logic of period/golive.h
// and shows its steps and progress while it runs.

#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "framework/gui_keynav.h"

namespace lanyi {

class Session;

class TfrmQCOver : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmQCOver(Session& session, QWidget* parent = nullptr);
    QSpinBox* edtYear;
    QSpinBox* edtMonth;
    QDateEdit* Pdate;
    QLabel* lblHit;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;
    bool CompleteOpening();

private:
    Session& m_session;
};

class TfrmCancelQcOver : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmCancelQcOver(Session& session, QWidget* parent = nullptr);
    QRadioButton* RadioButton1;  // 保留单据资料
    QRadioButton* RadioButton2;  // 清除单据资料
    QLabel* lblHit;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;
    bool CancelOpening();

private:
    Session& m_session;
};

class TfrmSysInit : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSysInit(Session& session, QWidget* parent = nullptr);
    QLabel* lblHit;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;
    bool InitializeSystem();

private:
    Session& m_session;
};

// actQCKC, actQCOver, actCancelQcOver, ActSysInit.
void registerPeriodActions();

}  // namespace lanyi
