// Puts a picture behind another widget; build it as a temporary, the background stays.
#pragma once

#include <QWidget>

class poeImagem : public QWidget
{
public:
    poeImagem(QWidget *target, const char *imagePath);
};
