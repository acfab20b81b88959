-- Account-set database: one company's books for one year.
-- Type words in braces are replaced per engine by the script runner.

CREATE TABLE 企业信息表 (
    ID {ID},
    公司名称 TEXT,
    电话 TEXT,
    传真 TEXT,
    地址 TEXT,
    邮编 TEXT,
    Email TEXT,
    网址 TEXT,
    开户银行 TEXT,
    银行帐号 TEXT,
    税号 TEXT,
    联系人 TEXT,
    手机 TEXT,
    当前年度 INTEGER NOT NULL DEFAULT 0,
    当前期间 INTEGER NOT NULL DEFAULT 0,
    期初 INTEGER NOT NULL DEFAULT 0,
    盘点 INTEGER NOT NULL DEFAULT 0
)
GO

CREATE TABLE 参数表 (
    ID {ID},
    允许负库存 INTEGER NOT NULL DEFAULT 0,
    小数点位数 INTEGER NOT NULL DEFAULT 2,
    允许修改出库价 INTEGER NOT NULL DEFAULT 0,
    零售仓库ID INTEGER NOT NULL DEFAULT 0,
    零售帐户ID INTEGER NOT NULL DEFAULT 0,
    抹零限额 {MONEY} NOT NULL DEFAULT 0,
    小票头 TEXT,
    小票尾 TEXT,
    -- Minutes without keyboard or mouse before the screen locks; 0 never.
    空闲锁屏分钟 INTEGER NOT NULL DEFAULT 0,
    -- shows the purchase, sales and finance menus and navigation sections
    启用采购销售财务 INTEGER NOT NULL DEFAULT 0,
    -- the line dialog proposes the last price with the document's partner
    单价取往来单位最近价格 INTEGER NOT NULL DEFAULT 0
)
GO

CREATE TABLE 帐套信息表 (
    ID {ID},
    年度 INTEGER NOT NULL,
    期间 INTEGER NOT NULL,
    起始日期 {DATE},
    终止日期 {DATE}
)
GO

CREATE UNIQUE INDEX UX_帐套信息表_1 ON 帐套信息表 (年度, 期间)
GO

CREATE TABLE 系统日志 (
    ID {ID},
    时间 {DATETIME},
    模块 TEXT,
    操作 TEXT,
    用户 TEXT
)
GO

CREATE TABLE 用户表 (
    ID {ID},
    用户名 TEXT NOT NULL,
    密码 TEXT,
    角色ID INTEGER NOT NULL DEFAULT 0,
    排序 INTEGER
)
GO

CREATE UNIQUE INDEX UX_用户表_1 ON 用户表 (用户名)
GO

