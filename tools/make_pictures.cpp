// Paints the pictures compiled into Trevalin; run it again after changing a drawing and commit the PNGs.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Transparent ARGB canvas, so the parts a round or rounded shape leaves uncovered stay see-through
// in the PNG.
QImage blank(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// A top-to-bottom gradient between the y values top and bottom; the x coordinate plays no part,
// and beyond the ends the end colours continue.
QLinearGradient vertical(double top, double bottom, const QColor &upper, const QColor &lower)
{
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, upper);
    gradient.setColorAt(1, lower);
    return gradient;
}

// Each glyph is drawn in each look, and main names the files glyph-look: 3 × 5 = 15 buttons.
enum class Glyph { Play, Pause, Stop };
enum class Look { Enable, Disable, Over, Click, Active };

// Colours of one button: gradient top, gradient bottom and the glyph.
struct Face {
    QColor light;
    QColor dark;
    QColor glyph;
};

Face transportFace(Glyph glyph, Look look)
{
    // The look decides the colours, except Active, where they follow the glyph instead; Stop, the
    // last case, falls through to the final return.
    switch (look) {
    case Look::Enable: return {QColor(86, 136, 196), QColor(30, 66, 112), Qt::white};
    case Look::Over: return {QColor(128, 182, 240), QColor(48, 100, 164), Qt::white};
    case Look::Click: return {QColor(22, 50, 88), QColor(58, 104, 160), QColor(225, 232, 242)};
    case Look::Disable: return {QColor(205, 205, 205), QColor(150, 150, 150), QColor(232, 232, 232)};
    case Look::Active: break;
    }
    switch (glyph) {
    case Glyph::Play: return {QColor(110, 214, 104), QColor(30, 128, 40), Qt::white};
    case Glyph::Pause: return {QColor(250, 196, 84), QColor(196, 118, 12), Qt::white};
    case Glyph::Stop: break;
    }
    return {QColor(236, 104, 92), QColor(160, 32, 28), Qt::white};
}

// Coordinates are those of the 128-pixel button, whose centre is 64, 64; dy moves the glyph down.
// The play triangle spans x 50 to 94, and its centroid at x = 194/3 ≈ 64.7 lies near the centre
// line.
void drawTransportGlyph(QPainter &p, Glyph glyph, const QColor &colour, double dy)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    switch (glyph) {
    case Glyph::Play: {
        QPainterPath path;
        path.moveTo(50, 36 + dy);
        path.lineTo(94, 64 + dy);
        path.lineTo(50, 92 + dy);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Pause:
        p.drawRoundedRect(QRectF(42, 38 + dy, 16, 52), 4, 4);
        p.drawRoundedRect(QRectF(70, 38 + dy, 16, 52), 4, 4);
        break;
    case Glyph::Stop:
        p.drawRoundedRect(QRectF(41, 41 + dy, 46, 46), 6, 6);
        break;
    }
}

