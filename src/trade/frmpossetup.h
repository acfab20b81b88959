#pragma once
// "小票设置": this workstation's ticket printer (a device or file path, or a
// CUPS queue) with its encoding, drawer, feed and cut, and the account set's
// ticket template.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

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
    QSpinBox* m_spnFeed;
    QCheckBox* m_chkCut;
    QPlainTextEdit* m_mmoTemplate;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

}  // namespace lanyi