CREATE TABLE 角色表 (
    ID {ID},
    角色代码 TEXT,
    角色名称 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 权限表 (
    ID {ID},
    角色ID INTEGER NOT NULL,
    模块名称 TEXT NOT NULL,
    有权限 INTEGER NOT NULL DEFAULT 0,
    类别 TEXT
)
GO

CREATE UNIQUE INDEX UX_权限表_角色 ON 权限表 (角色ID, 模块名称)
GO

CREATE TABLE 打印表 (
    ID {ID},
    类别 TEXT,
    样式名称 TEXT,
    文件 {BLOB},
    系统 INTEGER NOT NULL DEFAULT 0,
    固定行打印 INTEGER NOT NULL DEFAULT 0,
    固定行数 INTEGER NOT NULL DEFAULT 0
)
GO

CREATE TABLE FormInfo (
    ID {ID},
    formname VARCHAR(50),
    "left" INTEGER,
    "top" INTEGER,
    width INTEGER,
    height INTEGER
)
GO

CREATE TABLE 表格宽度 (
    ID {ID},
    名称 VARCHAR(30),
    列数 INTEGER NOT NULL DEFAULT 0,
    列宽 VARCHAR(4000)
)
GO

CREATE TABLE 表格显示 (
    ID {ID},
    表名 VARCHAR(30),
    字段 VARCHAR(50),
    显示名称 VARCHAR(50),
    显示 INTEGER NOT NULL DEFAULT 1
)
GO

CREATE TABLE 部门表 (
    ID {ID},
    部门代码 TEXT,
    部门名称 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 员工表 (
    ID {ID},
    员工代码 TEXT,
    员工姓名 TEXT,
    部门ID INTEGER NOT NULL DEFAULT 0,
    排序 INTEGER
)
GO

CREATE TABLE 仓库表 (
    ID {ID},
    仓库名称 TEXT,
    负责人 TEXT,
    地址 TEXT,
    电话 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 货品类别表 (
    ID {ID},
    类别名称 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 出入库类型表 (
    ID {ID},
    出入库类型 TEXT,
    出入库 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 收支类型表 (
    ID {ID},
    收支类型 TEXT,
    收支 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 币种表 (
    ID {ID},
    货币代码 TEXT,
    货币名称 TEXT,
    货币符号 TEXT,
    货币汇率 {MONEY} NOT NULL DEFAULT 1,
    排序 INTEGER
)
GO

CREATE TABLE 结算方式表 (
    ID {ID},
    结算方式代码 TEXT,
    结算方式名称 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 项目表 (
    ID {ID},
    项目代码 TEXT,
    项目名称 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 常用摘要表 (
    ID {ID},
    摘要代码 TEXT,
    摘要内容 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 支票用途表 (
    ID {ID},
    用途代码 TEXT,
    支票用途 TEXT,
    排序 INTEGER
)
GO

CREATE TABLE 货品表 (
    ID {ID},
    货品编号 TEXT,
    货品名称 TEXT,
    类别ID INTEGER NOT NULL DEFAULT 0,
    条形码 TEXT,
    规格 TEXT,
    型号 TEXT,
    颜色 TEXT,
    单位 TEXT,
    库存上限 {MONEY} NOT NULL DEFAULT 0,
    库存下限 {MONEY} NOT NULL DEFAULT 0,
    体积 TEXT,
    重量 TEXT,
    材质 TEXT,
    等级 TEXT,
    生产厂家 TEXT,
    备注 TEXT,
    停用 INTEGER NOT NULL DEFAULT 0,
    采购价 {MONEY} NOT NULL DEFAULT 0,
    批发价 {MONEY} NOT NULL DEFAULT 0,
    零售价 {MONEY} NOT NULL DEFAULT 0,
    排序 INTEGER
)
GO

CREATE INDEX IX_货品表_编号 ON 货品表 (货品编号)
GO

CREATE INDEX IX_货品表_条形码 ON 货品表 (条形码)
GO

-- Codes and bar codes are looked up ignoring case.
CREATE INDEX IX_货品表_编号小写 ON 货品表 (lower(货品编号))
GO

CREATE INDEX IX_货品表_条形码小写 ON 货品表 (lower(条形码))
GO

-- A bar code is one product's, case and surrounding blanks ignored as the scan
-- ignores them: two workstations cannot both save one.
CREATE UNIQUE INDEX UX_货品表_条形码 ON 货品表 (lower(trim(条形码))) WHERE trim(条形码) <> ''
GO

CREATE INDEX IX_货品表_排序 ON 货品表 (停用, 排序, ID)
GO

CREATE TABLE 往来单位表 (
    ID {ID},
    单位代码 TEXT,
    单位名称 TEXT,
    单位地址 TEXT,
    开户银行 TEXT,
    银行帐号 TEXT,
    电话 TEXT,
    传真 TEXT,
    邮编 TEXT,
    供应商 INTEGER NOT NULL DEFAULT 0,
    客户 INTEGER NOT NULL DEFAULT 0,
    外协厂商 INTEGER NOT NULL DEFAULT 0,
    排序 INTEGER
)
GO

CREATE INDEX IX_往来单位表_代码 ON 往来单位表 (lower(单位代码))
GO

CREATE TABLE 帐户表 (
    ID {ID},
    帐户代码 TEXT,
    帐户名称 TEXT,
    帐户类型 TEXT,
    开户银行 TEXT,
    银行帐号 TEXT,
    币种ID INTEGER NOT NULL DEFAULT 0,
    排序 INTEGER
)
GO

CREATE TABLE 当前库存表 (
    ID {ID},
    仓库ID INTEGER NOT NULL,
    货品ID INTEGER NOT NULL,
    数量 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX UX_当前库存表_1 ON 当前库存表 (仓库ID, 货品ID)
GO

CREATE TABLE 库存汇总表 (
    ID {ID},
    年度 INTEGER NOT NULL,
    期间 INTEGER NOT NULL,
    货品ID INTEGER NOT NULL,
    仓库ID INTEGER NOT NULL,
    期初数量 {MONEY} NOT NULL DEFAULT 0,
    期初金额 {MONEY} NOT NULL DEFAULT 0,
    入库数量 {MONEY} NOT NULL DEFAULT 0,
    入库金额 {MONEY} NOT NULL DEFAULT 0,
    出库数量 {MONEY} NOT NULL DEFAULT 0,
    出库金额 {MONEY} NOT NULL DEFAULT 0,
    结存数量 {MONEY} NOT NULL DEFAULT 0,
    结存金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX UX_库存汇总表_1 ON 库存汇总表 (年度, 期间, 仓库ID, 货品ID)
GO

CREATE TABLE 库存明细表 (
    ID {ID},
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    主表ID INTEGER NOT NULL DEFAULT 0,
    子表ID INTEGER NOT NULL DEFAULT 0,
    IOFlag INTEGER NOT NULL,
    业务类型 TEXT,
    单号 TEXT,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    仓库ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    货品ID INTEGER NOT NULL DEFAULT 0,
    业务员ID INTEGER NOT NULL DEFAULT 0,
    入库数量 {MONEY} NOT NULL DEFAULT 0,
    入库单价 {MONEY} NOT NULL DEFAULT 0,
    入库金额 {MONEY} NOT NULL DEFAULT 0,
    出库数量 {MONEY} NOT NULL DEFAULT 0,
    出库单价 {MONEY} NOT NULL DEFAULT 0,
    出库金额 {MONEY} NOT NULL DEFAULT 0,
    销售单价 {MONEY} NOT NULL DEFAULT 0,
    销售金额 {MONEY} NOT NULL DEFAULT 0,
    销售折扣 {MONEY} NOT NULL DEFAULT 0,
    退货单价 {MONEY} NOT NULL DEFAULT 0,
    退货金额 {MONEY} NOT NULL DEFAULT 0,
    结存数量 {MONEY} NOT NULL DEFAULT 0,
    结存单价 {MONEY} NOT NULL DEFAULT 0,
    结存金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE INDEX IX_库存明细表_单号 ON 库存明细表 (单号)
GO

CREATE INDEX IX_库存明细表_期间 ON 库存明细表 (年度, 期间, 货品ID)
GO

-- The last known cost of a product in a warehouse is its latest receipt there.
CREATE INDEX IX_库存明细表_库存 ON 库存明细表 (仓库ID, 货品ID)
GO

-- The date-range reports read a range of the journal.
CREATE INDEX IX_库存明细表_日期 ON 库存明细表 (日期)
GO

CREATE TABLE 期初库存表 (
    ID {ID},
    仓库ID INTEGER NOT NULL,
    货品ID INTEGER NOT NULL,
    数量 {MONEY} NOT NULL DEFAULT 0,
    成本价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    排序 INTEGER
)
GO

CREATE INDEX IX_期初库存表_1 ON 期初库存表 (仓库ID, 货品ID)
GO

CREATE TABLE 当前帐户表 (
    ID {ID},
    帐户ID INTEGER NOT NULL,
    金额 {MONEY} NOT NULL DEFAULT 0,
    -- the balance at go-live; the ledger check compares 金额 with it plus the money journal
    期初金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX UX_当前帐户表_1 ON 当前帐户表 (帐户ID)
GO

CREATE TABLE 当前应收应付表 (
    ID {ID},
    单位ID INTEGER NOT NULL,
    应收款 {MONEY} NOT NULL DEFAULT 0,
    应付款 {MONEY} NOT NULL DEFAULT 0,
    -- the balances at go-live, for the ledger check
    期初应收 {MONEY} NOT NULL DEFAULT 0,
    期初应付 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX UX_当前应收应付表_1 ON 当前应收应付表 (单位ID)
GO

CREATE TABLE 帐户收支明细表 (
    ID {ID},
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    单号 TEXT,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    帐户ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    收支 TEXT,
    收支类型 TEXT,
    收入金额 {MONEY} NOT NULL DEFAULT 0,
    支出金额 {MONEY} NOT NULL DEFAULT 0,
    收入抹零 {MONEY} NOT NULL DEFAULT 0,
    支出抹零 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT
)
GO

CREATE INDEX IX_帐户收支明细表_单号 ON 帐户收支明细表 (单号)
GO

CREATE TABLE 日记帐 (
    ID {ID},
    帐户ID INTEGER NOT NULL DEFAULT 0,
    日期 {DATE},
    摘要 TEXT,
    借方金额 {MONEY} NOT NULL DEFAULT 0,
    贷方金额 {MONEY} NOT NULL DEFAULT 0,
    已勾对 INTEGER NOT NULL DEFAULT 0,
    项目ID INTEGER NOT NULL DEFAULT 0,
    结算方式ID INTEGER NOT NULL DEFAULT 0,
    票据号 TEXT
)
GO

CREATE TABLE 对帐单 (
    ID {ID},
    帐户ID INTEGER NOT NULL DEFAULT 0,
    日期 {DATE},
    摘要 TEXT,
    借方金额 {MONEY} NOT NULL DEFAULT 0,
    贷方金额 {MONEY} NOT NULL DEFAULT 0,
    已勾对 INTEGER NOT NULL DEFAULT 0,
    项目ID INTEGER NOT NULL DEFAULT 0,
    结算方式ID INTEGER NOT NULL DEFAULT 0,
    票据号 TEXT
)
GO

CREATE TABLE 入库单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    业务类型 TEXT,
    总金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX UX_入库单_1 ON 入库单 (单号)
GO

CREATE TABLE 入库单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER
)
GO

CREATE INDEX IX_入库单子表_单号 ON 入库单子表 (单号)
GO

CREATE TABLE 出库单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    业务类型 TEXT,
    总金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX UX_出库单_1 ON 出库单 (单号)
GO

CREATE TABLE 出库单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER
)
GO

CREATE INDEX IX_出库单子表_单号 ON 出库单子表 (单号)
GO

CREATE TABLE 调拨单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    调出仓库ID INTEGER NOT NULL DEFAULT 0,
    调入仓库ID INTEGER NOT NULL DEFAULT 0,
    业务类型 TEXT,
    总金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX UX_调拨单_1 ON 调拨单 (单号)
GO

CREATE TABLE 调拨单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER
)
GO

CREATE INDEX IX_调拨单子表_单号 ON 调拨单子表 (单号)
GO

CREATE TABLE 组装拆卸单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    业务类型 TEXT,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX UX_组装拆卸单_1 ON 组装拆卸单 (单号)
GO

CREATE TABLE 组装拆卸单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER
)
GO

CREATE INDEX IX_组装拆卸单子表_单号 ON 组装拆卸单子表 (单号)
GO

CREATE TABLE 盘点单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    业务类型 TEXT,
    总金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX UX_盘点单_1 ON 盘点单 (单号)
GO

CREATE TABLE 盘点单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER,
    帐面数量 {MONEY} NOT NULL DEFAULT 0,
    帐面金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE INDEX IX_盘点单子表_单号 ON 盘点单子表 (单号)
GO

CREATE TABLE 采购收货单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    业务员ID INTEGER NOT NULL DEFAULT 0,
    总金额 {MONEY} NOT NULL DEFAULT 0,
    业务类型 TEXT
)
GO

CREATE UNIQUE INDEX UX_采购收货单_1 ON 采购收货单 (单号)
GO

CREATE TABLE 采购收货单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER
)
GO

CREATE INDEX IX_采购收货单子表_单号 ON 采购收货单子表 (单号)
GO

CREATE TABLE 采购退货单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    业务员ID INTEGER NOT NULL DEFAULT 0,
    总金额 {MONEY} NOT NULL DEFAULT 0,
    业务类型 TEXT
)
GO

CREATE UNIQUE INDEX UX_采购退货单_1 ON 采购退货单 (单号)
GO

CREATE TABLE 采购退货单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER
)
GO

CREATE INDEX IX_采购退货单子表_单号 ON 采购退货单子表 (单号)
GO

CREATE TABLE 销售出货单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    业务员ID INTEGER NOT NULL DEFAULT 0,
    总金额 {MONEY} NOT NULL DEFAULT 0,
    业务类型 TEXT
)
GO

CREATE UNIQUE INDEX UX_销售出货单_1 ON 销售出货单 (单号)
GO

CREATE TABLE 销售出货单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER,
    成本价 {MONEY} NOT NULL DEFAULT 0,
    成本金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE INDEX IX_销售出货单子表_单号 ON 销售出货单子表 (单号)
GO

CREATE TABLE 销售退货单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    业务员ID INTEGER NOT NULL DEFAULT 0,
    总金额 {MONEY} NOT NULL DEFAULT 0,
    业务类型 TEXT
)
GO

CREATE UNIQUE INDEX UX_销售退货单_1 ON 销售退货单 (单号)
GO

CREATE TABLE 销售退货单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER,
    成本价 {MONEY} NOT NULL DEFAULT 0,
    成本金额 {MONEY} NOT NULL DEFAULT 0
)
GO

CREATE INDEX IX_销售退货单子表_单号 ON 销售退货单子表 (单号)
GO

CREATE TABLE 付款单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    帐户ID INTEGER NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    收支类型 TEXT
)
GO

CREATE UNIQUE INDEX UX_付款单_1 ON 付款单 (单号)
GO

CREATE TABLE 收款单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    帐户ID INTEGER NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    收支类型 TEXT
)
GO

CREATE UNIQUE INDEX UX_收款单_1 ON 收款单 (单号)
GO

CREATE TABLE POS单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    帐户ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    总金额 {MONEY} NOT NULL DEFAULT 0,
    抹零金额 {MONEY} NOT NULL DEFAULT 0,
    应收金额 {MONEY} NOT NULL DEFAULT 0,
    折扣金额 {MONEY} NOT NULL DEFAULT 0,
    单据类型 INTEGER NOT NULL DEFAULT 0,
    备注 TEXT
)
GO

