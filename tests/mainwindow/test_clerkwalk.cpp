// A clerk's day by the keyboard, over every window of a kind the action
// table opens: each tab window with 查询 sets a box and queries by keys
// alone (Alt+Q, Enter on the button, F5), each record dialog starts in a box
// and keeps what is typed, Esc leaves an untouched one without a question,
// and every add, change and delete of every list writes one log entry.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <functional>

#include "app/gui_registerall.h"
#include "data/database.h"
#include "data/datamodule.h"
#include "data/session.h"
#include "framework/gui_baseedit.h"
#include "framework/gui_baselist.h"
#include "framework/gui_lookupbox.h"
#include "mainwindow/actiontable.h"
#include "mainwindow/frmmain.h"
#include "reports/documentlists.h"
#include "reports/frmdocumentlist.h"
#include "reports/frmreport.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

QWidget* focus() {
    return QApplication::focusWidget();
}

QString focusName() {
    QWidget* f = focus();
    if (!f) return QStringLiteral("nothing");
    return QString::fromUtf8(f->metaObject()->className()) + QLatin1Char(' ') + f->objectName() +
           QStringLiteral(" in ") + f->window()->windowTitle();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_TRUE(focus()) << "no control has the keyboard";
    QTest::keyClick(focus(), key, modifiers);
}

bool inside(QWidget* window, QWidget* w) {
    return w && (w == window || window->isAncestorOf(w));
}

// What a clerk types into the box that has the focus (Chinese comes from an
// input method, not from key presses).
void typeOver(const QString& text) {
    QWidget* f = focus();
    ASSERT_TRUE(f);
    if (auto* c = qobject_cast<QComboBox*>(f); c && c->isEditable()) f = c->lineEdit();
    if (auto* e = qobject_cast<QLineEdit*>(f)) {
        e->selectAll();
        e->insert(text);
    } else {
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f, text);
    }
}

// A box of a look-up: typed in only with the names it knows.
bool isLookupEdit(QWidget* w) {
    return w && qobject_cast<TLookupBox*>(w->parentWidget());
}

// The rows a grid's model shows, as text.
QStringList rowsOf(const QAbstractItemModel& m) {
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c) cells << m.index(r, c).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// Every row of a table as text, to see which cell a dialog changed.
QList<QStringList> tableRows(Database& db, const QString& table) {
    QList<QStringList> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table))) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) cells << r.value(i).toString();
        out << cells;
    }
    return out;
}

// A cell that holds `typed` now and did not before (figures compared as numbers).
bool aCellBecame(const QList<QStringList>& before, const QList<QStringList>& after, const QString& typed) {
    auto same = [&](const QString& cell) {
        bool a = false, b = false;
        const double x = cell.toDouble(&a), y = typed.toDouble(&b);
        return cell == typed || (a && b && x == y);
    };
    for (int r = 0; r < after.size(); ++r) {
        for (int c = 0; c < after[r].size(); ++c) {
            if (!same(after[r][c])) continue;
            if (r >= before.size() || c >= before[r].size() || !same(before[r][c])) return true;
        }
    }
    return false;
}

// Answers from the queue; with none queued, 是 only to the question that
// lets a window close.
struct WalkMessages : ScriptedMessages {
    bool askYesNo(const QString& text) override {
        if (!answers.isEmpty()) return ScriptedMessages::askYesNo(text);
        questions << text;
        return text == QStringLiteral("确定要取消编辑吗？");
    }
};

