#pragma once
// The server settings dialog of the start: which engine and server, how to
// log in to it; and the list of servers on this machine.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "app/serversettings.h"
#include "framework/gui_keynav.h"

namespace lanyi {

class TfrmSQLList : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSQLList(QWidget* parent = nullptr, const QList<ServerEntry>& servers = listServers());
    std::optional<ServerEntry> ChosenServer;

private:
    void Button1Click();
    QList<ServerEntry> m_servers;

    QListWidget* m_ListBox1;
    QPushButton* m_Button1;
    QPushButton* m_Button2;
};

class TfrmDBServerInfo : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmDBServerInfo(QWidget* parent = nullptr, const QString& settingsPath = serverSettingsPath());

    // The open catalog after "确定".
    ServerConnection takeConnection() { return std::move(m_connection); }

    // The server list dialog; tests replace it.
    std::function<std::optional<ServerEntry>(QWidget*)> chooseServer;

private:
    Dialect engine() const;
    void setEngine(Dialect d);
    void RadioButton1Click();
    void SpeedButton1Click();
    void Button1Click();

    void engineChanged();
    QString m_settingsPath;
    QString m_catalog;
    // What "服务器名称" held for each engine: switching puts back the
    // switched-to engine's own (a data folder, or a host).
    QString m_nameFor[2];
    int m_shownEngine = 0;
    ServerConnection m_connection;

    QComboBox* m_cboEngine;
    QComboBox* m_ComboBox1;
    QPushButton* m_SpeedButton1;
    QSpinBox* m_spnPort;
    QRadioButton* m_RadioButton1;
    QRadioButton* m_RadioButton2;
    QLineEdit* m_edtUser;
    QLineEdit* m_edtPWD;
    QCheckBox* m_CheckBox2;
    QPushButton* m_Button1;
    QPushButton* m_Button2;
};

// Shows the dialog; true with the open catalog when the user confirmed.
bool ShowServerSettings(QWidget* parent, ServerConnection& out);

}  // namespace lanyi