CREATE UNIQUE INDEX UX_POS单_1 ON POS单 (单号)
GO

CREATE TABLE POS单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    折扣 {MONEY} NOT NULL DEFAULT 0,
    实价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    成本价 {MONEY} NOT NULL DEFAULT 0,
    成本金额 {MONEY} NOT NULL DEFAULT 0,
    排序 INTEGER
)
GO

CREATE INDEX IX_POS单子表_单号 ON POS单子表 (单号)
GO

CREATE VIEW view员工表 AS
SELECT e.*, d.部门名称 AS 所属部门
FROM 员工表 e LEFT JOIN 部门表 d ON d.ID = e.部门ID
GO

CREATE VIEW view货品表 AS
SELECT p.*, c.类别名称 AS 类别
FROM 货品表 p LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view帐户表 AS
SELECT a.*, b.货币名称 AS 币种
FROM 帐户表 a LEFT JOIN 币种表 b ON b.ID = a.币种ID
GO

CREATE VIEW view用户表 AS
-- The password hash stays out of every list.
SELECT u.ID, u.用户名, u.角色ID, u.排序, r.角色名称 AS 角色
FROM 用户表 u LEFT JOIN 角色表 r ON r.ID = u.角色ID
GO

CREATE VIEW view参数表 AS
SELECT p.*, w.仓库名称 AS 零售仓库, a.帐户名称 AS 零售帐户
FROM 参数表 p LEFT JOIN 仓库表 w ON w.ID = p.零售仓库ID LEFT JOIN 帐户表 a ON a.ID = p.零售帐户ID
GO

