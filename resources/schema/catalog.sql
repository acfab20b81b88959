-- Catalog database shared by all account sets of one server.
-- One table per batch: the catalog check creates whichever of them is missing.
-- Type words in braces are replaced per engine by the script runner.

CREATE TABLE 岚驿帐套表 (
    帐套编号 VARCHAR(20) NOT NULL PRIMARY KEY,
    帐套名称 VARCHAR(30),
    数据库名称 VARCHAR(30),
    帐套类型 VARCHAR(10),
    默认帐套 INTEGER NOT NULL DEFAULT 0
)
GO

-- 路径 and 还原密码 are TEXT: a file path is often longer than 50 characters
-- and the restore password is kept as a hash. 备份标识 is the random
-- identifier of the row's entry in the file (empty for rows of older releases).
CREATE TABLE 数据备份表 (
    ID {ID},
    备份日期 {DATETIME} NOT NULL,
    路径 TEXT,
    备注 VARCHAR(50),
    数据库 VARCHAR(50),
    还原密码 TEXT,
    备份标识 VARCHAR(40)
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
    列宽 VARCHAR(200)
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

-- The schema version the catalog was made or last upgraded with.
CREATE TABLE 数据库版本 (
    ID {ID},
    版本 INTEGER NOT NULL
)
GO
