#pragma once
// The filter dialog: rows of field, comparison and value joined by
// "并且"/"或者", composed into one bound condition.

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <optional>

#include "framework/gui_keynav.h"
#include "framework/listquery.h"

namespace lanyi {

class ListModel;

struct FilterField {
    QString name;
    ColumnKind kind;
};

class TfamConditon : public QFrame {
    Q_OBJECT
public:
    TfamConditon(const QList<FilterField>& fields, bool notFirst, QWidget* parent);
    FilterRow row() const;
    ColumnKind kind() const;
    // Puts the cursor on the field or on the comparison (where a refusal points).
    void focusField();
    void focusOperator();

private:
    void fieldChosen();
    QList<FilterField> m_fields;

    QRadioButton* m_rbAnd;
    QRadioButton* m_rbOr;
    QComboBox* m_cbbItem;
    QComboBox* m_cbbOper;
    QLineEdit* m_edtValue;
    QDateEdit* m_dtpValue;
    QComboBox* m_cbbValue;
    QLineEdit* m_edtNumber;
};

class TfrmFilter : public TfrmBase {
    Q_OBJECT
public:
    // db: the list's connection, whose dialect the conditions are written in.
    TfrmFilter(const QList<FilterField>& fields, Database& db, QWidget* parent = nullptr);
    QList<TfamConditon*> rows() const { return m_rows; }
    void addRow();
    void removeRow();
    // "确定": composes the rows; on a missing field or comparison tells the
    // user, focuses the control and stays open.
    void confirm();
    std::optional<SqlCondition> result() const { return m_result; }

private:
    QWidget* m_box;
    QList<FilterField> m_fields;
    Database& m_db;
    QList<TfamConditon*> m_rows;
    std::optional<SqlCondition> m_result;

    QPushButton* m_btnAdd;
    QPushButton* m_btnDelete;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

// The fields a list offers to the filter: visible, not ID, with their kinds.
QList<FilterField> filterFieldsOf(const ListModel& model);
// Opens the dialog; the condition on OK, nothing on cancel.
std::optional<SqlCondition> RunFilter(QWidget* parent, const ListModel& model);

}  // namespace lanyi