CREATE VIEW view当前库存表 AS
SELECT s.ID, s.仓库ID, s.货品ID, s.数量, s.金额, w.仓库名称, w.仓库名称 AS 仓库, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 当前库存表 s LEFT JOIN 仓库表 w ON w.ID = s.仓库ID LEFT JOIN 货品表 p ON p.ID = s.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view当前帐户表 AS
SELECT s.ID, s.帐户ID, s.金额, a.帐户名称 AS 帐户, a.帐户代码, a.帐户类型
FROM 当前帐户表 s LEFT JOIN 帐户表 a ON a.ID = s.帐户ID
GO

CREATE VIEW view当前应收应付表 AS
SELECT s.ID, s.单位ID, s.应收款, s.应付款, u.单位名称 AS 往来单位, u.单位代码
FROM 当前应收应付表 s LEFT JOIN 往来单位表 u ON u.ID = s.单位ID
GO

CREATE VIEW view期初库存表 AS
SELECT s.*, w.仓库名称, w.仓库名称 AS 仓库, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 期初库存表 s LEFT JOIN 仓库表 w ON w.ID = s.仓库ID LEFT JOIN 货品表 p ON p.ID = s.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view库存汇总表 AS
SELECT s.*, w.仓库名称 AS 仓库, w.仓库名称, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 库存汇总表 s LEFT JOIN 仓库表 w ON w.ID = s.仓库ID LEFT JOIN 货品表 p ON p.ID = s.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

