// Transport button (play, pause, stop): a label that shows one of five pictures by state and pointer.
#include "ActionButton.h"

#include <QMouseEvent>

ActionButton::ActionButton(QWidget *parent)
    : QLabel(parent)
{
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
    if (width <= 0 || height <= 0) {
        width = this->width();
        height = this->height();
    }
    for (QPixmap *image : {&enableImage, &disableImage, &overImage, &clickImage, &activeImage}) {
        if (!image->isNull())
            *image = image->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    resize(width, height);
    currentImage = enableImage;
    showCurrent();
}

void ActionButton::setEnable()
{
    if (enableImage.isNull())
        return;
    buttonState = Enabled;
    currentImage = enableImage;
    showCurrent();
}

void ActionButton::setDisable()
{
    if (disableImage.isNull())
        return;
    buttonState = Disabled;
    currentImage = disableImage;
    showCurrent();
}

void ActionButton::setActive()
{
    if (!isToggle)
        return;
    currentImage = activeImage;
    showCurrent();
    buttonState = Active;
}

void ActionButton::enterEvent(QEvent *event)
{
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
    if (buttonState == Disabled || (isToggle && buttonState == Active))
        return;
    event->accept();
    if (!clickImage.isNull()) {
        currentImage = clickImage;
        showCurrent();
    }
}

// Receivers of the signals often change this button's state; the picture shown last respects that.
void ActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (buttonState == Disabled) {
        event->ignore();
        return;
    }
    event->accept();
    if (!isToggle) {
        emit actived(buttonId);
        currentImage = overImage.isNull() ? enableImage : overImage;
        if (buttonState == Disabled)
            currentImage = disableImage;
    } else if (buttonState != Active) {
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
}

void ActionButton::showCurrent()
{
    setPixmap(currentImage);
}
