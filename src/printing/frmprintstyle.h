#pragma once
// The style editor of a print category: add, rename, set fixed rows, delete;
// system styles are refused. The rules live in PrintStyleEditor.

#include "framework/gui_keynav.h"
#include "printing/printstore.h"

class QTableWidget;
class QLineEdit;
class QCheckBox;
class QSpinBox;
class QPushButton;
class QWidget;

namespace lanyi {

class TfrmPrintStyle : public TfrmBase {
    Q_OBJECT
public:
    TfrmPrintStyle(Database& db, const QString& category, QWidget* parent = nullptr);
    PrintStyleEditor& editor() { return m_editor; }

protected:
    void reject() override;

private:
    void refresh();
    void readBuffer();
    PrintStyleEditor m_editor;

    QTableWidget* m_grid;
    QWidget* m_pnl2;
    QLineEdit* m_edtName;
    QCheckBox* m_chkFixed;
    QSpinBox* m_edtRows;
    QPushButton* m_btnAdd;
    QPushButton* m_btnEdit;
    QPushButton* m_btnDel;
    QPushButton* m_btnSave;
    QPushButton* m_btnCancel;
    QPushButton* m_btnExit;
};

}  // namespace lanyi
