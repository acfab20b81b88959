#pragma once
// The parameter dialog and the company dialog: each edits the one row of its
// table in change mode.

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

#include "admin/systemsettings.h"
#include "framework/gui_baseedit.h"
#include "masterdata/gui_masterdata.h"

namespace lanyi {

class Session;

class TfrmSystemEdit : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmSystemEdit(Session& session, QWidget* parent = nullptr);
    QCheckBox* chk1;          // 允许负库存
    QCheckBox* chk2;          // 允许修改出库价
    QCheckBox* chkLastPrice;  // 单价取往来单位最近价格
    QSpinBox* Edit1;          // 小数点位数 (its own arrows stand for the spin button)
    QGroupBox* grpRetail;
    QLineEdit* edtCHCK;
    QToolButton* btn1;
    QLineEdit* edtSKZH;
    QToolButton* btn2;
    QLineEdit* edtMLXE;
    QPlainTextEdit* mmoPosHead;
    QPlainTextEdit* mmoPosFoot;
    QSpinBox* edtLock;    // minutes before an idle workstation locks
    QCheckBox* chkTrade;  // 启用采购、销售与财务功能

    int warehouseID() const { return m_warehouseID; }
    int accountID() const { return m_accountID; }
    void lookUpWarehouse();
    void lookUpAccount();
    void pickWarehouse();
    void pickAccount();
    ParameterRecord record() const;

protected:
    bool CheckData() override;
    bool SaveData() override;
    void LoadRecord() override;
    void FocusFirst() override;

private:
    int m_warehouseID = 0;
    int m_accountID = 0;
    bool m_lookingUp = false;
};

class TfrmCompanyInfo : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmCompanyInfo(Session& session, QWidget* parent = nullptr);
    QLineEdit *edtName, *EdtTel, *edtFax, *edtAddr, *edtZip, *edtMail, *edtWeb, *edtBank, *edtAccount,
        *edtTax, *edtContect, *edtMobil;
    QLineEdit* edtYear;
    QLineEdit* edtMonth;
    QCheckBox* chkQC;
    QCheckBox* chkPD;
    CompanyRecord record() const;

protected:
    bool CheckData() override;
    bool SaveData() override;
    void LoadRecord() override;
    void FocusFirst() override;
};

// The two dialogs as the main window opens them.
void ShowSystemEdit(Session& session, QWidget* parent);
void ShowCompanyInfo(Session& session, QWidget* parent);

}  // namespace lanyi
