/*
 * Asks for the code, name and database name of the account set that year end creates, then runs
 * YearEnd::CarryForward while a label and a progress bar show its steps. ShowYearEnd first opens a
 * checked catalog through ServerAdmin and passes it and the admin to the dialog by reference, so
 * both must outlive exec(). The OK handler accepts on success and rejects when the outcome's
 * precondition flag is false. Any other refusal keeps the dialog open, shows the message and
 * focuses the box it concerns. registerYearEndAction wraps ShowYearEnd as the actYearEndProc
 * procedure.
 */
#include "period/frmyearend.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "period/gui_stepdialog.h"

namespace lanyi {

TfrmYearEnd::TfrmYearEnd(Session& session, ServerAdmin& admin, Database& catalog, NewSetCheck check,
                         QWidget* parent)
    : TfrmBase(parent), m_session(session), m_admin(admin), m_catalog(catalog), m_check(std::move(check)) {
    setObjectName(QStringLiteral("frmYearEnd"));
    setWindowTitle(QStringLiteral("年终结存"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(8);
    v->addWidget(makeTitlePlate(QStringLiteral("年终结存"), this));
    auto* g = new QGridLayout;
    // The box pointer is taken by reference, so each call builds one label and box row in columns
    // 0 and 1 of g and also stores the new box in m_edtNo, m_edtName or m_edtDbName.
    const auto field = [&](int row, const char* label, const char* name, QLineEdit*& edit) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setMinimumWidth(200);
        g->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0, Qt::AlignRight);
        g->addWidget(edit, row, 1);
    };
    field(0, "结存后帐套编号：", "edtNo", m_edtNo);
    field(1, "结存后帐套名称：", "edtName", m_edtName);
    field(2, "结存后数据库名：", "edtDbName", m_edtDbName);
    m_edtNo->setMaxLength(20);
    m_edtName->setMaxLength(30);
    auto* hint = new QLabel(QStringLiteral("(数据库名请使用字母或数字而不要使用汉字)"), this);
    hint->setStyleSheet(QStringLiteral("QLabel { color: #808080; }"));
    g->addWidget(hint, 3, 1);
    v->addLayout(g);
    m_lblHit = newStepLabel(this);
    v->addWidget(m_lblHit);
    addButtonPair(v, this, m_btnOK, QStringLiteral("确定(&S)"), QStringLiteral("btnOK"), m_BtnCancel,
                  QStringLiteral("取消(&C)"), QStringLiteral("BtnCancel"));
    KeyNavigator::pressedByEnter(m_btnOK);
    m_ProgressBar1 = newStepBar(this);
    // Keeps its place while hidden, so the dialog does not jump when it shows.
    QSizePolicy keep = m_ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_ProgressBar1->setSizePolicy(keep);
    m_ProgressBar1->hide();
    v->addWidget(m_ProgressBar1);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_edtNo->setFocus();
}

void TfrmYearEnd::btnOKClick() {
    // The empty fields first, each sending the user back to its box.
    for (auto [edit, message] :
         {std::pair{m_edtNo, "帐套编号不能为空！"}, std::pair{m_edtName, "帐套名称不能为空！"},
          std::pair{m_edtDbName, "数据库名称不能为空！"}}) {
        if (edit->text().trimmed().isEmpty()) {
            ShowInfo(QString::fromUtf8(message));
            edit->setFocus();
            return;
        }
    }
    // The bar is reset to 0 before it shows, so a second attempt after a refusal does not start
    // from the previous run's percentage.
    m_ProgressBar1->setValue(0);
    m_ProgressBar1->show();
    // CarryForward's step texts and percentages go to m_lblHit and the bar. If the work never
    // hands back an outcome, o keeps the refusal built from the failure text passed here.
    const Outcome o =
        runShowingSteps(m_lblHit, m_ProgressBar1, QStringLiteral("年终结存失败！"), [&](const Progress& p) {
            return YearEnd(m_session, m_admin, m_catalog, m_check)
                .CarryForward(m_edtNo->text(), m_edtName->text(), m_edtDbName->text(), p);
        });
    if (o.ok) {
        accept();
        return;
    }
    m_ProgressBar1->hide();
    m_lblHit->clear();
    // The bar and label are cleared first, so neither a rejected nor a reopened dialog shows a
    // stale step.
    if (!o.precondition) {
        reject();  // the caller says "年终结存失败！"; nothing was left behind
        return;
    }
    ShowInfo(o.message);
    // Back to the box the refusal is about.
    if (o.message.contains(QStringLiteral("编号"))) {
        m_edtNo->setFocus();
    } else if (o.message.contains(QStringLiteral("名称")) && !o.message.contains(QStringLiteral("数据库"))) {
        m_edtName->setFocus();
    } else if (o.message.contains(QStringLiteral("数据库"))) {
        m_edtDbName->setFocus();
        m_edtDbName->selectAll();
    }
}

bool ShowYearEnd(Session& session, const ServerConfig& server, const NewSetCheck& check, QWidget* parent) {
    ServerAdmin admin(server);
    std::unique_ptr<Database> catalog;
    // When runGuarded reports failure, this returns false without building the dialog. catalog is
    // owned here, and the dialog only borrows it for the length of exec().
    if (!runGuarded([&] { catalog = admin.openCheckedCatalog(); }, QStringLiteral("连接服务器出现错误："))) {
        return false;
    }
    TfrmYearEnd d(session, admin, *catalog, check, parent);
    return d.exec() == QDialog::Accepted;
}

void registerYearEndAction(const ServerConfig& server, NewSetCheck check) {
    ActionRegistration r;
    // server and check are copied into the procedure, so it does not depend on how long the
    // caller's objects live.
    r.procedure = [server, check](Session& s) {
        return ShowYearEnd(s, server, check, QApplication::activeWindow());
    };
    registerAction(QStringLiteral("actYearEndProc"), r);
}

}  // namespace lanyi
