#pragma once
// An account set with its seeded print styles, a logged-in session, scripted message boxes, and sample data
// to print.

#include <QProcess>
#include <QTemporaryDir>

#include "data/session.h"
#include "printing/printdata.h"
#include "printing/printsession.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"

namespace lanyi::test {

class PrintDbTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().execute(QStringLiteral("UPDATE 企业信息表 SET 公司名称 = ?"),
                     {QStringLiteral("岚驿商贸有限公司")});
    }

    // A stock-in slip header as view入库单 shows it, and n lines.
    static RowListDataSet billHeader() {
        return RowListDataSet(
            {"ID", "单号", "日期", "仓库", "往来单位", "部门", "业务类型", "操作员", "审核人", "备注"},
            {{7, "RK20090305001", "2009-03-05", "一号库", "东方贸易", "采购部", "采购入库", "管理员",
              "张会计", "按合同到货"}});
    }
    static RowListDataSet billLines(int n) {
        QList<QVariantList> rows;
        for (int i = 1; i <= n; ++i) {
            rows << QVariantList{i,
                                 QStringLiteral("HP%1").arg(i, 4, 10, QChar('0')),
                                 QStringLiteral("办公用纸%1号").arg(i),
                                 "A4",
                                 "包",
                                 double(i),
                                 12.5,
                                 12.5 * i,
                                 QString()};
        }
        return RowListDataSet({"ID", "货品编号", "货品名称", "规格", "单位", "数量", "单价", "金额", "备注"},
                              rows);
    }

    // Text of a PDF as pdftotext extracts it (layout kept).
    static QString pdfText(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    ScriptedMessages messages;
    // Who prints: the company and user of the test's session.
    PrintIdentity identity() { return PrintIdentity::of(&session()); }
};

}  // namespace lanyi::test
