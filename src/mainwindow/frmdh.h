#pragma once
// The navigation panel "系统导航": a column of sections and, for the chosen
// section, a page of picture buttons that run the main window's actions.

#include <QMap>
#include <QWidget>
#include <functional>

namespace lanyi {

class TActiveButton;
class TActiveRadioButton;

class TfrmDH : public QWidget {
    Q_OBJECT
public:
    using ActionRunner = std::function<void(const QString& actionName)>;
    explicit TfrmDH(ActionRunner runAction, QWidget* parent = nullptr);

    // Shows page k and hides the others.
    void ShowPage(int k);
    // The page of a section (nullptr for sections that are not offered).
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
    TActiveButton* pictureButton(const QString& label, const QString& action, const QString& picture, int size,
                                 QWidget* parent);

    ActionRunner m_run;
    QMap<int, QWidget*> m_pages;
    QMap<int, TActiveRadioButton*> m_sections;
    int m_current = 0;
};

}  // namespace lanyi