-- Partner 0 is the retail customer on counter rows (and their cost adjustments) only; elsewhere it means none.
CREATE VIEW view库存明细表 AS
SELECT m.*, d.部门名称 AS 部门, w.仓库名称 AS 仓库, u.用户名 AS 操作员, e.员工姓名 AS 业务员, o.单位名称 AS 对方单位, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 库存明细表 m LEFT JOIN 部门表 d ON d.ID = m.部门ID LEFT JOIN 仓库表 w ON w.ID = m.仓库ID LEFT JOIN 用户表 u ON u.ID = m.操作员ID
LEFT JOIN 员工表 e ON e.ID = m.业务员ID LEFT JOIN 往来单位表 o ON o.ID = m.往来单位ID AND (m.往来单位ID <> 0 OR m.IOFlag IN (9, 10) OR (m.IOFlag = 11 AND m.单号 LIKE 'POS%'))
LEFT JOIN 货品表 p ON p.ID = m.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view物资超储表 AS
-- Stock above the product's upper limit (a limit of 0 means none).
SELECT s.货品ID, s.仓库ID, w.仓库名称 AS 仓库, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别, s.数量, s.金额, p.库存上限, s.数量 - p.库存上限 AS 超储数量
FROM 当前库存表 s LEFT JOIN 仓库表 w ON w.ID = s.仓库ID LEFT JOIN 货品表 p ON p.ID = s.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
WHERE p.库存上限 > 0 AND s.数量 > p.库存上限
GO

