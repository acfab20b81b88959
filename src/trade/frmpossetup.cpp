#include "trade/frmpossetup.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/messages.h"
#include "data/session.h"
#include "trade/posprint.h"

namespace lanyi {

TfrmPosSetup::TfrmPosSetup(Session& session, QWidget* parent) : TfrmBase(parent), m_session(session) {
    setObjectName(QStringLiteral("frmPosSetup"));
    setWindowTitle(QStringLiteral("小票设置"));
    const TicketPrinter p = ticketPrinter();
    edtPrinter = new QLineEdit(p.target, this);
    edtPrinter->setPlaceholderText(QStringLiteral("/dev/usb/lp0、文件路径或打印队列名称；空：不打印"));
    cbbEncoding = new QComboBox(this);
    cbbEncoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("GB18030")});
    cbbEncoding->setCurrentText(p.encoding.toUpper());
    chkDrawer = new QCheckBox(QStringLiteral("打印机上接有钱箱（现金收款后及按“开钱箱”时打开）"), this);
    chkDrawer->setChecked(p.drawer);
    mmoTemplate = new QPlainTextEdit(this);
    QFont mono(QStringLiteral("WenQuanYi Zen Hei Mono"));
    mono.setStyleHint(QFont::Monospace);
    mmoTemplate->setFont(mono);
    mmoTemplate->setPlainText(ticketTemplate(session.db()));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("小票打印机："), edtPrinter);
    form->addRow(QStringLiteral("编码："), cbbEncoding);
    form->addRow(QStringLiteral("钱箱："), chkDrawer);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(
        new QLabel(QStringLiteral("小票模板（[BillNo] 单号，[Opername] 收银员，[YSJE] 应收，[SSJE] 实收，"
                                  "[ZLJE] 找零，[Band]…[EndBand] 之间为每行货品）："),
                   this));
    v->addWidget(mmoTemplate, 1);
    addOkCancelRow(v, this, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TfrmPosSetup::save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 520);
    edtPrinter->setFocus();
}

void TfrmPosSetup::save() {
    const QString problem = setTicketPrinter(
        TicketPrinter{edtPrinter->text(), cbbEncoding->currentText(), chkDrawer->isChecked()});
    if (!problem.isEmpty()) {
        ShowInfo(problem);
        edtPrinter->setFocus();
        return;
    }
    try {
        saveTicketTemplate(m_session.db(), mmoTemplate->toPlainText());
    } catch (const DbError&) {
        ShowInfo(QStringLiteral("保存出现错误!"));
        return;
    }
    m_session.log(QStringLiteral("前台零售"), QStringLiteral("修改小票模板"));
    accept();
}

}  // namespace lanyi
