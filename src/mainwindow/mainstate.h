#pragma once
// What the main window decides without showing anything itself: the
// permission gate, the texts of the status bar, the checks in front of the
// period and retail functions, the start and end of stocktaking, and where the
// calculator and the author's website are found.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace lanyi {

class Database;
class Session;

inline const QString kNoRightMessage = QStringLiteral("无此项目操作权限！");

// The permission gate: true when the session user's role has the module's
// right; otherwise shows the refusal and returns false.
bool checkRight(const Session& session, const QString& moduleName);

// Status bar texts.
QString operatorText(const QString& userName, bool afterChange);
QString accountSetText(const QString& accountSetName);
QString systemDateText(const QDate& date);
struct PeriodTexts {
    QString year;
    QString period;
};
PeriodTexts periodTexts(Database& db);
// The system state read from the book at start.
QString systemStateText(Database& db);
inline const QString kStateNormal = QStringLiteral("系统状态：正常");
inline const QString kStateStocktakingStarted = QStringLiteral("系统状态：盘点");
// The state read from the book while the program runs: what is shown stays
// only while it still says the same (the short "盘点" after 启动盘点).
QString systemStateText(Database& db, const QString& shown);

// Caption of the go-live menu item, and the action it runs.
QString goLiveCaption(Database& db);
QString goLiveAction(Database& db);

// Start and end of stocktaking as the main window offers them: its questions
// and messages around startStocktaking / endStocktaking (inventory), which
// change the flag only from the expected state. The gate has been passed already.
class StocktakingSwitch {
public:
    enum class Result { Refused, Cancelled, Done, Failed };
    explicit StocktakingSwitch(const Session& session) : m_session(session) {}

    // showStatus receives the new state text as soon as the flag is set;
    // openSheet opens a new stocktaking sheet when the user wants one.
    Result start(const std::function<void(const QString&)>& showStatus,
                 const std::function<void()>& openSheet);
    Result end(const std::function<void(const QString&)>& showStatus);

private:
    const Session& m_session;
};

// The desktop calculators looked for, in order of preference.
const QStringList& calculatorCandidates();
// The first candidate found in the given folders (PATH when empty), as a full
// path; empty when none is installed.
QString findCalculator(const QStringList& folders = {});
inline const QString kNoCalculatorMessage = QStringLiteral(
    "本机没有安装计算器程序。请安装 gnome-calculator、kcalc、galculator、mate-calc 或 xcalc 中的一个。");

// The address "访问作者网站" opens, from the setting "help/authorWebsite".
// Only http and https addresses are opened; otherwise problem says why.
inline const QString kWebsiteSetting = QStringLiteral("help/authorWebsite");
inline const QString kDefaultWebsite = QStringLiteral("https://lanyi.example.org/");
QUrl authorWebsite(QString* problem);

}  // namespace lanyi
