/*
 * Builds two dialogs: a list of the database servers found on this machine, and the server
 * settings dialog that picks an engine, a server name, a port and a log-in, then opens the
 * connection. The settings dialog fills its fields from the saved settings file and keeps a
 * separate server name for each engine while the engine combo switches. It enables fields by
 * engine and log-in type. Its picker button runs chooseServer, which by default shows the list
 * dialog, and copies the chosen entry back. OK closes the dialog only once connectServer succeeds,
 * and ShowServerSettings hands that connection to the caller.
 */
#include "app/frmdbserverinfo.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/messages.h"

namespace lanyi {

// List rows are added in the order of m_servers, so a row index is also an index into m_servers in
// Button1Click. The first row is preselected when the list is not empty, so OK with no click picks
// it.
TfrmSQLList::TfrmSQLList(QWidget* parent, const QList<ServerEntry>& servers)
    : TfrmBase(parent), m_servers(servers) {
    setWindowTitle(QStringLiteral("选择服务器"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("下列运行的数据库服务器当前在"), this));
    layout->addWidget(new QLabel(QStringLiteral("本机上处于活动状态"), this));
    auto* caption = new QLabel(QStringLiteral("活动服务器(&S)："), this);
    layout->addWidget(caption);
    m_ListBox1 = new QListWidget(this);
    m_ListBox1->setObjectName(QStringLiteral("ListBox1"));
    caption->setBuddy(m_ListBox1);
    for (const ServerEntry& e : m_servers) m_ListBox1->addItem(e.label);
    if (m_ListBox1->count() > 0) m_ListBox1->setCurrentRow(0);
    m_ListBox1->setMinimumWidth(420);
    layout->addWidget(m_ListBox1);
    addOkCancelRow(layout, this, m_Button1, m_Button2);
    m_Button1->setObjectName(QStringLiteral("Button1"));
    m_Button2->setObjectName(QStringLiteral("Button2"));
    connect(m_Button1, &QPushButton::clicked, this, &TfrmSQLList::Button1Click);
    // A double-click on a row acts like OK.
    connect(m_ListBox1, &QListWidget::itemDoubleClicked, this, &TfrmSQLList::Button1Click);
    connect(m_Button2, &QPushButton::clicked, this, [this] {
        ChosenServer.reset();
        reject();
    });
    setFixedSize(sizeHint());
}

// With no current row (an empty list) ChosenServer stays empty but the dialog is still accepted,
// so callers test the optional, not the exec result.
void TfrmSQLList::Button1Click() {
    const int row = m_ListBox1->currentRow();
    if (row >= 0 && row < m_servers.size()) ChosenServer = m_servers.at(row);
    accept();
}

TfrmDBServerInfo::TfrmDBServerInfo(QWidget* parent, const QString& settingsPath)
    : TfrmBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_settingsPath(settingsPath) {
    setWindowTitle(QStringLiteral("数据库服务器信息"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_cboEngine = new QComboBox(this);
    m_cboEngine->setObjectName(QStringLiteral("cboEngine"));
    m_cboEngine->addItem(QStringLiteral("内置数据库（SQLite）"));
    m_cboEngine->addItem(QStringLiteral("PostgreSQL 数据库服务器"));
    auto* engineLabel = new QLabel(QStringLiteral("数据库类型(&T)"), this);
    engineLabel->setBuddy(m_cboEngine);
    form->addRow(engineLabel, m_cboEngine);

    m_ComboBox1 = new QComboBox(this);
    m_ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_ComboBox1->setEditable(true);
    m_ComboBox1->setMinimumWidth(300);
    m_SpeedButton1 = new QPushButton(QStringLiteral("..."), this);
    m_SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_SpeedButton1->setFixedWidth(32);
    // A picker button is for the mouse: Enter and Tab walk the fields.
    m_SpeedButton1->setFocusPolicy(Qt::NoFocus);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_ComboBox1, 1);
    nameRow->addWidget(m_SpeedButton1);
    auto* nameLabel = new QLabel(QStringLiteral("服务器名称(&S)"), this);
    nameLabel->setBuddy(m_ComboBox1);
    form->addRow(nameLabel, nameRow);

    m_spnPort = new QSpinBox(this);
    m_spnPort->setObjectName(QStringLiteral("spnPort"));
    m_spnPort->setRange(1, 65535);
    auto* portLabel = new QLabel(QStringLiteral("端口(&R)"), this);
    portLabel->setBuddy(m_spnPort);
    form->addRow(portLabel, m_spnPort);
    layout->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("连接使用"), this);
    auto* g = new QVBoxLayout(group);
    m_RadioButton1 = new QRadioButton(QStringLiteral("操作系统身份验证(&W)"), group);
    m_RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    m_RadioButton2 = new QRadioButton(QStringLiteral("数据库服务器身份验证(&Q)"), group);
    m_RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    g->addWidget(m_RadioButton1);
    g->addWidget(m_RadioButton2);
    auto* login = new QFormLayout;
    m_edtUser = new QLineEdit(group);
    m_edtUser->setObjectName(QStringLiteral("edtUser"));
    m_edtPWD = new QLineEdit(group);
    m_edtPWD->setObjectName(QStringLiteral("edtPWD"));
    m_edtPWD->setEchoMode(QLineEdit::Password);
    auto* userLabel = new QLabel(QStringLiteral("用户名(&L)"), group);
    userLabel->setBuddy(m_edtUser);
    auto* pwdLabel = new QLabel(QStringLiteral("密  码(&P)"), group);
    pwdLabel->setBuddy(m_edtPWD);
    login->addRow(userLabel, m_edtUser);
    login->addRow(pwdLabel, m_edtPWD);
    g->addLayout(login);
    m_CheckBox2 = new QCheckBox(QStringLiteral("保存用户名和密码(&S)"), group);
    m_CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    g->addWidget(m_CheckBox2);
    layout->addWidget(group);

    addOkCancelRow(layout, this, m_Button1, m_Button2);
    m_Button1->setObjectName(QStringLiteral("Button1"));
    m_Button2->setObjectName(QStringLiteral("Button2"));

    // The settings of the last start; on the first the embedded engine.
    const ServerSettings s = loadServerSettings(m_settingsPath);
    m_catalog = s.catalog;
    // Only a non-empty saved name becomes a list item; the editable combo shows the text either
    // way.
    if (!s.name.isEmpty()) m_ComboBox1->addItem(s.name);
    m_ComboBox1->setCurrentText(s.name);
    m_spnPort->setValue(s.port);
    if (s.savePassword) {
        m_edtUser->setText(s.user);
        m_edtPWD->setText(s.password);
        m_CheckBox2->setChecked(true);
    }
    (s.loginType == 1 ? m_RadioButton1 : m_RadioButton2)->setChecked(true);
    m_cboEngine->setCurrentIndex(s.engine == Dialect::PostgreSQL ? 1 : 0);
    m_shownEngine = m_cboEngine->currentIndex();
    // Each engine gets a default name, then the shown engine's slot takes the loaded one. Example:
    // saved PostgreSQL with name "db1" gives {defaultDataDir, "db1"}, and switching to SQLite
    // shows the data folder.
    m_nameFor[0] = ServerConfig::defaultDataDir();
    m_nameFor[1] = QStringLiteral("127.0.0.1");
    m_nameFor[m_shownEngine] = m_ComboBox1->currentText();

    chooseServer = [](QWidget* parent) {
        TfrmSQLList list(parent);
        list.exec();
        return list.ChosenServer;
    };
    // Each switch first swaps the server name, then re-enables the fields for the new engine.
    connect(m_cboEngine, &QComboBox::currentIndexChanged, this, [this] {
        engineChanged();
        RadioButton1Click();
    });
    connect(m_RadioButton1, &QRadioButton::toggled, this, [this] { RadioButton1Click(); });
    connect(m_SpeedButton1, &QPushButton::clicked, this, &TfrmDBServerInfo::SpeedButton1Click);
    connect(m_Button1, &QPushButton::clicked, this, &TfrmDBServerInfo::Button1Click);
    connect(m_Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The values above were set before any connect, so no slot ran; this call brings the enabled
    // state into line with the loaded settings.
    RadioButton1Click();
    // The size follows the fields shown (the save check box comes and goes).
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

Dialect TfrmDBServerInfo::engine() const {
    return m_cboEngine->currentIndex() == 1 ? Dialect::PostgreSQL : Dialect::SQLite;
}

void TfrmDBServerInfo::setEngine(Dialect d) {
    m_cboEngine->setCurrentIndex(d == Dialect::PostgreSQL ? 1 : 0);
}

void TfrmDBServerInfo::engineChanged() {
    const int now = m_cboEngine->currentIndex();
    // A negative index means the combo has no current item. The same index means no real switch,
    // and saving would overwrite nothing useful. The text is saved under the engine that was shown
    // before m_shownEngine moves on.
    if (now == m_shownEngine || now < 0) return;
    m_nameFor[m_shownEngine] = m_ComboBox1->currentText();
    m_shownEngine = now;
    m_ComboBox1->setCurrentText(m_nameFor[now]);
}

void TfrmDBServerInfo::RadioButton1Click() {
    // The embedded engine needs no log-in; the password login needs user and password.
    const bool pg = engine() == Dialect::PostgreSQL;
    // SQLite disables the port and both log-in choices. User and password are enabled only for
    // PostgreSQL with server authentication, and the save box is hidden otherwise.
    m_spnPort->setEnabled(pg);
    m_RadioButton1->setEnabled(pg);
    m_RadioButton2->setEnabled(pg);
    const bool password = pg && m_RadioButton2->isChecked();
    m_edtUser->setEnabled(password);
    m_edtPWD->setEnabled(password);
    m_CheckBox2->setVisible(password);
}

void TfrmDBServerInfo::SpeedButton1Click() {
    const std::optional<ServerEntry> e = chooseServer(this);
    if (!e) return;
    // A changed engine fires currentIndexChanged, and engineChanged puts back that engine's
    // remembered name. The picked name is set afterwards so it is not replaced. An entry for
    // SQLite leaves the port as it was.
    setEngine(e->engine);
    m_ComboBox1->setCurrentText(e->name);
    if (e->engine == Dialect::PostgreSQL) m_spnPort->setValue(e->port);
}

// Gathers every field into a ServerChoice and shows the wait cursor while connectServer blocks. On
// failure it reports the message and focuses the field named by c.focus, leaving the dialog open
// for another try.
void TfrmDBServerInfo::Button1Click() {
    ServerChoice ch;
    ch.engine = engine();
    ch.name = m_ComboBox1->currentText();
    ch.port = m_spnPort->value();
    ch.loginType = m_RadioButton1->isChecked() ? 1 : 2;
    ch.user = m_edtUser->text();
    ch.password = m_edtPWD->text();
    ch.savePassword = m_CheckBox2->isChecked();
    ch.catalog = m_catalog;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ServerConnection c = connectServer(ch, m_settingsPath);
    QApplication::restoreOverrideCursor();
    if (!c.ok) {
        ShowInfo(c.message);
        if (c.focus == ServerField::User) m_edtUser->setFocus();
        if (c.focus == ServerField::Name) m_ComboBox1->setFocus();
        return;
    }
    // takeConnection moves this out, so it can be taken only once.
    m_connection = std::move(c);
    accept();
}

// Returns false when the dialog is cancelled; otherwise the result is the ok flag of the taken
// connection.
bool ShowServerSettings(QWidget* parent, ServerConnection& out) {
    TfrmDBServerInfo dlg(parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    out = dlg.takeConnection();
    return out.ok;
}

}  // namespace lanyi
