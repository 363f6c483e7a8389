// ClickKey: the keys that press a focused picture control, as they press the toolkit's own buttons.
#pragma once

#include <QKeyEvent>

class ClickKey {
public:
    static bool matches(const QKeyEvent* event)
    {
        const int key = event->key();
        return key == Qt::Key_Space || key == Qt::Key_Enter || key == Qt::Key_Return;
    }
};
