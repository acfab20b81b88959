#pragma once
// "小票设置": this workstation's ticket printer (a device or file path, or a
// CUPS queue) with its encoding, and the account set's ticket template.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "framework/gui_keynav.h"

namespace lanyi {

class Session;

class TfrmPosSetup : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPosSetup(Session& session, QWidget* parent = nullptr);

private:
    void save();
    Session& m_session;

    QLineEdit* m_edtPrinter;
    QComboBox* m_cbbEncoding;
    QCheckBox* m_chkDrawer;
    QPlainTextEdit* m_mmoTemplate;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

}  // namespace lanyi
