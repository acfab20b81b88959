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

    QLineEdit* edtPrinter;
    QComboBox* cbbEncoding;
    QCheckBox* chkDrawer;
    QPlainTextEdit* mmoTemplate;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void save();
    Session& m_session;
};

}  // namespace lanyi
