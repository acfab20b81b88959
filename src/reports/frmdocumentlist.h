#pragma once
// The one window of the eleven document lists: dates, the declaration's
// boxes, the approver and "已审核" over the list of the type's header view;
// 审核/新增/修改/删除 open or delete the document through its type.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <optional>

#include "framework/gui_baselist.h"
#include "reports/documentlists.h"

namespace lanyi {

class TfrmDocumentList : public TfrmBaseList {
    Q_OBJECT
public:
    TfrmDocumentList(Session& session, const DocumentListDef& def, QWidget* parent = nullptr);

    const DocumentListDef& def() const { return m_def; }
    DocListParams currentParams() const;
    void Query();
    void Approve();
    // F5 runs the query again with what the boxes say now.
    void RefreshByKey() override { Query(); }
    void Delete() override;
    void Print() override;
    void ShowEditForm(EditMode mode) override;
    // The documents dated from..to that wait for approval, whatever the boxes held before.
    void showWaiting(const QDate& from, const QDate& to);

protected:
    QString exportRange() const override;

private:
    QString currentNumber() const;
    std::optional<DocListParams> m_queried;  // the conditions of the rows shown
    const DocumentListDef& m_def;
    QList<QComboBox*> m_boxes;  // in the declaration's order

    QDateEdit* m_pdate1;
    QDateEdit* m_pdate2;
    QComboBox* m_cbbSHR;
    QCheckBox* m_chkSH;
    QPushButton* m_SpeedButton1;
    QPushButton* m_Button1;  // "审核&C"
};

void openDocumentList(Session& session, const DocumentListDef& def);
void registerDocumentListActions();

}  // namespace lanyi
