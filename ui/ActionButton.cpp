// Transport button (play, pause, stop): a label that shows one of five pictures by state and pointer.
#include "ActionButton.h"

#include "ClickKey.h"
#include "PictureButtonAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

ActionButton::ActionButton(QWidget *parent)
    : QLabel(parent)
{
    // Reachable from the keyboard like any other button, and a button to screen readers.
    setFocusPolicy(Qt::StrongFocus);
    PictureButtonAccessible::install();
}

void ActionButton::setImages(const QString &enable, const QString &disable, const QString &over,
                             const QString &click, const QString &active)
{
    enableImage.load(enable);
    disableImage.load(disable);
    overImage.load(over);
    clickImage.load(click);
    activeImage.load(active);
    currentImage = enableImage;
    showCurrent();
}

void ActionButton::fitImages(int width, int height)
{
    // If either size is not positive, both come from the widget, e.g. fitImages(0, 40) on a 32x24
    // button gives 32x24.
    if (width <= 0 || height <= 0) {
        width = this->width();
        height = this->height();
    }
    for (QPixmap *image : {&enableImage, &disableImage, &overImage, &clickImage, &activeImage}) {
        // Missing pictures stay null, so the isNull checks elsewhere still skip them.
        if (!image->isNull())
            *image = image->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    resize(width, height);
    // The enable picture is shown whatever buttonState is.
    currentImage = enableImage;
    showCurrent();
}

void ActionButton::setEnable()
{
    // Without an enable picture the call is ignored and buttonState does not change.
    if (enableImage.isNull())
        return;
    const ButtonState before = buttonState;
    buttonState = Enabled;
    currentImage = enableImage;
    showCurrent();
    announceState(before);
}

void ActionButton::setDisable()
{
    if (disableImage.isNull())
        return;
    const ButtonState before = buttonState;
    buttonState = Disabled;
    currentImage = disableImage;
    showCurrent();
    announceState(before);
}

void ActionButton::setActive()
{
    // Only toggle buttons can become Active; on others the call does nothing.
    if (!isToggle)
        return;
    currentImage = activeImage;
    showCurrent();
    const ButtonState before = buttonState;
    buttonState = Active;
    announceState(before);
}

void ActionButton::enterEvent(QEvent *event)
{
    // Hover changes the cursor and picture only while Enabled; Disabled and Active buttons keep
    // their picture.
    if (buttonState != Enabled) {
        unsetCursor();
        return;
    }
    setCursor(Qt::PointingHandCursor);
    if (!overImage.isNull()) {
        currentImage = overImage;
        showCurrent();
        event->accept();
    }
}

void ActionButton::leaveEvent(QEvent *event)
{
    if (buttonState != Enabled)
        return;
    event->accept();
    if (!enableImage.isNull()) {
        currentImage = enableImage;
        showCurrent();
    }
}

void ActionButton::mousePressEvent(QMouseEvent *event)
{
    // An ignored press stays unaccepted, so the parent widget receives it.
    if (press())
        event->accept();
}

void ActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->setAccepted(release());
}

void ActionButton::activate()
{
    // Keyboard and accessibility activation run both halves back to back, so the click picture is
    // replaced at once by the release picture.
    press();
    release();
}

void ActionButton::keyPressEvent(QKeyEvent *event)
{
    if (!ClickKey::matches(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    // Auto-repeats are accepted but do nothing, so holding Space does not fire the button again
    // and again.
    if (!event->isAutoRepeat())
        activate();
    event->accept();
}

void ActionButton::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Inset by one pixel so the focus frame is drawn inside the picture's edge.
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

bool ActionButton::press()
{
    // An active toggle shows no click picture; its release alone decides whether it stays active.
    if (buttonState == Disabled || (isToggle && buttonState == Active))
        return false;
    if (!clickImage.isNull()) {
        currentImage = clickImage;
        showCurrent();
    }
    return true;
}

// Receivers of the signals often change this button's state; the picture shown last respects that.
bool ActionButton::release()
{
    if (buttonState == Disabled)
        return false;
    const ButtonState before = buttonState;
    if (!isToggle) {
        emit actived(buttonId);
        // Pointer is taken as still over the button, so the over picture is used when there is
        // one.
        currentImage = overImage.isNull() ? enableImage : overImage;
        // A receiver of actived may have called setDisable; its disable picture would otherwise be
        // overwritten by the line above.
        if (buttonState == Disabled)
            currentImage = disableImage;
    } else if (buttonState != Active) {
        // The state is set before the signal, so receivers that read state() see Active.
        buttonState = Active;
        currentImage = activeImage;
        emit actived(buttonId);
    } else if (keepActive) {
        currentImage = activeImage;
    } else {
        buttonState = Enabled;
        currentImage = overImage.isNull() ? enableImage : overImage;
        emit disactived();
    }
    showCurrent();
    announceState(before);
    return true;
}

void ActionButton::showCurrent()
{
    setPixmap(currentImage);
}

void ActionButton::announceState(ButtonState before)
{
    // A state-change event goes out only when the state really changed. Each flag marks a bit that
    // flipped, e.g. Disabled to Active sets both disabled and checked.
    if (before == buttonState)
        return;
    QAccessible::State changed;
    changed.disabled = (before == Disabled) != (buttonState == Disabled);
    changed.checked = (before == Active) != (buttonState == Active);
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}
