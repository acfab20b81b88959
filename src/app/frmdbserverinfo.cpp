#include "app/frmdbserverinfo.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/messages.h"

namespace lanyi {

TfrmSQLList::TfrmSQLList(QWidget* parent, const QList<ServerEntry>& servers)
    : TfrmBase(parent), m_servers(servers) {
    setWindowTitle(QStringLiteral("选择服务器"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("下列运行的数据库服务器当前在"), this));
    layout->addWidget(new QLabel(QStringLiteral("本机上处于活动状态"), this));
    auto* caption = new QLabel(QStringLiteral("活动服务器(&S)："), this);
    layout->addWidget(caption);
    ListBox1 = new QListWidget(this);
    caption->setBuddy(ListBox1);
    for (const ServerEntry& e : m_servers) ListBox1->addItem(e.label);
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    ListBox1->setMinimumWidth(420);
    layout->addWidget(ListBox1);
    addOkCancelRow(layout, this, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TfrmSQLList::Button1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TfrmSQLList::Button1Click);
    connect(Button2, &QPushButton::clicked, this, [this] {
        ChosenServer.reset();
        reject();
    });
    setFixedSize(sizeHint());
}

void TfrmSQLList::Button1Click() {
    const int row = ListBox1->currentRow();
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
    cboEngine = new QComboBox(this);
    cboEngine->addItem(QStringLiteral("内置数据库（SQLite）"));
    cboEngine->addItem(QStringLiteral("PostgreSQL 数据库服务器"));
    auto* engineLabel = new QLabel(QStringLiteral("数据库类型(&T)"), this);
    engineLabel->setBuddy(cboEngine);
    form->addRow(engineLabel, cboEngine);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(300);
    SpeedButton1 = new QPushButton(QStringLiteral("..."), this);
    SpeedButton1->setFixedWidth(32);
    // A picker button is for the mouse: Enter and Tab walk the fields.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(ComboBox1, 1);
    nameRow->addWidget(SpeedButton1);
    auto* nameLabel = new QLabel(QStringLiteral("服务器名称(&S)"), this);
    nameLabel->setBuddy(ComboBox1);
    form->addRow(nameLabel, nameRow);

    spnPort = new QSpinBox(this);
    spnPort->setRange(1, 65535);
    auto* portLabel = new QLabel(QStringLiteral("端口(&R)"), this);
    portLabel->setBuddy(spnPort);
    form->addRow(portLabel, spnPort);
    layout->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("连接使用"), this);
    auto* g = new QVBoxLayout(group);
    RadioButton1 = new QRadioButton(QStringLiteral("操作系统身份验证(&W)"), group);
    RadioButton2 = new QRadioButton(QStringLiteral("数据库服务器身份验证(&Q)"), group);
    g->addWidget(RadioButton1);
    g->addWidget(RadioButton2);
    auto* login = new QFormLayout;
    edtUser = new QLineEdit(group);
    edtPWD = new QLineEdit(group);
    edtPWD->setEchoMode(QLineEdit::Password);
    auto* userLabel = new QLabel(QStringLiteral("用户名(&L)"), group);
    userLabel->setBuddy(edtUser);
    auto* pwdLabel = new QLabel(QStringLiteral("密  码(&P)"), group);
    pwdLabel->setBuddy(edtPWD);
    login->addRow(userLabel, edtUser);
    login->addRow(pwdLabel, edtPWD);
    g->addLayout(login);
    CheckBox2 = new QCheckBox(QStringLiteral("保存用户名和密码(&S)"), group);
    g->addWidget(CheckBox2);
    layout->addWidget(group);

    addOkCancelRow(layout, this, Button1, Button2);

    // The settings of the last start; on the first the embedded engine.
    const ServerSettings s = loadServerSettings(m_settingsPath);
    m_catalog = s.catalog;
    if (!s.name.isEmpty()) ComboBox1->addItem(s.name);
    ComboBox1->setCurrentText(s.name);
    spnPort->setValue(s.port);
    if (s.savePassword) {
        edtUser->setText(s.user);
        edtPWD->setText(s.password);
        CheckBox2->setChecked(true);
    }
    (s.loginType == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    cboEngine->setCurrentIndex(s.engine == Dialect::PostgreSQL ? 1 : 0);
    m_shownEngine = cboEngine->currentIndex();
    m_nameFor[0] = ServerConfig::defaultDataDir();
    m_nameFor[1] = QStringLiteral("127.0.0.1");
    m_nameFor[m_shownEngine] = ComboBox1->currentText();

    chooseServer = [](QWidget* parent) {
        TfrmSQLList list(parent);
        list.exec();
        return list.ChosenServer;
    };
    connect(cboEngine, &QComboBox::currentIndexChanged, this, [this] {
        engineChanged();
        RadioButton1Click();
    });
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { RadioButton1Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmDBServerInfo::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmDBServerInfo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    RadioButton1Click();
    // The size follows the fields shown (the save check box comes and goes).
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

Dialect TfrmDBServerInfo::engine() const {
    return cboEngine->currentIndex() == 1 ? Dialect::PostgreSQL : Dialect::SQLite;
}

void TfrmDBServerInfo::setEngine(Dialect d) {
    cboEngine->setCurrentIndex(d == Dialect::PostgreSQL ? 1 : 0);
}

void TfrmDBServerInfo::engineChanged() {
    const int now = cboEngine->currentIndex();
    if (now == m_shownEngine || now < 0) return;
    m_nameFor[m_shownEngine] = ComboBox1->currentText();
    m_shownEngine = now;
    ComboBox1->setCurrentText(m_nameFor[now]);
}

void TfrmDBServerInfo::RadioButton1Click() {
    // The embedded engine needs no log-in; the password login needs user and password.
    const bool pg = engine() == Dialect::PostgreSQL;
    spnPort->setEnabled(pg);
    RadioButton1->setEnabled(pg);
    RadioButton2->setEnabled(pg);
    const bool password = pg && RadioButton2->isChecked();
    edtUser->setEnabled(password);
    edtPWD->setEnabled(password);
    CheckBox2->setVisible(password);
}

void TfrmDBServerInfo::SpeedButton1Click() {
    const std::optional<ServerEntry> e = chooseServer(this);
    if (!e) return;
    setEngine(e->engine);
    ComboBox1->setCurrentText(e->name);
    if (e->engine == Dialect::PostgreSQL) spnPort->setValue(e->port);
}

void TfrmDBServerInfo::Button1Click() {
    ServerChoice ch;
    ch.engine = engine();
    ch.name = ComboBox1->currentText();
    ch.port = spnPort->value();
    ch.loginType = RadioButton1->isChecked() ? 1 : 2;
    ch.user = edtUser->text();
    ch.password = edtPWD->text();
    ch.savePassword = CheckBox2->isChecked();
    ch.catalog = m_catalog;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ServerConnection c = connectServer(ch, m_settingsPath);
    QApplication::restoreOverrideCursor();
    if (!c.ok) {
        ShowInfo(c.message);
        if (c.focus == ServerField::User) edtUser->setFocus();
        if (c.focus == ServerField::Name) ComboBox1->setFocus();
        return;
    }
    m_connection = std::move(c);
    accept();
}

bool ShowServerSettings(QWidget* parent, ServerConnection& out) {
    TfrmDBServerInfo dlg(parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    out = dlg.takeConnection();
    return out.ok;
}

}  // namespace lanyi
