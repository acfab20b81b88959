/*
 * Builds the main window's status-bar texts, the go-live caption and action, and the questions and
 * messages around stocktaking, all from the book state read through BookState on the given
 * database at each call. StocktakingSwitch leaves the actual flag change to startStocktaking and
 * endStocktaking and maps their outcome to a Result. The calculator and website lookups read the
 * executable search path and QSettings.
 */
#include "mainwindow/mainstate.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/messages.h"
#include "data/session.h"
#include "inventory/stocktaking.h"
#include "mainwindow/actiontable.h"

namespace lanyi {

// The refusal is shown here, so callers only have to stop on false.
bool checkRight(const Session& session, const QString& moduleName) {
    if (session.hasRight(moduleName)) return true;
    ShowInfo(kNoRightMessage);
    return false;
}

QString operatorText(const QString& userName, bool afterChange) {
    return (afterChange ? QStringLiteral("当前操作员：") : QStringLiteral("操作员：")) + userName;
}

QString accountSetText(const QString& accountSetName) {
    return QStringLiteral("操作帐套：") + accountSetName;
}

QString systemDateText(const QDate& date) {
    return QStringLiteral("系统日期：") + date.toString(QStringLiteral("yyyy年MM月dd日"));
}

PeriodTexts periodTexts(Database& db) {
    int year = 0, period = 0;
    // A successful read that yields year 0 counts as no open period: both labels are returned
    // without numbers.
    if (BookState(db).GetCurrentPeriod(year, period) && year != 0) {
        return {QStringLiteral("帐套年度:") + QString::number(year),
                QStringLiteral("帐套期间:") + QString::number(period)};
    }
    return {QStringLiteral("帐套年度:"), QStringLiteral("帐套期间:")};
}

QString systemStateText(Database& db) {
    BookState book(db);
    // Stocktaking is tested first, so it is reported even when the opening balances are not yet
    // finished.
    if (book.IsStocktaking()) return QStringLiteral("系统状态：盘点进行中");
    if (book.IsQcOver()) return kStateNormal;
    return QStringLiteral("系统状态：上线准备中");
}

QString systemStateText(Database& db, const QString& shown) {
    const QString now = systemStateText(db);
    // The short text set right after a start survives only while the book still says stocktaking;
    // any other shown text is replaced, e.g. after the count ends the freshly read state is
    // returned.
    if (shown == kStateStocktakingStarted && BookState(db).IsStocktaking()) return shown;
    return now;
}

QString goLiveCaption(Database& db) {
    return BookState(db).IsQcOver() ? QStringLiteral("取消期初设置完成") : QStringLiteral("期初设置完成");
}

QString goLiveAction(Database& db) {
    return BookState(db).IsQcOver() ? kCancelGoLiveAction : kGoLiveAction;
}

StocktakingSwitch::Result StocktakingSwitch::start(const std::function<void(const QString&)>& showStatus,
                                                   const std::function<void()>& openSheet) {
    // The question is asked only when a start can succeed; the switch itself
    // (one statement, only from "not counting") is the stocktaking logic's.
    if (!BookState(m_session.db()).IsQcOver()) {
        ShowInfo(QStringLiteral("期初设置尚未完成！"));
        return Result::Refused;
    }
    if (BookState(m_session.db()).IsStocktaking()) {
        ShowInfo(QStringLiteral("已经是盘点状态！"));
        return Result::Refused;
    }
    if (!AskYesNo(QStringLiteral("确定要启动盘点吗?"))) return Result::Cancelled;
    const Outcome o = startStocktaking(m_session);
    if (!o.ok) {
        ShowInfo(o.message);
        // Only this exact error message counts as Failed; every other refusal text from
        // startStocktaking maps to Refused.
        return o.message == QStringLiteral("盘点启动出现错误!") ? Result::Failed : Result::Refused;
    }
    // Sent before the sheet question, so the status bar shows the new state even when the user
    // declines or the sheet fails to open.
    if (showStatus) showStatus(kStateStocktakingStarted);
    // From here on stocktaking runs; a failure to open the sheet must not be
    // reported as a failure to start.
    if (AskYesNo(QStringLiteral("盘点已启动!开始录入盘点单吗？")) && openSheet) {
        try {
            openSheet();
        } catch (const DbError& e) {
            ShowInfo(QStringLiteral("盘点已启动，但打开盘点单时出现错误：") + e.message());
        } catch (const std::exception& e) {
            ShowInfo(QStringLiteral("盘点已启动，但打开盘点单时出现错误：") + QString::fromUtf8(e.what()));
        }
    }
    return Result::Done;
}

StocktakingSwitch::Result StocktakingSwitch::end(const std::function<void(const QString&)>& showStatus) {
    if (!BookState(m_session.db()).IsStocktaking()) {
        ShowInfo(QStringLiteral("非盘点进行状态中!"));
        return Result::Refused;
    }
    if (!AskYesNo(QStringLiteral("确定要结束盘点吗?"))) return Result::Cancelled;
    const Outcome o = endStocktaking(m_session);
    if (!o.ok) {
        ShowInfo(o.message);
        // Same classification as in start: only this exact message means Failed.
        return o.message == QStringLiteral("结束盘点出现错误!") ? Result::Failed : Result::Refused;
    }
    ShowInfo(QStringLiteral("盘点已结束!可以进行日常操作了!"));
    if (showStatus) showStatus(kStateNormal);
    return Result::Done;
}

const QStringList& calculatorCandidates() {
    static const QStringList names = {QStringLiteral("gnome-calculator"),
                                      QStringLiteral("kcalc"),
                                      QStringLiteral("galculator"),
                                      QStringLiteral("mate-calc"),
                                      QStringLiteral("qalculate-gtk"),
                                      QStringLiteral("speedcrunch"),
                                      QStringLiteral("xcalc")};
    return names;
}

QString findCalculator(const QStringList& folders) {
    // Candidates are tried in list order and the first one found wins; an empty folder list makes
    // findExecutable search the system PATH.
    for (const QString& name : calculatorCandidates()) {
        const QString path = QStandardPaths::findExecutable(name, folders);
        if (!path.isEmpty()) return path;
    }
    return {};
}

QUrl authorWebsite(QString* problem) {
    // A missing setting falls back to kDefaultWebsite; surrounding spaces are dropped before
    // parsing.
    const QString text = QSettings().value(kWebsiteSetting, kDefaultWebsite).toString().trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // problem may be null; then the caller only gets the empty URL.
        if (problem) *problem = QStringLiteral("作者网站地址设置不正确：") + text;
        return {};
    }
    return url;
}

}  // namespace lanyi