-- Stock below the product's lower limit (a limit of 0 means none); a product
-- in use that never had stock is the most short of all, in every warehouse.
CREATE VIEW view物资短缺表 AS
SELECT s.货品ID, s.仓库ID, w.仓库名称 AS 仓库, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别, s.数量, s.金额, p.库存下限, p.库存下限 - s.数量 AS 短缺数量
FROM 当前库存表 s LEFT JOIN 仓库表 w ON w.ID = s.仓库ID LEFT JOIN 货品表 p ON p.ID = s.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
WHERE p.库存下限 > 0 AND s.数量 < p.库存下限
UNION ALL
SELECT p.ID, w.ID, w.仓库名称, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称, 0, 0, p.库存下限, p.库存下限
FROM 货品表 p CROSS JOIN 仓库表 w LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
WHERE p.库存下限 > 0 AND p.停用 = 0 AND NOT EXISTS (SELECT 1 FROM 当前库存表 s WHERE s.货品ID = p.ID)
GO

CREATE VIEW view帐户收支明细表 AS
SELECT m.*, o.单位名称 AS 对方单位, a.帐户名称 AS 帐户, d.部门名称 AS 部门, u.用户名 AS 操作员
FROM 帐户收支明细表 m LEFT JOIN 往来单位表 o ON o.ID = m.往来单位ID LEFT JOIN 帐户表 a ON a.ID = m.帐户ID
LEFT JOIN 部门表 d ON d.ID = m.部门ID LEFT JOIN 用户表 u ON u.ID = m.操作员ID
GO

CREATE VIEW view日记帐 AS
SELECT j.*, a.帐户名称 AS 帐户, x.项目名称 AS 项目, s.结算方式名称 AS 结算方式
FROM 日记帐 j LEFT JOIN 帐户表 a ON a.ID = j.帐户ID LEFT JOIN 项目表 x ON x.ID = j.项目ID LEFT JOIN 结算方式表 s ON s.ID = j.结算方式ID
GO

