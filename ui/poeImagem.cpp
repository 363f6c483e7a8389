// Puts a picture behind another widget; build it as a temporary, the background stays.
#include "poeImagem.h"

#include <QBrush>
#include <QPalette>
#include <QPixmap>

poeImagem::poeImagem(QWidget *target, const char *imagePath)
    : QWidget(target, Qt::WindowFlags())
{
    QPalette palette;
    {
        // A missing picture gives an empty brush; the target then simply shows no picture.
        const QPixmap picture(QString::fromUtf8(imagePath));
        palette.setBrush(QPalette::All, QPalette::Window, QBrush(picture));
    }
    target->setPalette(palette);
    target->setAutoFillBackground(true);
}
