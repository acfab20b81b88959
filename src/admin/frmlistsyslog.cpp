/*
 * Shows the audit log as a browse-only list. The constructor hides the first panel and the add,
 * change, up and down buttons, renames delete to "清除&D" and shows the filter button. The first
 * show refreshes the rows once. Delete asks, clears the whole log and refreshes. ShowSystemLog
 * hands a factory for the list to showOrCreateChild.
 */
#include "admin/frmlistsyslog.h"

#include "admin/systemlog.h"
#include "data/database.h"
#include "data/messages.h"
#include "framework/gui_host.h"

namespace lanyi {

TfrmListSysLog::TfrmListSysLog(Session& session, QWidget* parent)
    : TfrmBaseList(parent, session, QStringLiteral("系统日志"), systemLogQuery(), ListMode::Browse,
                   QStringLiteral("frmListSysLog")) {
    SetTitle(QStringLiteral("系统日志"));
    SetMinWidth(474);
    SetMinHeight(400);
    m_pnl1->hide();
    m_btnDelete->setText(QStringLiteral("清除&D"));
    // Entries are only ever written by the program: no add, change or reorder.
    for (QWidget* b : {static_cast<QWidget*>(m_btnAddNew), static_cast<QWidget*>(m_btnEdit),
                       static_cast<QWidget*>(m_btnUP), static_cast<QWidget*>(m_btnDown)}) {
        b->hide();
    }
    m_btnFilter->show();
}

void TfrmListSysLog::showEvent(QShowEvent* e) {
    TfrmBaseList::showEvent(e);
    // The list shows its own "进入", written as it opened.
    if (m_readAfterEntry) return;
    m_readAfterEntry = true;
    RefreshAndKeep();
}

void TfrmListSysLog::Delete() {
    if (!AskYesNo(QStringLiteral("确定要清除所有系统日志吗？"))) return;
    // Confirmation comes first; answering no leaves the log and the rows untouched.
    try {
        clearSystemLog(*session());
    } catch (const DbError&) {
        ShowInfo(QStringLiteral("清除系统日志出现错误！"));
        return;
    }
    ShowInfo(QStringLiteral("系统日志已清除完毕!"));
    // The refresh runs only after a clear that threw nothing, so the grid then shows whatever
    // entries remain.
    RefreshAndKeep();
}

void ShowSystemLog(Session& session) {
    showOrCreateChild(QStringLiteral("TfrmListSysLog"), [&] { return new TfrmListSysLog(session); });
}

}  // namespace lanyi
