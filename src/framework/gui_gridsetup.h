#pragma once
// The column set-up dialog of a grid and its row dialog: rename and hide
// columns for every user of the account set.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "framework/gridlayout.h"
#include "framework/gui_keynav.h"

namespace lanyi {

class TfrmEditCol : public TfrmBase {
    Q_OBJECT
public:
    TfrmEditCol(const QString& caption, bool visible, QWidget* parent = nullptr);
    QLineEdit* edtDisplayLabel;
    QCheckBox* chk1;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    void confirm();
};

class TfrmGridSetup : public TfrmBase {
    Q_OBJECT
public:
    TfrmGridSetup(GridColumnStore& store, QWidget* parent = nullptr);
    QTableWidget* grid;
    QPushButton* btnEdit;
    QPushButton* btnExit;
    // "修改显示" on the current row; the row dialog is made by the factory
    // (tests drive it without a modal loop).
    void editCurrent();
    void reload();

private:
    GridColumnStore& m_store;
    QList<StoredColumn> m_rows;
};

}  // namespace lanyi
