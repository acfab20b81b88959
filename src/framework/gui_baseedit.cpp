#include "framework/gui_baseedit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/listmodel.h"

namespace lanyi {

TfrmBaseEdit::TfrmBaseEdit(QWidget* parent, Session* session, ListModel* dataSet, int row, qint64 recordID,
                           const QString& title, EditMode mode, const QString& tableName)
    : TfrmBase(parent),
      m_session(session),
      m_dataSet(dataSet),
      m_row(row),
      m_recordID(recordID),
      m_title(title),
      m_tableName(tableName),
      m_pendingMode(mode) {
    setWindowTitle(title);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("TfrmBaseEdit { background: #eaeaea; }"));
    setObjectName(QStringLiteral("frmBaseEdit"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 4, 8, 8);
    auto* top = new QHBoxLayout;
    top->addStretch();
    m_lblTitle = makeTitlePlate(QString(), this);
    top->addWidget(m_lblTitle);
    v->addLayout(top);
    m_body = new QWidget(this);
    v->addWidget(m_body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_Button1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    KeyNavigator::pressedByEnter(m_Button1);
    m_Button1->setObjectName(QStringLiteral("Button1"));
    m_Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_Button2->setObjectName(QStringLiteral("Button2"));
    for (auto* b : {m_Button1, m_Button2}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    connect(m_Button1, &QPushButton::clicked, this, &TfrmBaseEdit::save);
    connect(m_Button2, &QPushButton::clicked, this, &TfrmBaseEdit::reject);
}

void TfrmBaseEdit::start() {
    SetMode(m_pendingMode);
}

void TfrmBaseEdit::SetMode(EditMode mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    if (mode == EditMode::Add) {
        m_lblTitle->setText(QStringLiteral("新增") + m_title);
        ClearForNew();
    } else if (mode == EditMode::Change) {
        m_lblTitle->setText(QStringLiteral("修改") + m_title);
        LoadRecord();
    }
    FocusFirst();
}

QVariant TfrmBaseEdit::fieldValue(const QString& field) const {
    return m_dataSet && m_row >= 0 ? m_dataSet->value(m_row, field) : QVariant();
}

bool TfrmBaseEdit::SaveData() {
    // The record goes where its list reads from (a catalog list has no session).
    if (!m_dataSet && !m_session) return false;
    Database& db = m_dataSet ? m_dataSet->database() : m_session->db();
    try {
        Transaction t(db);
        for (const SqlStatement& s : BuildStatements(db)) {
            // A record deleted on another workstation meanwhile is not saved "successfully".
            if (db.execute(s.sql, s.binds) == 0 && m_mode == EditMode::Change) return false;
        }
        t.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void TfrmBaseEdit::save() {
    if (CheckData()) return;
    m_saveRefusal.clear();
    if (!SaveData()) {
        ShowInfo(m_saveRefusal.isEmpty() ? QStringLiteral("保存出现错误!") : m_saveRefusal);
        return;
    }
    finishSave();
}

void TfrmBaseEdit::finishSave() {
    AfterSave();
    const QString module = m_lblTitle->text();
    if (m_mode == EditMode::Change) {
        ShowInfo(QStringLiteral("保存成功！"));
        if (m_session) m_session->log(module, QStringLiteral("修改并保存记录"));
        m_mode = EditMode::Done;
        accept();
        return;
    }
    if (AskYesNo(QStringLiteral("保存成功是否继续新增！"))) {
        ClearForNew();
        FocusFirst();
        return;
    }
    m_mode = EditMode::Done;
    if (m_session) m_session->log(module, QStringLiteral("新增并保存记录"));
    accept();
}

void TfrmBaseEdit::reject() {
    if (m_mode != EditMode::Done && !AskBeforeClosing(QStringLiteral("确定要取消编辑吗？"))) return;
    TfrmBase::reject();
}

}  // namespace lanyi
