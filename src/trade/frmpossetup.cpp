/*
 * Edits this workstation's ticket printer settings and the ticket template kept in the database.
 * The constructor loads the current TicketPrinter and template into the fields. save checks the
 * template first, then stores the printer settings, then writes the template. At the first problem
 * it shows the message, focuses the field concerned and stays open; it logs the change and accepts
 * only when all three steps succeed.
 */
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
    m_edtPrinter = new QLineEdit(p.target, this);
    m_edtPrinter->setObjectName(QStringLiteral("edtPrinter"));
    m_edtPrinter->setPlaceholderText(QStringLiteral("/dev/usb/lp0、文件路径或打印队列名称；空：不打印"));
    m_cbbEncoding = new QComboBox(this);
    m_cbbEncoding->setObjectName(QStringLiteral("cbbEncoding"));
    m_cbbEncoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("GB18030")});
    // Upper-casing lets a stored lower-case name match one of the two items; a name matching
    // neither leaves the first item, UTF-8, selected.
    m_cbbEncoding->setCurrentText(p.encoding.toUpper());
    m_chkDrawer = new QCheckBox(QStringLiteral("打印机上接有钱箱（现金收款后及按“开钱箱”时打开）"), this);
    m_chkDrawer->setObjectName(QStringLiteral("chkDrawer"));
    m_chkDrawer->setChecked(p.drawer);
    m_spnFeed = new QSpinBox(this);
    m_spnFeed->setObjectName(QStringLiteral("spnFeed"));
    // The spin box cannot offer more lines than kMaxTicketFeed.
    m_spnFeed->setRange(0, kMaxTicketFeed);
    m_spnFeed->setValue(p.feed);
    m_spnFeed->setSuffix(QStringLiteral(" 行"));
    m_chkCut = new QCheckBox(QStringLiteral("打印后切纸"), this);
    m_chkCut->setObjectName(QStringLiteral("chkCut"));
    m_chkCut->setChecked(p.cut);
    m_mmoTemplate = new QPlainTextEdit(this);
    m_mmoTemplate->setObjectName(QStringLiteral("mmoTemplate"));
    QFont mono(QStringLiteral("WenQuanYi Zen Hei Mono"));
    // The style hint lets Qt fall back to some fixed-width font if the named one is missing, so
    // template columns still line up while editing.
    mono.setStyleHint(QFont::Monospace);
    m_mmoTemplate->setFont(mono);
    m_mmoTemplate->setPlainText(ticketTemplate(session.db()));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("小票打印机："), m_edtPrinter);
    form->addRow(QStringLiteral("编码："), m_cbbEncoding);
    form->addRow(QStringLiteral("钱箱："), m_chkDrawer);
    form->addRow(QStringLiteral("切纸前走纸："), m_spnFeed);
    form->addRow(QStringLiteral("切纸："), m_chkCut);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    auto* help =
        new QLabel(QStringLiteral("小票模板（[BillNo] 单号，[Opername] 收银员，[YSJE] 应收，[SSJE] 实收，"
                                  "[ZLJE] 找零，[Band]…[EndBand] 之间为每行货品；打印机指令写作 "
                                  "[Raw:1B 45 01]，可用：粗体、下划线、对齐、放大、反白、行距、走纸；"
                                  "初始化、走纸切纸和开钱箱由程序发送）："),
                   this);
    help->setWordWrap(true);
    v->addWidget(help);
    v->addWidget(m_mmoTemplate, 1);
    // The two buttons come back through m_btnOK and m_btnCancel, so their object names can only be
    // set after this call.
    addOkCancelRow(v, this, m_btnOK, m_btnCancel);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmPosSetup::save);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 520);
    m_edtPrinter->setFocus();
}

void TfrmPosSetup::save() {
    const QString tpl = m_mmoTemplate->toPlainText();
    // The template is checked before anything is stored, so a template that fails the check leaves
    // the printer settings unchanged too.
    if (const QString problem = ticketTemplateProblem(tpl); !problem.isEmpty()) {
        ShowInfo(problem);
        m_mmoTemplate->setFocus();
        return;
    }
    // An empty string means the printer settings were accepted and stored; they are kept even if
    // writing the template then fails.
    const QString problem =
        setTicketPrinter(TicketPrinter{m_edtPrinter->text(), m_cbbEncoding->currentText(),
                                       m_chkDrawer->isChecked(), m_spnFeed->value(), m_chkCut->isChecked()});
    if (!problem.isEmpty()) {
        ShowInfo(problem);
        m_edtPrinter->setFocus();
        return;
    }
    try {
        saveTicketTemplate(m_session.db(), tpl);
    } catch (const DbError&) {
        ShowInfo(QStringLiteral("保存出现错误!"));
        return;
    }
    // Only a completed save is logged; every earlier return skips this.
    m_session.log(QStringLiteral("前台零售"), QStringLiteral("修改小票模板"));
    accept();
}

}  // namespace lanyi