class ClerkWalk : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        actions = std::make_unique<ScopedActions>();
        setLoginHandler([this](QWidget*) {
            loginAs(TUser{1, QStringLiteral("管理员"), 1});
            return true;
        });
        registerAllActions(ProgramContext{server->admin().config(), BackupHooks{}});
        db().exec("UPDATE 参数表 SET 启用采购销售财务 = 1");
        main = std::make_unique<TfrmMain>();
        main->setDataModule(dm.get());
    }
    void TearDown() override {
        main.reset();
        setLoginHandler({});
        actions.reset();
        BooksTest::TearDown();
    }
    void start() {
        main->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        ASSERT_TRUE(main->startSession());
        main->closeAllChildren();
    }
    int logCount(const QString& operation) {
        return db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = ?", {operation}).toInt();
    }
    // The books' master data, and before go-live their opening figures.
    void someBooks() {
        w1 = warehouse("总仓");
        w2 = warehouse("分仓");
        g1 = product("A01", 2);
        g2 = product("B02", 3);
        customer = partner("客户乙");
        dept = department("销售部");
        bank = account("工行");
        db().exec("INSERT INTO 出入库类型表 (出入库类型, 出入库, 排序) VALUES ('其他入库', '入库', 1)");
        db().exec("INSERT INTO 收支类型表 (收支类型, 收支, 排序) VALUES ('货款', '收入', 1)");
        const qint64 type = db().insert("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('五金', 1)");
        db().exec("UPDATE 货品表 SET 类别ID = ?", {type});
        db().exec("UPDATE 帐户表 SET 币种ID = (SELECT MIN(ID) FROM 币种表), 帐户类型 = '现金'");
    }
    // Actions that open no window of ours here: another program, the web,
    // the lock, the change of user, and the procedures that change the books.
    static bool skipped(const QString& action) {
        static const QStringList names{"N66",
                                       "N61",
                                       "actSysLock",
                                       "ActChangeOperator",
                                       "N18",
                                       "actQCOver",
                                       "actCancelQcOver",
                                       "ActSysInit",
                                       "actStartPD",
                                       "actEndPD",
                                       "actMonthEndproc",
                                       "ActCancelMonthEndProc",
                                       "actYearEndProc",
                                       "actBF",
                                       "actHF",
                                       "actCloseAll"};
        return names.contains(action);
    }
    // Runs every action of the table; `each` sees every child window it
    // opened. A modal window an action opens goes to `modal`, or is closed.
    void forEveryTabWindow(const std::function<void(const ActionDef&, QWidget*)>& each,
                           const std::function<void(QDialog*)>& modal = {}) {
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            if (modal && !d->property("seen").toBool()) {
                d->setProperty("seen", true);
                watch.stop();
                modal(d);
                watch.start();
            }
            if (d->isVisible()) d->reject();
        });
        for (const ActionDef& a : actionTable()) {
            if (a.isSeparator() || skipped(a.name)) continue;
            SCOPED_TRACE(a.name.toStdString());
            const QList<QWidget*> before = main->childWindows();
            watch.start();
            main->runAction(a.name);
            watch.stop();
            for (QWidget* w : main->childWindows()) {
                if (!before.contains(w)) each(a, w);
                if (HasFatalFailure()) return;
            }
            main->closeAllChildren();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::unique_ptr<ScopedActions> actions;
    std::unique_ptr<TfrmMain> main;
    WalkMessages msgs;
    int w1 = 0, w2 = 0, g1 = 0, g2 = 0, customer = 0, dept = 0, bank = 0;
};

// ---- Tab windows: a box and 查询 by keys ----

// What a query window shows, and what its logic gives for a value of one
// of its boxes (the others as they stand).
struct QueryWindow {
    QPushButton* query;
    QList<QComboBox*> boxes;  // in the order of the declaration's keys
    QStringList keys;
    std::function<QStringList()> shown;
    std::function<QStringList(int box, const QString& value)> expected;
    std::function<QString(int box)> queriedWith;  // the box's value in the last query
};

