#pragma once
// The navigation panel "系统导航": a column of sections and, for the chosen
// section, a page of picture buttons that run the main window's actions.

#include <QMap>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace lanyi {

class TActiveButton;
class TActiveRadioButton;

class TfrmDH : public QWidget {
    Q_OBJECT
public:
    using ActionRunner = std::function<void(const QString& actionName)>;
    explicit TfrmDH(ActionRunner runAction, QWidget* parent = nullptr);

    // Shows page k and hides the others; a withheld section's page only
    // while the switch shows them.
    void ShowPage(int k);
    // Shows or hides the sections withheld unless purchasing, sales and
    // finance are switched on (启用采购、销售与财务功能).
    void setTradeSectionsShown(bool on);
    bool tradeSectionsShown() const { return m_tradeShown; }
    // The page of a section (nullptr for a section there is not).
    QWidget* page(int k) const { return m_pages.value(k); }
    int currentPage() const { return m_current; }
    TActiveRadioButton* sectionButton(int k) const { return m_sections.value(k); }
    // The buttons of page k in table order.
    QList<TActiveButton*> pageButtons(int k) const;

private:
    QWidget* buildBanner();
    QWidget* buildSectionColumn();
    QWidget* buildPage(int tag);
    QWidget* buildBottomBar();
    TActiveButton* pictureButton(const QString& label, const QString& action, const QString& picture,
                                 int size, QWidget* parent);

    ActionRunner m_run;
    QMap<int, QWidget*> m_pages;
    QMap<int, TActiveRadioButton*> m_sections;
    int m_current = 0;
    bool m_tradeShown = false;
    QScrollArea* m_column = nullptr;
};

}  // namespace lanyi
