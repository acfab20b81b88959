#pragma once
// The account set's parameters (参数表) and company particulars (企业信息表):
// read, checked and written without windows, for the two dialogs and for
// lanyi-cli. Each table holds one row; a save writes it with bound values,
// so texts keep their quotes, semicolons and line breaks.

#include <QString>
#include <QStringList>

#include "data/auditlog.h"

namespace lanyi {

class Database;
class Session;

struct ParameterRecord {
    bool allowNegativeStock = false;  // 允许负库存
    bool allowEditOutPrice = false;   // 允许修改出库价
    int decimals = 2;                 // 小数点位数, 0 to 8
    int warehouseID = 0;              // 零售仓库ID
    QString warehouseName;            // 零售仓库 (shown only)
    int accountID = 0;                // 零售帐户ID
    QString accountName;              // 零售帐户 (shown only)
    double roundingLimit = 0;         // 抹零限额
    QString slipHeader;               // 小票头
    QString slipFooter;               // 小票尾
    int idleLockMinutes = 0;          // 空闲锁屏分钟: 0 never locks
    bool tradeEnabled = false;        // 启用采购销售财务: the purchase, sales and finance menus
    bool partnerLastPrice = false;    // 单价取往来单位最近价格

    static ParameterRecord read(Database& db);
};

inline constexpr int kMaxDecimals = 8;

// The refusal of a parameter save, or empty. The decimals are fixed once the
// books are live.
QString parameterInputError(Database& db, const ParameterRecord& changed);
// Checks and writes the parameters in one transaction, with the log entry
// when given; throws Refusal (with the reason) or DbError.
void saveParameters(Database& db, const ParameterRecord& changed, const AuditEntry* log = nullptr);

struct CompanyRecord {
    QString name, phone, fax, address, zip, email, web, bank, bankAccount, taxNumber, contact, mobile;
    int year = 0;
    int period = 0;
    bool openingDone = false;  // 期初
    bool stocktaking = false;  // 盘点

    static CompanyRecord read(Database& db);
};

// "请输入公司名称" or empty.
QString companyInputError(const CompanyRecord& changed);
// Writes the twelve particulars (never the book state), with the log entry
// when given; throws Refusal or DbError.
void saveCompany(Database& db, const CompanyRecord& changed, const AuditEntry* log = nullptr);

// ---- By name, for lanyi-cli ------------------------------------------------

// "名称=值" lines of both tables, the parameters first.
QStringList settingsLines(Database& db);
// The names `set` accepts: the columns of the two dialogs (零售仓库 and
// 零售帐户 take a name or code, looked up as the dialog does).
QStringList settingNames();
// The right a setting is changed under: "系统参数" or "企业信息".
QString settingModule(const QString& name);
// Sets one value by its name and saves as the dialogs do (logged under
// "系统参数" or "企业信息"); throws Refusal for an unknown name or a value
// out of range.
void setSetting(Session& session, const QString& name, const QString& value);

}  // namespace lanyi
