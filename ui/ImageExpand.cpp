// Two-picture toggle that asks its owner to show or hide a panel.
#include "ImageExpand.h"

#include "ClickKey.h"
#include "PictureButtonAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

ImageExpand::ImageExpand(QWidget *parent)
    : QLabel(parent, Qt::WindowFlags())
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    PictureButtonAccessible::install();
}

void ImageExpand::setImages(const QString &expand, const QString &collapse)
{
    expandImage.load(expand);
    collapseImage.load(collapse);
    collapsed = false;
    currentImage = collapseImage;
    setPixmap(currentImage);
}

// The picture on show stays as it is until the next change of state.
void ImageExpand::fitImages(int width, int height)
{
    if (width <= 0 || height <= 0) {
        width = this->width();
        height = this->height();
    }
    for (QPixmap *image : {&expandImage, &collapseImage}) {
        if (!image->isNull())
            *image = image->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    resize(width, height);
}

void ImageExpand::setCollapsed(bool value)
{
    const QPixmap &image = value ? expandImage : collapseImage;
    if (image.isNull())
        return;
    const bool before = collapsed;
    collapsed = value;
    currentImage = image;
    setPixmap(currentImage);
    announceState(before);
}

void ImageExpand::mousePressEvent(QMouseEvent *)
{
    toggle();
}

void ImageExpand::keyPressEvent(QKeyEvent *event)
{
    if (!ClickKey::matches(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        toggle();
    event->accept();
}

// The picture is too small for a dotted frame inside it: the focus shows as an inverted picture.
void ImageExpand::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(rect(), Qt::white);
}

// Any button toggles; the owner hears the new visibility even when a picture is missing.
void ImageExpand::toggle()
{
    const bool wasCollapsed = collapsed;
    const QPixmap &image = wasCollapsed ? collapseImage : expandImage;
    if (!image.isNull()) {
        collapsed = !wasCollapsed;
        currentImage = image;
        setPixmap(currentImage);
        announceState(wasCollapsed);
    }
    emit shownew(wasCollapsed ? 1 : 0);
}

void ImageExpand::announceState(bool wasCollapsed)
{
    if (wasCollapsed == collapsed)
        return;
    QAccessible::State changed;
    changed.checked = true;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}
