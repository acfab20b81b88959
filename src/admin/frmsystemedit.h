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

    int warehouseID() const { return m_warehouseID; }
    int accountID() const { return m_accountID; }
    void lookUpWarehouse();
    void lookUpAccount();
    void pickWarehouse();
    void pickAccount();
    ParameterRecord record() const;
    // The decimals are fixed once the books are live.
    void setDecimalsChangeable(bool on);

protected:
    bool CheckData() override;
    bool SaveData() override;
    void LoadRecord() override;
    void FocusFirst() override;

private:
    int m_warehouseID = 0;
    int m_accountID = 0;
    bool m_lookingUp = false;

    QCheckBox* m_chk1;          // 允许负库存
    QCheckBox* m_chk2;          // 允许修改出库价
    QCheckBox* m_chkLastPrice;  // 单价取往来单位最近价格
    QSpinBox* m_Edit1;          // 小数点位数 (its own arrows stand for the spin button)
    QGroupBox* m_grpRetail;
    QLineEdit* m_edtCHCK;
    QToolButton* m_btn1;
    QLineEdit* m_edtSKZH;
    QToolButton* m_btn2;
    QLineEdit* m_edtMLXE;
    QPlainTextEdit* m_mmoPosHead;
    QPlainTextEdit* m_mmoPosFoot;
    QSpinBox* m_edtLock;    // minutes before an idle workstation locks
    QCheckBox* m_chkTrade;  // 启用采购、销售与财务功能
};

class TfrmCompanyInfo : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmCompanyInfo(Session& session, QWidget* parent = nullptr);
    CompanyRecord record() const;

protected:
    bool CheckData() override;
    bool SaveData() override;
    void LoadRecord() override;
    void FocusFirst() override;

private:
    QLineEdit* m_edtYear;
    QLineEdit* m_edtMonth;
    QCheckBox* m_chkQC;
    QCheckBox* m_chkPD;

    QLineEdit* m_edtName;
    QLineEdit* m_EdtTel;
    QLineEdit* m_edtFax;
    QLineEdit* m_edtAddr;
    QLineEdit* m_edtZip;
    QLineEdit* m_edtMail;
    QLineEdit* m_edtWeb;
    QLineEdit* m_edtBank;
    QLineEdit* m_edtAccount;
    QLineEdit* m_edtTax;
    QLineEdit* m_edtContect;
    QLineEdit* m_edtMobil;
};

// The two dialogs as the main window opens them.
void ShowSystemEdit(Session& session, QWidget* parent);
void ShowCompanyInfo(Session& session, QWidget* parent);

}  // namespace lanyi
