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
    void confirm();
    // The caption typed and whether the column shows.
    QString caption() const;
    bool shown() const;

private:
    QLineEdit* m_edtDisplayLabel;
    QCheckBox* m_chk1;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

class TfrmGridSetup : public TfrmBase {
    Q_OBJECT
public:
    TfrmGridSetup(GridColumnStore& store, QWidget* parent = nullptr);
    // "修改显示" on the current row; the row dialog is made by the factory
    // (tests drive it without a modal loop).
    void editCurrent();
    void reload();

private:
    GridColumnStore& m_store;
    QList<StoredColumn> m_rows;

    QTableWidget* m_grid;
    QPushButton* m_btnEdit;
    QPushButton* m_btnExit;
};

}  // namespace lanyi
