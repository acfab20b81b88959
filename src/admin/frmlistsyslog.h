#pragma once
// The audit log's list: view, filter, export, print and clear.

#include "framework/gui_baselist.h"

namespace lanyi {

class Session;

class TfrmListSysLog : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListSysLog(Session& session, QWidget* parent = nullptr);
    // "清除&D": every entry goes, whatever the filter shows.
    void Delete() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_readAfterEntry = false;
};

void ShowSystemLog(Session& session);

}  // namespace lanyi