std::optional<QueryWindow> queryWindowOf(Session& s, QWidget* w) {
    auto* button = w->findChild<QPushButton*>(QStringLiteral("SpeedButton1"));
    if (!button) return std::nullopt;
    QList<QComboBox*> combos;
    for (QComboBox* c : w->findChildren<QComboBox*>()) {
        if (c->isEditable() && c->objectName() != QLatin1String("cbbSHR")) combos << c;
    }
    if (auto* r = qobject_cast<TfrmReport*>(w)) {
        QStringList keys;
        for (const ReportBox& b : r->def().boxes) {
            keys << b.key;
            // A box the query cannot go without holds its first choice.
            if (!b.requiredMessage.isEmpty() && combos.size() >= keys.size() &&
                combos[keys.size() - 1]->count())
                combos[keys.size() - 1]->setEditText(combos[keys.size() - 1]->itemText(0));
        }
        return QueryWindow{button,
                           combos.mid(0, keys.size()),
                           keys,
                           [r] { return rowsOf(r->model()); },
                           [&s, r, keys](int box, const QString& value) {
                               ReportParams p = r->currentParams();
                               p.boxes.insert(keys[box], BoxValue{value});
                               ReportModel m(s, r->def());
                               m.open(p);
                               return rowsOf(m);
                           },
                           [r, keys](int box) { return r->model().params().boxes.value(keys[box]).text; }};
    }
    if (auto* l = qobject_cast<TfrmDocumentList*>(w)) {
        QStringList keys;
        for (const DocListBox& b : l->def().boxes) keys << b.key;
        return QueryWindow{button,
                           combos.mid(0, keys.size()),
                           keys,
                           [l] { return rowsOf(l->model()); },
                           [&s, l, keys](int box, const QString& value) {
                               DocListParams p = l->currentParams();
                               p.boxes.insert(keys[box], value);
                               ListModel m(s.db());
                               m.setQuery(documentListQuery(l->def()));
                               m.query().filter = documentListCondition(s.db(), l->def(), p);
                               m.open();
                               return rowsOf(m);
                           },
                           [l, keys](int box) {
                               const QVariantList binds = l->model().query().filter.binds;
                               const QString typed = l->currentParams().boxes.value(keys[box]);
                               return std::any_of(
                                          binds.begin(), binds.end(),
                                          [&](const QVariant& b) { return b.toString().contains(typed); })
                                          ? typed
                                          : QStringLiteral("(not in the query)");
                           }};
    }
    ADD_FAILURE() << "a window with 查询 of an unknown kind: " << w->metaObject()->className();
    return std::nullopt;
}

