// FocusMark: how the window's styled controls show that they have the keyboard focus. Style sheets take
// the toolkit's dotted frame away from a slider: its handle turns the window's orange instead.
#pragma once

#include <QString>

class FocusMark {
public:
    // Appended to a horizontal slider's style sheet; the handle keeps its size.
    static QString sliderHandle()
    {
        return QStringLiteral("QSlider::handle:horizontal:focus { background: qlineargradient(x1:0, y1:0, x2:1, "
                              "y2:1, stop:0 #ffe2c4, stop:1 #fe8d1e); border: 1px solid #b85a00; } ");
    }
};
