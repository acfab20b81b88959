/*
 * Generic windows for the code tables, driven by a CodeTableDecl. The list class takes its table,
 * query, captions, sizes, visible buttons and delete checks from the declaration, and its edit
 * dialog builds one control per declared field. The dialog keeps each field paired with its
 * control in m_controls, and the other methods walk that list: values() gathers the controls into
 * a column map that both CheckData and BuildStatements use, while LoadRecord and ClearForNew write
 * back into the controls. Openers and pickers look declarations up by key. Both classes hold a
 * reference to the declaration, so it must outlive them.
 */
#include "masterdata/gui_codetables.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "data/lookups.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_host.h"

namespace lanyi {

// ---- List ----

TfrmListCode::TfrmListCode(Session& session, const CodeTableDecl& decl, ListMode mode, QWidget* parent)
    : TfrmBaseList(parent, session, decl.table, codeTableQuery(decl), mode, decl.formName()), m_decl(decl) {
    setWindowTitle(decl.caption);
    SetTitle(decl.title);
    setWindowTitle(decl.caption);
    setNameColumn(decl.nameColumn);
    controller().setReferenceChecks(decl.currentDeleteChecks());
    setHelpTopic(decl.helpTopic);
    // A rate is stored with at least four decimals and shown as stored.
    for (const CodeField& f : decl.fields) {
        // Rate columns show max(4, parameter decimals) places, e.g. 4 when the parameter is 2 and
        // 6 when it is 6.
        if (f.kind == CodeFieldKind::Rate)
            model().setFieldDecimals(f.column, std::max(4, session.parameters().decimals));
    }
    // A select list uses pickerMinSize when the declaration gives a valid one; browse lists, and
    // pickers without one, use minSize.
    const QSize min =
        mode == ListMode::Select && decl.pickerMinSize.isValid() ? decl.pickerMinSize : decl.minSize;
    SetMinWidth(min.width());
    SetMinHeight(min.height());
    // Hidden in browse mode; in the other modes it is shown only when the declaration has a select
    // action.
    m_btnSelect->setVisible(mode != ListMode::Browse && decl.hasSelect);
    m_btnAsSave->setVisible(decl.hasExport);
    m_btnFilter->setVisible(decl.hasSearch);
    // Searching is applied on the declaration's source only when the table is searchable.
    if (decl.hasSearch) Search(decl.source);
    // Each add or change opens a new TfrmEditCode over the list's current row, with this list's
    // declaration.
    SetEditClass([this](TfrmBaseList& list, EditMode m) -> TfrmBaseEdit* {
        return new TfrmEditCode(m_decl, list, m);
    });
    enableWriting();
}

bool TfrmListCode::mayWrite() const {
    if (mode() == ListMode::Browse) return true;  // opened through the gate
    // Other modes, i.e. pickers, need a session and the right to the declaration's module before
    // writing.
    return session() && session()->hasRight(m_decl.module);
}

// ---- Edit dialog ----

TfrmEditCode::TfrmEditCode(const CodeTableDecl& decl, TfrmBaseList& list, EditMode mode)
    : TfrmBaseEdit(&list, list.session(), &list.model(), list.currentRow(),
                   list.model().keyAt(list.currentRow()), decl.title, mode, decl.table),
      m_decl(decl) {
    setObjectName(decl.editClass());
    auto* form = new QFormLayout(body());
    form->setContentsMargins(16, 8, 16, 8);
    form->setVerticalSpacing(10);
    for (const CodeField& f : decl.fields) {
        QWidget* control = nullptr;
        switch (f.kind) {
            case CodeFieldKind::Text:
            case CodeFieldKind::Rate: {
                auto* e = new QLineEdit(body());
                e->setObjectName(f.control);
                e->setMinimumWidth(180);
                // Rates accept digits with one optional point and no sign.
                if (f.kind == CodeFieldKind::Rate) {
                    e->setValidator(new QRegularExpressionValidator(
                        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
                }
                control = e;
                break;
            }
            case CodeFieldKind::Choice: {
                auto* w = new QWidget(body());
                w->setObjectName(f.control);
                auto* h = new QHBoxLayout(w);
                h->setContentsMargins(0, 0, 0, 0);
                // The group makes the radios exclusive; each is named "rb" plus its word so
                // choice() can find it.
                auto* group = new QButtonGroup(w);
                for (const QString& word : f.choices) {
                    auto* rb = new QRadioButton(word, w);
                    rb->setObjectName(QStringLiteral("rb") + word);
                    group->addButton(rb);
                    h->addWidget(rb);
                }
                h->addStretch();
                control = w;
                break;
            }
            case CodeFieldKind::Department: {
                // A typed name is resolved with FindDepartment and the button opens the department
                // picker; both give nothing without a session.
                m_depart = new TLookupBox(body(), f.control, QStringLiteral("btnGetDepart"),
                                          QStringLiteral("选择部门"));
                m_btnGetDepart = m_depart->pickButton();
                m_depart->setNotFoundMessage(QStringLiteral("无此部门请检查输入！"));
                m_depart->setFinder([this](const QString& t) -> std::optional<Found> {
                    if (!m_session) return std::nullopt;
                    return Lookups(m_session->db()).FindDepartment(t);
                });
                m_depart->setPicker([this]() -> std::optional<Found> {
                    int id = 0;
                    QString name;
                    if (m_session && SelectDepart(*m_session, this, id, name)) return Found{id, name};
                    return std::nullopt;
                });
                control = m_depart;
                break;
            }
        }
        form->addRow(f.label, control);
        // Declared order is kept, and values, LoadRecord and ClearForNew all iterate these pairs.
        m_controls << qMakePair(f, control);
    }
    // Room for the title plate, the boxes and the buttons.
    setMinimumWidth(300);
}

QLineEdit* TfrmEditCode::box(const QString& control) const {
    // findChild gives null when no line edit has that object name.
    return findChild<QLineEdit*>(control);
}

QRadioButton* TfrmEditCode::choice(const QString& word) const {
    return findChild<QRadioButton*>(QStringLiteral("rb") + word);
}

QVariantMap TfrmEditCode::values() const {
    QVariantMap v;
    for (const auto& [f, w] : m_controls) {
        switch (f.kind) {
            case CodeFieldKind::Text:
            case CodeFieldKind::Rate:
                v.insert(f.column, static_cast<QLineEdit*>(w)->text());
                break;
            case CodeFieldKind::Choice: {
                // The value defaults to the second word and becomes the first only when the first
                // radio exists and is checked, so with no radio checked the second word is saved.
                QString word = f.choices.value(1);
                if (QRadioButton* first = choice(f.choices.value(0)); first && first->isChecked())
                    word = f.choices.value(0);
                v.insert(f.column, word);
                break;
            }
            case CodeFieldKind::Department:
                v.insert(f.column, m_depart->id());
                break;
        }
    }
    return v;
}

bool TfrmEditCode::CheckData() {
    // An empty message means the values pass and false lets the save go on; otherwise the message
    // is shown, focus moves to edtName if there is one, and true stops the save.
    const QString msg = checkCodeRecord(m_decl, values());
    if (msg.isEmpty()) return false;
    ShowInfo(msg);
    if (QLineEdit* e = box(QStringLiteral("edtName"))) e->setFocus();
    return true;
}

void TfrmEditCode::ClearForNew() {
    for (const auto& [f, w] : m_controls) {
        switch (f.kind) {
            case CodeFieldKind::Text:
            case CodeFieldKind::Rate:
                static_cast<QLineEdit*>(w)->clear();
                break;
            case CodeFieldKind::Choice:
                // Only the name is emptied: the direction stays for the next one.
                if (!mode() ||
                    (!choice(f.choices.value(0))->isChecked() && !choice(f.choices.value(1))->isChecked())) {
                    choice(f.choices.value(0))->setChecked(true);
                }
                break;
            case CodeFieldKind::Department:
                break;  // the next employee gets the same department
        }
    }
}

void TfrmEditCode::LoadRecord() {
    for (const auto& [f, w] : m_controls) {
        switch (f.kind) {
            case CodeFieldKind::Text:
                static_cast<QLineEdit*>(w)->setText(fieldValue(f.column).toString());
                break;
            case CodeFieldKind::Rate:
                // Shown with up to 15 significant digits, e.g. 0.17 as "0.17", not padded to the
                // list's decimals.
                static_cast<QLineEdit*>(w)->setText(
                    QString::number(fieldValue(f.column).toDouble(), 'g', 15));
                break;
            case CodeFieldKind::Choice: {
                // Any stored value other than the first word, empty included, checks the second
                // radio.
                const bool first = fieldValue(f.column).toString() == f.choices.value(0);
                choice(f.choices.value(first ? 0 : 1))->setChecked(true);
                break;
            }
            case CodeFieldKind::Department:
                // The department comes from the 部门ID and 所属部门 columns, whatever f.column says.
                m_depart->setChoice(fieldValue(QStringLiteral("部门ID")).toInt(),
                                    fieldValue(QStringLiteral("所属部门")).toString());
                break;
        }
    }
}

QList<SqlStatement> TfrmEditCode::BuildStatements(Database& db) {
    // One statement, built from the same values CheckData checked; mode() is dereferenced, so it
    // must be set by then.
    return {codeRecordStatement(db, m_decl, *mode(), recordID(), values())};
}

void TfrmEditCode::FocusFirst() {
    if (QLineEdit* e = box(m_decl.focusFirstControl())) e->setFocus();
}

// ---- Openers, pickers, actions ----

void ShowCodeTableList(Session& session, const QString& key) {
    const CodeTableDecl& decl = codeTable(key);
    // The list class name keys the child window, so a second call brings the existing list
    // forward.
    showOrCreateChild(decl.listClass(), [&] { return new TfrmListCode(session, decl, ListMode::Browse); });
}

bool SelectCodeTable(Session& session, const QString& key, QWidget* parent, int& id, QString& name) {
    // The picker list is modal. A SelectedID of 0 counts as no choice and leaves id and name
    // untouched.
    TfrmListCode list(session, codeTable(key), ListMode::Select, parent);
    if (list.exec() != QDialog::Accepted || list.SelectedID == 0) return false;
    id = int(list.SelectedID);
    name = list.SelectedName;
    return true;
}

bool SelectCK(Session& session, QWidget* parent, int& id, QString& name) {
    return SelectCodeTable(session, QStringLiteral("CK"), parent, id, name);
}
bool SelectDepart(Session& session, QWidget* parent, int& id, QString& name) {
    return SelectCodeTable(session, QStringLiteral("Depart"), parent, id, name);
}
bool SelectEmployee(Session& session, QWidget* parent, int& id, QString& name) {
    return SelectCodeTable(session, QStringLiteral("Employee"), parent, id, name);
}
bool SelectProductType(Session& session, QWidget* parent, int& id, QString& name) {
    return SelectCodeTable(session, QStringLiteral("ProductType"), parent, id, name);
}

void registerCodeTableActions() {
    for (const CodeTableDecl& decl : codeTables()) {
        // The key is captured by value, and each action looks its declaration up again when it
        // runs.
        const QString key = decl.key;
        registerAction(decl.actionName, [key](Session& session) { ShowCodeTableList(session, key); });
    }
}

}  // namespace lanyi