TEST_P(ClerkWalk, EveryTabWindowSetsABoxAndQueriesByKeysAlone) {
    someBooks();
    goLive({{w1, g1, 10, 2}, {w2, g2, 5, 3}});
    receive(w1, {{g1, 4, 2}});
    receive(w2, {{g2, 2, 3}});
    issue(w2, {{g2, 1, 3}});
    const int other = partner("客户丙");
    const QString sale = tradeBill(QStringLiteral("销售出货单"), w1, customer, {{g1, 2, 5}}, 0, dept);
    ASSERT_TRUE(approve(sale).ok);
    const QString sale2 = tradeBill(QStringLiteral("销售出货单"), w2, other, {{g2, 1, 6}});
    ASSERT_TRUE(approve(sale2).ok);
    start();
    QStringList queried, filtered;
    forEveryTabWindow([&](const ActionDef&, QWidget* w) {
        auto q = queryWindowOf(session(), w);
        if (!q) return;
        SCOPED_TRACE(w->windowTitle().toStdString());
        queried << w->windowTitle();
        EXPECT_EQ(q->query->text(), QStringLiteral("查询(&Q)"));
        // Opened as a tab, the window has the keyboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return inside(w, focus()); }, 1000)) << focusName().toStdString();
        // The documents of June: the start date typed in its box, approved ones.
        if (auto* from = w->findChild<QDateEdit*>(QStringLiteral("pdate1"));
            from && !qobject_cast<TfrmReport*>(w)) {
            for (int i = 0; i < 30 && focus() != from; ++i) press(Qt::Key_Tab);
            ASSERT_EQ(focus(), from) << focusName().toStdString();
            QTest::keyClicks(from, "20260601");
            press(Qt::Key_Return);
            EXPECT_EQ(from->date(), QDate(2026, 6, 1));
            // The approved ones: Space ticks 已审核.
            auto* approved = child<QCheckBox>(w, "chkSH");
            for (int i = 0; i < 30 && focus() != approved; ++i) press(Qt::Key_Tab);
            ASSERT_EQ(focus(), approved) << focusName().toStdString();
            press(Qt::Key_Space);
            EXPECT_TRUE(approved->isChecked());
        }
        // A box and a value of it that leave rows out, where the books have
        // one; else the first box's first choice.
        int box = q->boxes.isEmpty() ? -1 : 0;
        QString value;
        QStringList all;
        for (int b = 0; b < q->boxes.size() && value.isEmpty(); ++b) {
            all = q->expected(b, q->boxes[b]->currentText());
            for (int i = 0; i < q->boxes[b]->count() && value.isEmpty(); ++i) {
                const QStringList some = q->expected(b, q->boxes[b]->itemText(i));
                if (!some.isEmpty() && some != all) {
                    box = b;
                    value = q->boxes[b]->itemText(i);
                }
            }
        }
        if (box >= 0 && value.isEmpty()) value = q->boxes[box]->currentText();
        QComboBox* combo = box >= 0 ? q->boxes[box] : nullptr;
        if (combo) {
            // Tab walks to the box without leaving the window.
            for (int i = 0; i < 40 && !inside(combo, focus()); ++i) {
                press(Qt::Key_Tab);
                ASSERT_TRUE(inside(w, focus())) << "Tab left the window: " << focusName().toStdString();
            }
            ASSERT_TRUE(inside(combo, focus())) << focusName().toStdString();
            typeOver(value);
        }
        const auto expected = [&](const QString& v) { return combo ? q->expected(box, v) : q->shown(); };
        // Alt+Q from the box runs 查询 with what it holds.
        press(Qt::Key_Q, Qt::AltModifier);
        QTest::qWait(200);  // the button shows itself pressed first
        EXPECT_EQ(q->shown(), expected(value)) << msgs.infos.join('|').toStdString();
        if (!combo) return;
        EXPECT_EQ(q->queriedWith(box), value);
        if (expected(value) != all) filtered << w->windowTitle();

        // Enter walks from the box to 查询 and presses it; F5 runs it again
        // with what the box says then.
        QString second = value;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i) != value) second = combo->itemText(i);
        }
        combo->setFocus(Qt::TabFocusReason);
        typeOver(second);
        for (int i = 0; i < 20 && focus() != q->query; ++i) {
            press(Qt::Key_Return);
            ASSERT_TRUE(inside(w, focus())) << "Enter left the window: " << focusName().toStdString();
        }
        ASSERT_EQ(focus(), q->query);
        press(Qt::Key_Return);
        EXPECT_EQ(q->shown(), expected(second));
        EXPECT_EQ(q->queriedWith(box), second);
        combo->setFocus(Qt::TabFocusReason);
        typeOver(value);
        press(Qt::Key_F5);
        EXPECT_EQ(q->shown(), expected(value));
        EXPECT_EQ(q->queriedWith(box), value);
    });
    // Every report, 物资短缺表 and the document lists were among them.
    EXPECT_GT(queried.size(), 40) << queried.join(' ').toStdString();
    for (const char* title : {"当前库存表", "物资短缺表", "库存汇总表", "入库单查询", "出货单查询"})
        EXPECT_TRUE(queried.contains(QString::fromUtf8(title)))
            << title << " among " << queried.join(' ').toStdString();
    // The books leave rows out by a box in the core windows.
    for (const char* title : {"当前库存表", "库存汇总表", "入库单查询", "出货单查询"})
        EXPECT_TRUE(filtered.contains(QString::fromUtf8(title)))
            << title << ": " << filtered.join(' ').toStdString();
}

TEST_P(ClerkWalk, AReportByKeysSetABoxQueryDrillDownAndBack) {
    someBooks();
    goLive({{w1, g1, 10, 2}, {w2, g2, 5, 3}});
    receive(w1, {{g1, 4, 2}});
    start();
    main->runAction(QStringLiteral("actKCHZ"));  // 仓库汇总表
    auto* summary = qobject_cast<TfrmReport*>(main->activeChildWindow());
    ASSERT_TRUE(summary);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside(summary, focus()); }, 1000)) << focusName().toStdString();
    auto* box = child<QComboBox>(summary, "cbbCK");
    for (int i = 0; i < 30 && !inside(box, focus()); ++i) press(Qt::Key_Tab);
    ASSERT_TRUE(inside(box, focus())) << focusName().toStdString();
    typeOver(QStringLiteral("总仓"));
    press(Qt::Key_Q, Qt::AltModifier);
    QTest::qWait(200);
    ASSERT_EQ(summary->model().rowCount(), 1) << rowsOf(summary->model()).join('\n').toStdString();
    // To the rows, and Enter drills down to the detail of that warehouse.
    auto* grid = child<QTableView>(summary, "dbgrd1");
    for (int i = 0; i < 30 && focus() != grid; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focus(), grid);
    press(Qt::Key_Return);
    auto* detail = qobject_cast<TfrmReport*>(main->activeChildWindow());
    ASSERT_TRUE(detail && detail != summary);
    EXPECT_GT(detail->model().rowCount(), 0);
    shot(main.get(), "clerk-report-drilled");
    // Esc closes the detail; the summary has the keyboard again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside(detail, focus()); }, 1000)) << focusName().toStdString();
    QPointer<TfrmReport> gone = detail;
    press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(main->activeChildWindow(), summary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inside(summary, focus()); }, 1000)) << focusName().toStdString();
    EXPECT_EQ(summary->model().rowCount(), 1);
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
}

