/*
 * A painted button that shows one pixmap at a time in m_current. Enter, leave, press, release and
 * enable changes each pick the picture from the current set, falling back to the resting picture
 * when one is null. Painting draws the optional rounded hover fill, then the picture and the
 * caption, then a dotted focus frame. The check box swaps between its checked and unchecked
 * picture sets on every toggle. The radio button unchecks sibling radio buttons with the same
 * group index.
 */
#include "mainwindow/gui_activebutton.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

namespace lanyi {

TActiveButton::TActiveButton(QWidget* parent) : QAbstractButton(parent) {
    setText(QStringLiteral(" "));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // This attribute is needed for the hover events behind the mouse-in picture and fill.
    setAttribute(Qt::WA_Hover);
}

void TActiveButton::setPicNormal(const QPixmap& p) {
    m_pics.normal = p;
    showRestingPicture();
}

void TActiveButton::setPicDisabled(const QPixmap& p) {
    m_pics.disabled = p;
    showRestingPicture();
}

void TActiveButton::setPictures(const Pictures& pics) {
    m_pics = pics;
    // A new set keeps showing its hover picture while the mouse is inside.
    if (m_mouseInside && isEnabled() && !m_pics.mouseIn.isNull()) {
        showPicture(m_pics.mouseIn);
    } else {
        showRestingPicture();
    }
}

void TActiveButton::setAutoSize(bool on) {
    m_autoSize = on;
    updateGeometry();
}

void TActiveButton::setCaptionBelow(bool on) {
    m_captionBelow = on;
    updateGeometry();
    update();
}

void TActiveButton::showRestingPicture() {
    // The disabled picture is used only while the button is disabled and that picture is set;
    // otherwise the normal picture shows.
    showPicture(!isEnabled() && !m_pics.disabled.isNull() ? m_pics.disabled : m_pics.normal);
}

void TActiveButton::showPicture(const QPixmap& p) {
    m_current = p;
    update();
}

QSize TActiveButton::sizeHint() const {
    const QFontMetrics fm(font());
    const QSize pic = m_pics.normal.isNull() ? QSize() : m_pics.normal.deviceIndependentSize().toSize();
    if (m_captionBelow) {
        // With a 32×32 picture, a caption 40 pixels wide and a font height of 14, the hint is
        // 56×62.
        const int w = qMax(pic.width(), fm.horizontalAdvance(text().trimmed())) + 16;
        return {w, pic.height() + fm.height() + 16};
    }
    if (m_autoSize && !pic.isEmpty()) return pic;
    // With no picture, the width is the text plus 16, at least 40.
    return {qMax(fm.horizontalAdvance(text()) + 16, 40), fm.height() + 10};
}

void TActiveButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect r = rect();
    const QColor textColour = m_textColour.isValid() ? m_textColour : palette().color(QPalette::ButtonText);
    // A checked checkable button stays lit, so a selected check box or radio button keeps the
    // fill.
    const bool lit = (m_mouseInside || isDown() || (isCheckable() && isChecked())) && isEnabled();
    if (m_hoverColour.isValid() && lit) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
        p.fillPath(path, isDown() ? m_hoverColour.darker(110) : m_hoverColour);
    }
    if (m_current.isNull()) {
        // No picture: a plain panel with its caption.
        if (!m_hoverColour.isValid()) p.fillRect(r, palette().color(QPalette::Button));
        p.setPen(isEnabled() ? textColour : palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    } else if (m_captionBelow) {
        const QFontMetrics fm(font());
        const QSize pic = m_current.deviceIndependentSize().toSize();
        // The picture is centred across the width, 6 pixels from the top, and the caption sits 4
        // pixels below it.
        const QRect picRect(r.left() + (r.width() - pic.width()) / 2, r.top() + 6, pic.width(), pic.height());
        p.drawPixmap(picRect, m_current);
        p.setPen(isEnabled() ? textColour : palette().color(QPalette::Disabled, QPalette::ButtonText));
        const QRect textRect(r.left(), picRect.bottom() + 4, r.width(), fm.height() + 2);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text().trimmed());
    } else {
        // The picture is stretched over the whole button, and the caption is drawn on top.
        p.drawPixmap(r, m_current);
        p.setPen(isEnabled() ? textColour : palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
    }
}

void TActiveButton::changeEvent(QEvent* e) {
    // The resting picture is chosen before the base class handles the change.
    if (e->type() == QEvent::EnabledChange) showRestingPicture();
    QAbstractButton::changeEvent(e);
}

void TActiveButton::enterEvent(QEnterEvent* e) {
    // The guard makes repeated enter events set up the hover only once.
    if (isEnabled() && !m_mouseInside) {
        m_mouseInside = true;
        if (!m_pics.mouseIn.isNull()) showPicture(m_pics.mouseIn);
        update();
    }
    QAbstractButton::enterEvent(e);
}

void TActiveButton::leaveEvent(QEvent* e) {
    m_mouseInside = false;
    showRestingPicture();
    QAbstractButton::leaveEvent(e);
}

void TActiveButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && isEnabled() && !m_pics.mouseDown.isNull()) showPicture(m_pics.mouseDown);
    QAbstractButton::mousePressEvent(e);
}

void TActiveButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // The hover picture comes back only if the mouse is still inside the button.
        if (m_mouseInside && isEnabled() && !m_pics.mouseIn.isNull()) {
            showPicture(m_pics.mouseIn);
        } else {
            showRestingPicture();
        }
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void TActiveButton::keyPressEvent(QKeyEvent* e) {
    // Return and Enter click the button like Space; every other key goes to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && isEnabled()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

TActiveCheckBox::TActiveCheckBox(QWidget* parent) : TActiveButton(parent) {
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, &TActiveCheckBox::applyState);
}

void TActiveCheckBox::setCheckedPictures(const QPixmap& normal, const QPixmap& mouseIn, const QPixmap& mouseDown,
                                         const QPixmap& disabled) {
    m_checked = {normal, mouseIn, mouseDown, disabled};
    // Each setter applies the set at once for the current check state.
    applyState(isChecked());
}

void TActiveCheckBox::setUncheckedPictures(const QPixmap& normal, const QPixmap& mouseIn, const QPixmap& mouseDown,
                                           const QPixmap& disabled) {
    m_unchecked = {normal, mouseIn, mouseDown, disabled};
    applyState(isChecked());
}

void TActiveCheckBox::applyState(bool checked) { setPictures(checked ? m_checked : m_unchecked); }

TActiveRadioButton::TActiveRadioButton(QWidget* parent) : TActiveCheckBox(parent) {
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (!on || !parentWidget()) return;
        // Only direct children of the same parent with the same group index are unchecked; buttons
        // under another parent are not affected.
        for (auto* sibling : parentWidget()->findChildren<TActiveRadioButton*>(Qt::FindDirectChildrenOnly)) {
            if (sibling != this && sibling->GroupIndex() == m_groupIndex) sibling->setChecked(false);
        }
    });
}

void TActiveRadioButton::nextCheckState() {
    // A click only checks the button, so clicking a checked radio button leaves it checked.
    if (!isChecked()) setChecked(true);
}

}  // namespace lanyi
