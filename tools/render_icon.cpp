// Renders the application's scalable icon into square PNGs, one per size, for the icon theme.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

constexpr int kBadUsage = 2;
constexpr int kFailed = 1;

}  // namespace

// render_icon ICON.svg OUTPUT_DIR SIZE...: writes OUTPUT_DIR/SIZExSIZE.png for each SIZE.
int main(int argc, char* argv[])
{
    // Runs during the build, where there may be no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        err << "usage: render_icon ICON.svg OUTPUT_DIR SIZE...\n";
        return kBadUsage;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        err << "cannot read " << args[1] << "\n";
        return kFailed;
    }
    const QDir out(args[2]);
    if (!QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << "\n";
        return kFailed;
    }
    for (int i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size <= 0) {
            err << "not a size: " << args[i] << "\n";
            return kBadUsage;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString path = out.filePath(QStringLiteral("%1x%1.png").arg(size));
        if (!image.save(path, "PNG")) {
            err << "cannot write " << path << "\n";
            return kFailed;
        }
    }
    return 0;
}