// ---- Record dialogs: start in a box, keep what is typed ----

// The first box that takes typing as it is (not a look-up's, not a check box).
bool takesTyping(QWidget* w) {
    if (!w || isLookupEdit(w)) return false;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget());
    return qobject_cast<QSpinBox*>(w) != nullptr;
}

// A value for the box: a figure where it takes figures, else its text grown.
QString valueFor(QWidget* w) {
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return QString::number(s->value() < s->maximum() ? s->value() + 1 : s->value() - 1);
    auto* e = qobject_cast<QLineEdit*>(w);
    if (e->validator()) return QStringLiteral("2000");
    return e->text().isEmpty() ? QStringLiteral("新值") : e->text() + QStringLiteral("新");
}

struct DialogSeen {
    QString what;
    bool typed = false;
};

// In a record dialog: the focus starts in a box; the first box that takes
// typing gets a value, and Enter walks on and saves it.
void keepWhatIsTyped(QDialog* d, Database& db, ScriptedMessages& msgs, DialogSeen& seen) {
    // Enter walks on; a memo keeps its Enter, and Tab leaves it.
    auto next = [] {
        const bool memo = qobject_cast<QPlainTextEdit*>(focus()) || qobject_cast<QTextEdit*>(focus());
        press(memo ? Qt::Key_Tab : Qt::Key_Return);
    };
    auto* e = qobject_cast<TfrmBaseEdit*>(d);
    ASSERT_TRUE(e) << d->metaObject()->className();
    seen.what = QString::fromUtf8(d->metaObject()->className()) + QLatin1Char(' ') + d->windowTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus() && focus()->window() == d; }, 1000))
        << focusName().toStdString();
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(focus()) && !qobject_cast<QCheckBox*>(focus()))
        << "starts on a button: " << focusName().toStdString();
    QWidget* start = focus();
    for (int i = 0; i < 30 && !takesTyping(focus()) && !qobject_cast<QPushButton*>(focus()); ++i) next();
    if (!takesTyping(focus())) {
        d->reject();
        return;
    }
    const QString table = e->tableName();
    const QString value = valueFor(focus());
    const auto before = tableRows(db, table);
    const auto entries = [&] {
        return db.scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '修改并保存记录'").toInt();
    };
    const int logged = entries();
    typeOver(value);
    msgs.answers.enqueue(false);  // 保存成功是否继续新增！
    for (int i = 0; i < 40 && d->isVisible(); ++i) next();
    EXPECT_FALSE(d->isVisible()) << "not saved: " << msgs.infos.join('|').toStdString() << " from "
                                 << start->objectName().toStdString();
    EXPECT_TRUE(aCellBecame(before, tableRows(db, table), value))
        << value.toStdString() << " not stored in " << table.toStdString();
    EXPECT_EQ(entries(), logged + 1) << "one entry for the change";
    seen.typed = true;
}

