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

    QTableWidget* grid;
    QWidget* pnl2;
    QLineEdit* edtName;
    QCheckBox* chkFixed;
    QSpinBox* edtRows;
    QPushButton *btnSave, *btnCancel, *btnAdd, *btnEdit, *btnDel, *btnExit;

protected:
    void reject() override;

private:
    void refresh();
    void readBuffer();
    PrintStyleEditor m_editor;
};

}  // namespace lanyi
