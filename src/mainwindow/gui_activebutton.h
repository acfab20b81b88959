#pragma once
// Picture buttons of the navigation panel: a button shows one of four
// pictures (normal, mouse over, pressed, disabled); the check box keeps a
// second set for its checked state; radio buttons uncheck their siblings of
// the same group.

#include <QAbstractButton>
#include <QPixmap>

namespace lanyi {

class TActiveButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TActiveButton(QWidget* parent = nullptr);

    void setPicNormal(const QPixmap& p);
    void setPicOnMouseIn(const QPixmap& p) { m_pics.mouseIn = p; }
    void setPicOnMouseDown(const QPixmap& p) { m_pics.mouseDown = p; }
    void setPicDisabled(const QPixmap& p);
    QPixmap PicNormal() const { return m_pics.normal; }
    QPixmap PicOnMouseIn() const { return m_pics.mouseIn; }
    QPixmap PicOnMouseDown() const { return m_pics.mouseDown; }
    QPixmap PicDisabled() const { return m_pics.disabled; }

    // The picture shown now.
    QPixmap currentPicture() const { return m_current; }
    bool MouseInside() const { return m_mouseInside; }

    // AutoSize: the button takes the size of its picture (plus the caption
    // line when the caption is printed under the picture).
    void setAutoSize(bool on);
    // Caption printed under the picture instead of over its middle.
    void setCaptionBelow(bool on);
    // Background drawn behind a transparent picture while the mouse is over it.
    void setHoverColour(const QColor& c) { m_hoverColour = c; }
    void setTextColour(const QColor& c) { m_textColour = c; }

    QSize sizeHint() const override;

protected:
    struct Pictures {
        QPixmap normal, mouseIn, mouseDown, disabled;
    };
    void setPictures(const Pictures& pics);
    const Pictures& pictures() const { return m_pics; }
    void showRestingPicture();

    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Enter works like Space, so the panel can be used without a mouse.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showPicture(const QPixmap& p);

    Pictures m_pics;
    QPixmap m_current;
    bool m_mouseInside = false;
    bool m_autoSize = false;
    bool m_captionBelow = false;
    QColor m_hoverColour;
    QColor m_textColour;
};

class TActiveCheckBox : public TActiveButton {
    Q_OBJECT
public:
    explicit TActiveCheckBox(QWidget* parent = nullptr);
    // The pictures of the checked state; the setters of TActiveButton set
    // the unchecked ones.
    void setCheckedPictures(const QPixmap& normal, const QPixmap& mouseIn, const QPixmap& mouseDown,
                            const QPixmap& disabled);
    void setUncheckedPictures(const QPixmap& normal, const QPixmap& mouseIn, const QPixmap& mouseDown,
                              const QPixmap& disabled);

private:
    void applyState(bool checked);
    Pictures m_checked;
    Pictures m_unchecked;
};

class TActiveRadioButton : public TActiveCheckBox {
    Q_OBJECT
public:
    explicit TActiveRadioButton(QWidget* parent = nullptr);
    int GroupIndex() const { return m_groupIndex; }
    void setGroupIndex(int g) { m_groupIndex = g; }

protected:
    // A click leaves a radio button checked.
    void nextCheckState() override;

private:
    int m_groupIndex = 0;
};

}  // namespace lanyi