TEST_P(ClerkWalk, EveryRecordDialogStartsInABoxAndKeepsWhatIsTyped) {
    someBooks();
    db().exec("INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) VALUES (?, ?, 1, 2, 2, 1)",
              {w1, g1});
    start();
    QList<DialogSeen> seen;
    forEveryTabWindow(
        [&](const ActionDef&, QWidget* w) {
            auto* list = qobject_cast<TfrmBaseList*>(w);
            if (!list || qobject_cast<TfrmDocumentList*>(w)) return;
            SCOPED_TRACE(list->windowTitle().toStdString());
            auto open = [&](QPushButton* b) {
                if (!b || !b->isVisible() || !b->isEnabled()) return;
                SCOPED_TRACE(b->text().toStdString());
                DialogSeen s;
                whenModal([&](QDialog* d) {
                    // Untouched, Esc leaves it without a question.
                    const int asked = int(msgs.questions.size());
                    keepWhatIsTyped(d, db(), msgs, s);
                    if (d->isVisible()) {
                        press(Qt::Key_Escape);
                        EXPECT_EQ(msgs.questions.size(), asked);
                    }
                    if (d->isVisible()) d->reject();
                });
                b->click();
                cancelPendingModalHandlers();
                if (!s.what.isEmpty()) seen << s;
            };
            // The last row: the first may be a record kept by the system (the retail customer).
            if (list->model().rowCount() > 0) {
                list->setCurrentRow(list->model().rowCount() - 1);
                open(list->findChild<QPushButton*>(QStringLiteral("btnEdit")));
            }
            // The balance dialogs of the lists.
            for (const char* name : {"btnQCYE", "Button1"}) {
                if (auto* b = list->findChild<QPushButton*>(QString::fromUtf8(name));
                    b && list->model().rowCount() > 0) {
                    list->setCurrentRow(list->model().rowCount() - 1);
                    open(b);
                }
            }
            // A new record: the focus starts in a box, and Esc leaves it unasked.
            if (auto* add = list->findChild<QPushButton*>(QStringLiteral("btnAddNew"));
                add && add->isVisible() && add->isEnabled()) {
                bool opened = false;
                const int asked = int(msgs.questions.size());
                whenModal([&](QDialog* d) {
                    opened = true;
                    ASSERT_TRUE(QTest::qWaitFor([&] { return focus() && focus()->window() == d; }, 1000));
                    EXPECT_FALSE(qobject_cast<QPushButton*>(focus())) << focusName().toStdString();
                    press(Qt::Key_Escape);
                    if (d->isVisible()) d->reject();
                });
                add->click();
                cancelPendingModalHandlers();
                EXPECT_TRUE(opened);
                EXPECT_EQ(msgs.questions.size(), asked) << msgs.questions.join('|').toStdString();
            }
        },
        [&](QDialog* d) {
            // Dialogs the action table opens by themselves (系统参数, 企业信息).
            if (!qobject_cast<TfrmBaseEdit*>(d)) return;
            DialogSeen s;
            keepWhatIsTyped(d, db(), msgs, s);
            seen << s;
        });
    QStringList typed;
    for (const DialogSeen& s : seen) {
        if (s.typed) typed << s.what;
    }
    for (const char* kind :
         {"TfrmXJQCYE", "TfrmEditYSYFYE", "TfrmEditProduct", "TfrmEditCompany", "TfrmEditAccount",
          "TfrmEditCode", "TfrmEditQCKC", "TfrmSystemEdit", "TfrmCompanyInfo"}) {
        EXPECT_TRUE(
            std::any_of(typed.begin(), typed.end(),
                        [&](const QString& s) { return s.startsWith(QStringLiteral("lanyi::") + kind); }))
            << kind << " among\n"
            << typed.join('\n').toStdString();
    }
}

// ---- The log: one entry for every add, change and delete ----