// A round glossy button: rim, coloured face, glyph, highlight. Pressed buttons sink a little.
QImage transportButton(Glyph glyph, Look look)
{
    QImage img = blank(128, 128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Hover halo, painted first so the rim covers its middle: inside 0.8 of the 64-pixel radius
    // the gradient keeps its first stop's colour, but the rim reaches to radius 58, so only the
    // ring from 58 to 64 shows, fading out.
    if (look == Look::Over) {
        QRadialGradient halo(64, 64, 64);
        halo.setColorAt(0.8, QColor(140, 200, 255, 150));
        halo.setColorAt(1.0, QColor(140, 200, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(QRectF(0, 0, 128, 128));
    }

    // The rim leaves 6 pixels of the 128 free for the halo; the face then sits 6 pixels inside the
    // rim, 104 wide.
    const QLinearGradient rim = vertical(6, 122, QColor(235, 235, 235), QColor(90, 90, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(QRectF(6, 6, 116, 116));

    const Face face = transportFace(glyph, look);
    const QLinearGradient body = vertical(12, 116, face.light, face.dark);
    p.setBrush(body);
    p.drawEllipse(QRectF(12, 12, 104, 104));

    // Click lowers the glyph by 3 pixels to look pressed; a shadow copy 2 pixels lower is drawn
    // first, fainter when disabled, so the glyph itself stays on top.
    const double dy = look == Look::Click ? 3 : 0;
    drawTransportGlyph(p, glyph, QColor(0, 0, 0, look == Look::Disable ? 25 : 70), dy + 2);
    drawTransportGlyph(p, glyph, face.glyph, dy);

    // The gloss fades from white to clear over the upper half, y 14 to 64, and is dimmer on a
    // pressed button.
    const QLinearGradient gloss =
        vertical(14, 64, QColor(255, 255, 255, look == Look::Click ? 40 : 120), QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawEllipse(QRectF(24, 15, 80, 46));
    return img;
}

// The plot toggles: a small box with a plus (open the panel) or a minus (close it).
QImage plotToggle(bool expand)
{
    // Unantialiased, drawRect(0, 0, 10, 10) with a 1-pixel pen covers pixels 0 to 10, the whole
    // 11-pixel image; the minus runs along the middle row 5 and expand adds the vertical bar
    // through column 5.
    QImage img = blank(11, 11);
    QPainter p(&img);
    const QLinearGradient fill = vertical(0, 11, Qt::white, QColor(206, 214, 226));
    p.setPen(QColor(96, 110, 132));
    p.setBrush(fill);
    p.drawRect(0, 0, 10, 10);
    p.setPen(QColor(20, 50, 110));
    p.drawLine(3, 5, 7, 5);
    if (expand)
        p.drawLine(5, 3, 5, 7);
    return img;
}

// The advanced-section toggle of the options dialog: an amber disc with an arrow down (open) or up (close).
QImage advancedToggle(bool expand)
{
    // The disc's half-pixel offset puts the 1-pixel outline on pixel centres; expand points the
    // arrow down (tip at y 11.5), collapse up (tip at y 4.5).
    QImage img = blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QLinearGradient fill = vertical(0, 16, QColor(255, 214, 102), QColor(222, 140, 16));
    p.setPen(QPen(QColor(150, 90, 0), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QPainterPath arrow;
    if (expand) {
        arrow.moveTo(4, 6);
        arrow.lineTo(12, 6);
        arrow.lineTo(8, 11.5);
    } else {
        arrow.moveTo(4, 10);
        arrow.lineTo(12, 10);
        arrow.lineTo(8, 4.5);
    }
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    return img;
}

QImage optionsIcon()
{
    QImage img = blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing from the centre: each tooth is the same rectangle above the centre, turned 45° after
    // each one, so eight turns come back to the start; the hub of radius 5.2 covers the teeth's
    // inner ends at 3.6, and the white hole of radius 2 is drawn last.
    p.translate(8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 78, 92));
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.drawRect(QRectF(-1.6, -7.6, 3.2, 4));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 5.2, 5.2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 2.0, 2.0);
    return img;
}

QImage closeIcon()
{
    QImage img = blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QLinearGradient fill = vertical(0, 16, QColor(240, 100, 90), QColor(176, 30, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    // Round caps keep the cross's ends soft; the strokes run between 5 and 11 on both axes, inside
    // the disc.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
    return img;
}

// Speaker with 0 to 3 sound waves, or crossed out when muted; the hover look is blue.
QImage volumeIcon(int level, bool hover)
{
    QImage img = blank(24, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = hover ? QColor(24, 96, 196) : QColor(64, 64, 64);
    QPainterPath speaker;
    speaker.moveTo(2, 5.5);
    speaker.lineTo(5.5, 5.5);
    speaker.lineTo(10, 1.5);
    speaker.lineTo(10, 14.5);
    speaker.lineTo(5.5, 10.5);
    speaker.lineTo(2, 10.5);
    speaker.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(speaker);
    // A negative level draws the red cross and no waves; level 0 leaves the speaker alone.
    if (level < 0) {
        p.setPen(QPen(QColor(200, 30, 30), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 5), QPointF(20, 11));
        p.drawLine(QPointF(20, 5), QPointF(14, 11));
        return img;
    }
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int wave = 1; wave <= level; ++wave) {
        // Wave w has radius 1.5 + 3.5w, so 5, 8.5 and 12 around (9, 8), each a 100° arc centred on
        // the right; Qt counts arc angles in sixteenths of a degree, hence the × 16.
        const double r = 1.5 + 3.5 * wave;
        p.drawArc(QRectF(9 - r, 8 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
    return img;
}

enum class SliderLook { Normal, Hover, Disabled };

// Background of the volume slider: a groove with a wedge that grows to the right.
QImage volumeBackground(SliderLook look)
{
    QImage img = blank(184, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool disabled = look == SliderLook::Disabled;
    const QLinearGradient groove = vertical(0, 20, disabled ? QColor(236, 236, 236) : QColor(250, 250, 252),
                                            disabled ? QColor(214, 214, 214) : QColor(220, 226, 234));
    // Only hover changes the border; disabled greys the groove and the wedge.
    const QColor border = look == SliderLook::Hover ? QColor(60, 130, 220) : QColor(160, 164, 170);
    p.setPen(QPen(border, 1));
    p.setBrush(groove);
    p.drawRoundedRect(QRectF(0.5, 0.5, 183, 19), 5, 5);
    QColor wedgeColour(120, 170, 230, 150);
    if (look == SliderLook::Hover)
        wedgeColour = QColor(40, 120, 230, 190);
    else if (look == SliderLook::Disabled)
        wedgeColour = QColor(180, 180, 180, 150);
    // A triangle from (6, 16) along the bottom to (176, 16) and up to (176, 3), so it is 0 pixels
    // tall on the left and 13 on the right.
    QPainterPath wedge;
    wedge.moveTo(6, 16);
    wedge.lineTo(176, 16);
    wedge.lineTo(176, 3);
    wedge.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(wedgeColour);
    p.drawPath(wedge);
    return img;
}

// A dark panel that hosts one plot; a small sine (time) or bars (spectrum) marks which one.
QImage plotPanel(bool spectrum)
{
    QImage img = blank(489, 130);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QLinearGradient fill = vertical(0, 130, QColor(56, 66, 80), QColor(26, 31, 40));
    p.setPen(QPen(QColor(120, 134, 152), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 488, 129), 6, 6);
    p.setPen(QPen(QColor(110, 220, 130), 1.5));
    p.setBrush(QColor(110, 220, 130));
    // The marker sits in the panel's top-left corner: five bars standing on y 17, or a sine with a
    // period of 13 pixels drawn over x 6 to 32, two full periods.
    if (spectrum) {
        const int heights[] = {6, 11, 8, 4, 2};
        for (int bar = 0; bar < 5; ++bar)
            p.drawRect(QRectF(6 + 5 * bar, 17 - heights[bar], 3, heights[bar]));
    } else {
        QPainterPath wave;
        for (int x = 0; x <= 26; ++x) {
            const double y = 11 - 5 * std::sin(x * 2 * M_PI / 13);
            if (x == 0)
                wave.moveTo(6 + x, y);
            else
                wave.lineTo(6 + x, y);
        }
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    return img;
}

// The screen behind a plot: black-green with a dim grid and a brighter centre line.
QImage innerPlot()
{
    // Opaque: the gradient fills every pixel, so no blank canvas is needed. Integer division
    // places the 7 vertical lines at x 55, 111, 167, 223, 278, 334, 390 and the 3 horizontal ones
    // at y 23, 46, 69.
    QImage img(446, 92, QImage::Format_ARGB32);
    const QLinearGradient fill = vertical(0, 92, QColor(8, 30, 16), QColor(2, 14, 6));
    QPainter p(&img);
    p.fillRect(img.rect(), fill);
    p.setPen(QColor(30, 84, 44));
    for (int i = 1; i < 8; ++i)
        p.drawLine(i * 446 / 8, 0, i * 446 / 8, 91);
    for (int i = 1; i < 4; ++i)
        p.drawLine(0, i * 92 / 4, 445, i * 92 / 4);
    // The centre line is drawn after the grid, over its middle row at y 46, in a brighter green;
    // the border goes last.
    p.setPen(QColor(60, 140, 76));
    p.drawLine(0, 46, 445, 46);
    p.setPen(QColor(40, 100, 56));
    p.drawRect(0, 0, 445, 91);
    return img;
}

// The banner over the window: the name, a speech wave and what the program does, in the window's
// language.
QImage logo(const QString &what)
{
    QImage img(494, 60, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Horizontal gradient across the full 494-pixel width, opaque like innerPlot.
    QLinearGradient fill(0, 0, 494, 0);
    fill.setColorAt(0, QColor(16, 40, 92));
    fill.setColorAt(1, QColor(20, 128, 140));
    p.fillRect(img.rect(), fill);
    QPainterPath wave;
    // 71 points from x 14 to 84; the envelope sin(x·π/70) is 0 at both ends, so the wave starts
    // and ends on the middle line y 30 and swings at most 20 pixels.
    for (int x = 0; x <= 70; ++x) {
        const double envelope = std::sin(x * M_PI / 70);
        const double y = 30 - 20 * envelope * std::sin(x * 0.9) * std::cos(x * 0.23);
        if (x == 0)
            wave.moveTo(14 + x, y);
        else
            wave.lineTo(14 + x, y);
    }
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawPath(wave);
    // The name in 30-pixel bold and, under it, what in 12 pixels; main passes the Portuguese and
    // English texts for the two banner files.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(100, 4, 300, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Trevalin"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(12);
    p.setFont(subtitle);
    p.setPen(QColor(200, 230, 240));
    p.drawText(QRect(102, 38, 380, 18), Qt::AlignLeft | Qt::AlignVCenter, what);
    return img;
}

// The options dialog's emblem: a speaker sending out sound.
QImage soundLogo()
{
    QImage img = blank(80, 86);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QLinearGradient fill = vertical(20, 66, QColor(80, 140, 210), QColor(24, 64, 130));
    QPainterPath speaker;
    speaker.moveTo(6, 32);
    speaker.lineTo(20, 32);
    speaker.lineTo(40, 14);
    speaker.lineTo(40, 72);
    speaker.lineTo(20, 54);
    speaker.lineTo(6, 54);
    speaker.closeSubpath();
    p.setPen(QPen(QColor(16, 40, 90), 1.5));
    p.setBrush(fill);
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(24, 64, 130), 4, Qt::SolidLine, Qt::RoundCap));
    // The arcs are centred at x 40, the cone's front edge, and y 43, halfway down it (14 to 72);
    // radii 14, 24 and 34, each a 90° arc facing right.
    for (int wave = 1; wave <= 3; ++wave) {
        const double r = 4 + 10.0 * wave;
        p.drawArc(QRectF(40 - r, 43 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    return img;
}

QImage copyrightStrip()
{
    // Opaque grey strip with the notice centred in 11-pixel text.
    QImage img(179, 27, QImage::Format_ARGB32);
    const QLinearGradient fill = vertical(0, 27, QColor(246, 246, 246), QColor(222, 222, 222));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), fill);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(80, 80, 80));
    p.drawText(img.rect(), Qt::AlignCenter, QString::fromUtf8("\u00a9 Kestrun Research"));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless the caller chose a platform, so it runs with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    // Exactly one argument, the output folder; otherwise usage and exit 2.
    if (argc != 2) {
        err << "usage: trevalin-make-pictures OUTPUT_DIR (the image folder of resources/)\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    // Each entry is a path relative to the output folder and the function that paints it; nothing
    // is painted until the loop below.
    std::vector<std::pair<QString, std::function<QImage()>>> pictures;
    const std::pair<const char *, Glyph> glyphs[] = {{"play", Glyph::Play}, {"pause", Glyph::Pause}, {"stop", Glyph::Stop}};
    const std::pair<const char *, Look> looks[] = {{"enable", Look::Enable}, {"disable", Look::Disable},
                                                   {"over", Look::Over}, {"click", Look::Click},
                                                   {"active", Look::Active}};
    // The glyph and look are captured by value because the lambdas run only after these loops end.
    for (const auto &glyph : glyphs)
        for (const auto &look : looks)
            pictures.emplace_back(QStringLiteral("buttons/%1-%2.png").arg(glyph.first, look.first),
                                  [g = glyph.second, l = look.second] { return transportButton(g, l); });
    pictures.emplace_back(QStringLiteral("buttons/expand.png"), [] { return plotToggle(true); });
    pictures.emplace_back(QStringLiteral("buttons/collapse.png"), [] { return plotToggle(false); });
    pictures.emplace_back(QStringLiteral("buttons/options_16x16.png"), optionsIcon);
    pictures.emplace_back(QStringLiteral("buttons/close.png"), closeIcon);
    pictures.emplace_back(QStringLiteral("options/warningexpand.png"), [] { return advancedToggle(true); });
    pictures.emplace_back(QStringLiteral("options/warningcollapse.png"), [] { return advancedToggle(false); });
    pictures.emplace_back(QStringLiteral("options/logo-som.png"), soundLogo);
    pictures.emplace_back(QStringLiteral("plots/timeplot.png"), [] { return plotPanel(false); });
    pictures.emplace_back(QStringLiteral("plots/specplot.png"), [] { return plotPanel(true); });
    pictures.emplace_back(QStringLiteral("plots/innerplot.png"), innerPlot);
    pictures.emplace_back(QStringLiteral("logotipo.png"), [] { return logo(QString::fromUtf8("efeitos especiais de voz")); });
    pictures.emplace_back(QStringLiteral("logotipo_en.png"), [] { return logo(QStringLiteral("special voice effects")); });
    pictures.emplace_back(QStringLiteral("kestruncopyright.png"), copyrightStrip);
    pictures.emplace_back(QStringLiteral("volume_bg.png"), [] { return volumeBackground(SliderLook::Normal); });
    pictures.emplace_back(QStringLiteral("volume_bg_.png"), [] { return volumeBackground(SliderLook::Hover); });
    pictures.emplace_back(QStringLiteral("volume_bg_dis.png"), [] { return volumeBackground(SliderLook::Disabled); });
    // Mute has both looks, level 0 only the hover one, and levels 1 to 3 both.
    pictures.emplace_back(QStringLiteral("volume_mute.png"), [] { return volumeIcon(-1, false); });
    pictures.emplace_back(QStringLiteral("volume_mute_.png"), [] { return volumeIcon(-1, true); });
    pictures.emplace_back(QStringLiteral("volume_level0_.png"), [] { return volumeIcon(0, true); });
    for (int level = 1; level <= 3; ++level) {
        // level is copied into each lambda, since they are called only after the loop.
        pictures.emplace_back(QStringLiteral("volume_level%1.png").arg(level), [level] { return volumeIcon(level, false); });
        pictures.emplace_back(QStringLiteral("volume_level%1_.png").arg(level), [level] { return volumeIcon(level, true); });
    }

    for (const auto &picture : pictures) {
        const QString path = out.filePath(picture.first);
        // Creates subfolders such as buttons/ first; a failure there shows up as a failed save.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Stops at the first file that cannot be written, with exit 1; files already saved stay.
        if (!picture.second().save(path, "PNG")) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
