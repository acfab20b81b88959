/*
 * Holds the navigation panel's fixed tables: the sections with their buttons and central picture,
 * the bottom bar, the lock button and the banner. Each table is built once, on its first call,
 * into a function-local static and handed out by reference, so references and the pointers from
 * findNavSection stay valid for the program's lifetime. navigationActionNames flattens every table
 * into one list of distinct action names.
 */
#include "mainwindow/navtable.h"

namespace lanyi {

namespace {

// The {} given as picture in the bar tables is a null pointer, which fromUtf8 turns into an empty
// string.
NavButton b(const char* label, const char* action, const char* picture) {
    return {QString::fromUtf8(label), QString::fromUtf8(action), QString::fromUtf8(picture)};
}

// Append order is the order navSections returns: the offered sections (tags 4, 1, 2, 5, 12) first,
// then the withheld ones (6 to 11); tags do not follow position, so pages are found by tag, not by
// index.
QList<NavSection> build() {
    QList<NavSection> s;
    // Fields in declaration order: tag, caption, picture, offered, buttons, central; a trailing {}
    // leaves central with an empty action, meaning the page has no central picture.
    s.append({4,
              QStringLiteral("基础资料"),
              QStringLiteral("sec_master"),
              true,
              {b("部门机构", "actDepart", "depart"), b("员工档案", "actEmployee", "employee"),
               b("往来单位", "actCompany", "company"), b("货品类别", "ActProductType", "producttype"),
               b("货品", "actProduct", "product"), b("仓库", "actCK", "warehouse"),
               b("出入库类型", "actIOType", "iotype"), b("期初库存", "actQCKC", "openingstock")},
              {}});
    // The central picture runs actListStore, the same action as the first button of the reports
    // section, so both pass the same gate.
    s.append({1,
              QStringLiteral("库房管理"),
              QStringLiteral("sec_stock"),
              true,
              {b("入库单", "actInvoke", "stockin"), b("出库单", "actOutvoke", "stockout"),
               b("调拨单", "actChangeStore", "transfer"), b("组装拆卸单", "actZZCXD", "assembly"),
               b("盘点单", "actBillPDD", "stocktake"), b("启动盘点", "actStartPD", "stocktake_start"),
               b("结束盘点", "actEndPD", "stocktake_end"), b("月终结存", "actMonthEndproc", "monthend")},
              b("当前库存表", "actListStore", "central_stock")});
    // Its picture "sec_reports" is shared with the withheld report sections 9, 10 and 11.
    s.append(
        {2,
         QStringLiteral("仓库报表"),
         QStringLiteral("sec_reports"),
         true,
         {b("当前库存表", "actListStore", "rep_current"),
          b("库存分布状况表", "actListKCFB", "rep_distribution"),
          b("仓库汇总表", "actKCHZ", "rep_sum_warehouse"), b("部门汇总表", "actBMHZ", "rep_sum_depart"),
          b("往来单位汇总表", "actWLDWHZ", "rep_sum_company"),
          b("业务类型汇总表", "actYWLXHZ", "rep_sum_type"),
          b("商品汇总表", "actProductHZ", "rep_sum_product"), b("仓库明细表", "actKCMX", "rep_det_warehouse"),
          b("部门明细表", "actBMMX", "rep_det_depart"), b("往来单位明细表", "actWLDWMX", "rep_det_company"),
          b("业务类型明细表", "actYWLXMX", "rep_det_type"),
          b("商品明细表", "actProductMX", "rep_det_product"), b("物资超储表", "actHighStore", "rep_high"),
          b("物资短缺表", "actListLowStore", "rep_low")},
         {}});
    s.append({5,
              QStringLiteral("系统设置"),
              QStringLiteral("sec_system"),
              true,
              {b("系统参数", "actSystem", "parameters"), b("企业信息", "ActCompanyInfo", "companyinfo"),
               b("角色权限", "actActor", "roles"), b("用户管理", "actUser", "users"),
               b("修改密码", "ChangePWD", "password"), b("数据备份", "actBF", "backup"),
               b("数据恢复", "actHF", "restore")},
              {}});
    // Repeats actions of the base data and system sections under the same names, so each button
    // here passes the same permission as its twin.
    s.append({12,
              QStringLiteral("上线准备"),
              QStringLiteral("sec_setup"),
              true,
              {b("用户管理", "actUser", "users"), b("角色权限", "actActor", "roles"),
               b("企业信息", "ActCompanyInfo", "companyinfo"), b("部门机构", "actDepart", "depart"),
               b("员工档案", "actEmployee", "employee"), b("往来单位", "actCompany", "company"),
               b("货品类别", "ActProductType", "producttype"), b("货品", "actProduct", "product"),
               b("期初设置完成", "actQCOver", "golive"), b("期初库存", "actQCKC", "openingstock"),
               b("系统参数", "actSystem", "parameters"), b("仓库", "actCK", "warehouse"),
               b("出入库类型", "actIOType", "iotype")},
              {}});
    // Withheld: the main window hides the menus of these subsystems.
    s.append({6,
              QStringLiteral("采购管理"),
              QStringLiteral("sec_purchase"),
              false,
              {b("收货单", "actBillCGSHD", "stockin"), b("退货单", "actBillCGTHD", "stockout")},
              b("当前库存表", "actListStore", "central_stock")});
    s.append({7,
              QStringLiteral("销售管理"),
              QStringLiteral("sec_sales"),
              false,
              {b("出货单", "actBillXSCHD", "stockout"), b("退货单", "actBillXSTHD", "stockin"),
               b("前台零售", "actPOS", "product")},
              b("当前库存表", "actListStore", "central_stock")});
    // The finance buttons reuse picture stems of other sections; actZHYE appears again in section
    // 11.
    s.append({8,
              QStringLiteral("财务管理"),
              QStringLiteral("sec_finance"),
              false,
              {b("收款单", "actSKD", "restore"), b("付款单", "actFKD", "backup"),
               b("帐户", "actZHYE", "rep_current")},
              {}});
    s.append(
        {9,
         QStringLiteral("采购报表"),
         QStringLiteral("sec_reports"),
         false,
         {b("供应商汇总表", "actListGYSCGHZB", "rep_sum_company"),
          b("部门汇总表", "actBMCGHZB", "rep_sum_depart"), b("业务员汇总表", "actYWYCGHZB", "rep_sum_type"),
          b("商品汇总表", "actSPCGHZB", "rep_sum_product"),
          b("供应商明细表", "actGYSCGMXB", "rep_det_company"),
          b("部门明细表", "actBMCGMXB", "rep_det_depart"), b("业务员明细表", "actYWYCGMXB", "rep_det_type"),
          b("商品明细表", "actSPCGMXB", "rep_det_product")},
         {}});
    s.append(
        {10,
         QStringLiteral("销售报表"),
         QStringLiteral("sec_reports"),
         false,
         {b("客户汇总表", "actKHXSHZB", "rep_sum_company"), b("部门汇总表", "actBMXSHZB", "rep_sum_depart"),
          b("业务员汇总表", "actYWYXSHZB", "rep_sum_type"), b("商品汇总表", "actSPXSHZB", "rep_sum_product"),
          b("收银员日汇总表", "actSYYPOSHZB", "rep_sum_warehouse"),
          b("客户明细表", "actKHXSMXB", "rep_det_company"), b("部门明细表", "actBMXSMXB", "rep_det_depart"),
          b("业务员明细表", "actYWYXSMXB", "rep_det_type"), b("商品明细表", "actSPXSMXB", "rep_det_product"),
          b("收银员日明细表", "actSYYPOSMXB", "rep_det_warehouse")},
         {}});
    s.append(
        {11,
         QStringLiteral("财务报表"),
         QStringLiteral("sec_reports"),
         false,
         {b("应收应付", "actYSYFYE", "rep_sum_company"), b("帐户余额", "actZHYE", "rep_current"),
          b("往来单位汇总表", "actWLDWSZHZB", "rep_sum_company"),
          b("部门汇总表", "actBMSZHZB", "rep_sum_depart"), b("帐户汇总表", "actZHSZHZB", "rep_sum_type"),
          b("往来单位明细表", "actWLDWSZMXB", "rep_det_company"),
          b("部门明细表", "actBMSZMXB", "rep_det_depart"), b("帐户明细表", "actZHSZMXB", "rep_det_type")},
         {}});
    // Tags 1, 2 and 4 to 12 are used; 3 belongs to no section.
    return s;
}

}  // namespace

const QList<NavSection>& navSections() {
    // Built on the first call; later calls return the same list.
    static const QList<NavSection> sections = build();
    return sections;
}

// Linear scan returning the first section with the tag; an unused tag such as 3 gives nullptr,
// which callers must check.
const NavSection* findNavSection(int tag) {
    for (const NavSection& s : navSections()) {
        if (s.tag == tag) return &s;
    }
    return nullptr;
}

const QList<NavButton>& navBottomButtons() {
    // No pictures: these are flat text buttons.
    static const QList<NavButton> buttons = {
        b("当前库存表", "actListStore", {}), b("库存分布表", "actListKCFB", {}),
        b("仓库汇总表", "actKCHZ", {}),      b("仓库明细表", "actKCMX", {}),
        b("物资超储表", "actHighStore", {}), b("物资短缺表", "actListLowStore", {})};
    return buttons;
}

const NavButton& navLockButton() {
    static const NavButton lock = b("屏幕锁定", "actSysLock", "lock");
    return lock;
}

const QList<NavButton>& navBannerButtons() {
    static const QList<NavButton> buttons = {
        b("首页", "actHome", {}), b("货品资料", "actProduct", {}),     b("部门", "actDepart", {}),
        b("仓库", "actCK", {}),   b("企业信息", "ActCompanyInfo", {}), b("往来单位", "actCompany", {})};
    return buttons;
}

// Order of the result: each section's buttons then its central action, in navSections order,
// followed by the bottom bar, the lock button and the banner. Only the first occurrence of a name
// is kept, e.g. actListStore enters after actMonthEndproc as section 1's central action and is
// skipped when section 2 lists it again.
QStringList navigationActionNames() {
    QStringList names;
    const auto add = [&names](const NavButton& b) {
        // Empty action names, from sections without a central picture, are skipped.
        if (!b.action.isEmpty() && !names.contains(b.action)) names << b.action;
    };
    for (const NavSection& s : navSections()) {
        for (const NavButton& b : s.buttons) add(b);
        add(s.central);
    }
    for (const NavButton& b : navBottomButtons()) add(b);
    add(navLockButton());
    for (const NavButton& b : navBannerButtons()) add(b);
    return names;
}

}  // namespace lanyi
