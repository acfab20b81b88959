#pragma once
// A shop ready for the counter: the retail warehouse 门市库 with ten of 1001
// (retail 10, cost 6) and twenty of 1002 (retail 3.5, cost 2), the cash
// account 现金, a round-off limit of 1, live in 2026 period 6.

#include "support/books.h"

namespace lanyi::test {

class PosBooks : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        w = warehouse("门市库");
        cash = account("现金");
        a = product("1001");
        b = product("1002");
        db().exec("UPDATE 货品表 SET 零售价 = 10 WHERE ID = ?", {a});
        db().exec("UPDATE 货品表 SET 零售价 = 3.5 WHERE ID = ?", {b});
        db().exec("UPDATE 参数表 SET 零售仓库ID = ?, 零售帐户ID = ?, 抹零限额 = 1", {w, cash});
        goLive({{w, a, 10, 6}, {w, b, 20, 2}});
    }
    int count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toInt(); }

    int w = 0, cash = 0, a = 0, b = 0;
};

}  // namespace lanyi::test