TEST_P(ClerkWalk, EveryListsAddChangeAndDeleteWritesOneLogEntry) {
    someBooks();
    start();
    QStringList done;
    forEveryTabWindow([&](const ActionDef&, QWidget* w) {
        auto* list = qobject_cast<TfrmBaseList*>(w);
        if (!list || qobject_cast<TfrmDocumentList*>(w)) return;
        auto* add = list->findChild<QPushButton*>(QStringLiteral("btnAddNew"));
        if (!add || !add->isVisible() || !add->isEnabled()) return;
        SCOPED_TRACE(list->windowTitle().toStdString());
        const QString table = list->tableName();
        const int rows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        const int added = logCount("新增并保存记录"), changed = logCount("修改并保存记录"),
                  deleted = logCount("删除记录");
        // Two records, 是 to "继续新增" after the first: every box typed in
        // by keys, a look-up's record picked with F4 and Enter.
        int n = 0;
        auto fill = [&](TfrmBaseEdit* d) {
            ++n;
            const QString text = QStringLiteral("新%1").arg(rows + n);
            for (int i = 0; i < 40 && !qobject_cast<QPushButton*>(focus()); ++i) {
                QWidget* f = focus();
                if (isLookupEdit(f) && qobject_cast<QLineEdit*>(f)->text().isEmpty()) {
                    // The n-th record of the picker for the n-th record added,
                    // once the picker has the keyboard.
                    whenModal(
                        [n](QDialog* picker) {
                            EXPECT_TRUE(QTest::qWaitFor(
                                [&] { return focus() && focus()->window() == picker; }, 1000));
                            for (int k = 1; k < n; ++k) QTest::keyClick(focus(), Qt::Key_Down);
                            QTest::keyClick(focus(), Qt::Key_Return);
                        },
                        d);
                    press(Qt::Key_F4);
                    // The dialog has the keyboard again once the picker closed.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return focus() && focus()->window() == d; }, 1000));
                } else if (auto* e = qobject_cast<QLineEdit*>(f);
                           e && !isLookupEdit(f) && !e->isReadOnly() && e->text().isEmpty()) {
                    typeOver(e->validator() ? QStringLiteral("1") : text);
                }
                press(Qt::Key_Return);
            }
            ASSERT_TRUE(qobject_cast<QPushButton*>(focus())) << focusName().toStdString();
        };
        whenModal([&](QDialog* d) {
            auto* e = qobject_cast<TfrmBaseEdit*>(d);
            ASSERT_TRUE(e);
            ASSERT_TRUE(QTest::qWaitFor([&] { return focus() && focus()->window() == d; }, 1000));
            fill(e);
            msgs.answers.enqueue(true);  // 保存成功是否继续新增！ 是
            press(Qt::Key_Return);
            ASSERT_TRUE(d->isVisible()) << msgs.infos.join('|').toStdString();
            fill(e);
            msgs.answers.enqueue(false);
            press(Qt::Key_Return);
            EXPECT_FALSE(d->isVisible()) << msgs.infos.join('|').toStdString();
            if (d->isVisible()) d->reject();
        });
        add->click();
        cancelPendingModalHandlers();
        ASSERT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), rows + 2)
            << msgs.infos.join('|').toStdString();
        EXPECT_EQ(logCount("新增并保存记录"), added + 2);

        // A change of the last row.
        list->setCurrentRow(list->model().rowCount() - 1);
        whenModal([&](QDialog* d) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return focus() && focus()->window() == d; }, 1000));
            for (int i = 0; i < 30 && !takesTyping(focus()); ++i) press(Qt::Key_Return);
            ASSERT_TRUE(takesTyping(focus()));
            typeOver(valueFor(focus()));
            for (int i = 0; i < 40 && d->isVisible(); ++i) press(Qt::Key_Return);
            if (d->isVisible()) d->reject();
        });
        child<QPushButton>(list, "btnEdit")->click();
        cancelPendingModalHandlers();
        EXPECT_EQ(logCount("修改并保存记录"), changed + 1) << msgs.infos.join('|').toStdString();

        // The delete of it.
        msgs.answers.enqueue(true);  // 确定要删除吗
        child<QPushButton>(list, "btnDelete")->click();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), rows + 1)
            << msgs.infos.join('|').toStdString();
        EXPECT_EQ(logCount("删除记录"), deleted + 1);
        done << list->windowTitle();
    });
    for (const char* title : {"部门", "员工", "货品类别", "货品资料", "仓库", "往来单位", "出入库类型",
                              "帐户", "期初库存", "用户", "用户角色"})
        EXPECT_TRUE(done.contains(QString::fromUtf8(title)))
            << title << " among " << done.join(' ').toStdString();
}

LANYI_INSTANTIATE_ENGINES(ClerkWalk);

}  // namespace
