#pragma once
// The year-end dialog (年终结存): the new account set's code, name and
// database, then the carry-forward of period/yearend.h with its progress.

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "data/serveradmin.h"
#include "framework/gui_keynav.h"
#include "period/yearend.h"

namespace lanyi {

class Session;

class TfrmYearEnd : public TfrmBase {
    Q_OBJECT
public:
    TfrmYearEnd(Session& session, ServerAdmin& admin, Database& catalog, NewSetCheck check,
                QWidget* parent = nullptr);
    // 确定: accepted when the new set is made; a refusal keeps the dialog open.
    void btnOKClick();

private:
    Session& m_session;
    ServerAdmin& m_admin;
    Database& m_catalog;
    NewSetCheck m_check;

    QLineEdit* m_edtNo;
    QLineEdit* m_edtName;
    QLineEdit* m_edtDbName;
    QLabel* m_lblHit;
    QProgressBar* m_ProgressBar1;
    QPushButton* m_btnOK;
    QPushButton* m_BtnCancel;
};

// Shows the dialog on the open set's server; true when the new set was made.
bool ShowYearEnd(Session& session, const ServerConfig& server, const NewSetCheck& check,
                 QWidget* parent = nullptr);

// actYearEndProc (the main window shows the result and ends the program
// after a success).
void registerYearEndAction(const ServerConfig& server, NewSetCheck check);

}  // namespace lanyi