CREATE VIEW view对帐单 AS
SELECT j.*, a.帐户名称 AS 帐户, x.项目名称 AS 项目, s.结算方式名称 AS 结算方式
FROM 对帐单 j LEFT JOIN 帐户表 a ON a.ID = j.帐户ID LEFT JOIN 项目表 x ON x.ID = j.项目ID LEFT JOIN 结算方式表 s ON s.ID = j.结算方式ID
GO

CREATE VIEW view入库单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w.仓库名称 AS 仓库
FROM 入库单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID LEFT JOIN 仓库表 w ON w.ID = h.仓库ID
GO

CREATE VIEW view出库单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w.仓库名称 AS 仓库
FROM 出库单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID LEFT JOIN 仓库表 w ON w.ID = h.仓库ID
GO

CREATE VIEW view盘点单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w.仓库名称 AS 仓库
FROM 盘点单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID LEFT JOIN 仓库表 w ON w.ID = h.仓库ID
GO

CREATE VIEW view调拨单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w1.仓库名称 AS 调出仓库, w2.仓库名称 AS 调入仓库
FROM 调拨单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID
LEFT JOIN 仓库表 w1 ON w1.ID = h.调出仓库ID LEFT JOIN 仓库表 w2 ON w2.ID = h.调入仓库ID
GO

CREATE VIEW view组装拆卸单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w.仓库名称 AS 仓库, p.货品编号, p.货品名称, p.规格, p.单位
FROM 组装拆卸单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID
LEFT JOIN 仓库表 w ON w.ID = h.仓库ID LEFT JOIN 货品表 p ON p.ID = h.货品ID
GO

CREATE VIEW view采购收货单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w.仓库名称 AS 仓库, e.员工姓名 AS 业务员
FROM 采购收货单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID
LEFT JOIN 仓库表 w ON w.ID = h.仓库ID LEFT JOIN 员工表 e ON e.ID = h.业务员ID
GO

CREATE VIEW view采购退货单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w.仓库名称 AS 仓库, e.员工姓名 AS 业务员
FROM 采购退货单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID
LEFT JOIN 仓库表 w ON w.ID = h.仓库ID LEFT JOIN 员工表 e ON e.ID = h.业务员ID
GO

CREATE VIEW view销售出货单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w.仓库名称 AS 仓库, e.员工姓名 AS 业务员
FROM 销售出货单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID
LEFT JOIN 仓库表 w ON w.ID = h.仓库ID LEFT JOIN 员工表 e ON e.ID = h.业务员ID
GO

CREATE VIEW view销售退货单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w.仓库名称 AS 仓库, e.员工姓名 AS 业务员
FROM 销售退货单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID
LEFT JOIN 仓库表 w ON w.ID = h.仓库ID LEFT JOIN 员工表 e ON e.ID = h.业务员ID
GO

CREATE VIEW view付款单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, a.帐户名称 AS 帐户
FROM 付款单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID LEFT JOIN 帐户表 a ON a.ID = h.帐户ID
GO

CREATE VIEW view收款单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, a.帐户名称 AS 帐户
FROM 收款单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID LEFT JOIN 帐户表 a ON a.ID = h.帐户ID
GO

CREATE VIEW viewPOS单 AS
SELECT h.*, u.用户名 AS 收银员, w.仓库名称 AS 仓库, a.帐户名称 AS 帐户, o.单位名称 AS 往来单位
FROM POS单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 仓库表 w ON w.ID = h.仓库ID LEFT JOIN 帐户表 a ON a.ID = h.帐户ID LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID
GO

CREATE VIEW view入库单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 入库单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view出库单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 出库单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view调拨单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 调拨单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view组装拆卸单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 组装拆卸单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view盘点单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 盘点单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view采购收货单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 采购收货单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view采购退货单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 采购退货单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view销售出货单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 销售出货单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW view销售退货单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 销售退货单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

CREATE VIEW viewPOS单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM POS单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO

-- The schema version the set was made or last upgraded with.
CREATE TABLE 数据库版本 (
    ID {ID},
    版本 INTEGER NOT NULL
)
GO
