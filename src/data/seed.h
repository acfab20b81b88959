#pragma once
// What a new account set starts with: the fixed seed rows and the layout rows
// (grid widths, grid columns, print templates) shipped as data files.

#include <QString>

#include "data/database.h"

namespace lanyi {

// The administrator's first password; a setting whose default is empty.
QString initialAdminPassword();

// The seed rows, in their fixed order. The caller holds the transaction.
void insertSeedRows(Database& db, const QString& adminPassword);

struct LayoutSeedCounts {
    int widths = 0;
    int columns = 0;
    int templates = 0;
};

// Loads every *.json of <dir>/layout and <dir>/print.
//   layout/<grid>.json: {"widths": [{"名称", "列数", "列宽"}], "columns": [{"表名", "字段", "显示名称", "显示"}]}
//   print/<category>.json: [{"类别", "样式名称", "系统", "固定行打印", "固定行数", "文件"}]
// where "文件" is the template itself (any JSON value; stored as its compact text).
LayoutSeedCounts loadLayoutSeeds(Database& db, const QString& dir = QStringLiteral(":/seed"));

}  // namespace lanyi
