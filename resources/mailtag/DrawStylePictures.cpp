// Draws the three style pictures of the mail tag wizard: how a link of each
// style looks in a browser. 319 x 39 pixels, 16 colours, on a white ground.
// Usage: draw_style_pictures <folder>   (writes style101.png to style103.png)

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <vector>

namespace {

constexpr int Width = 319;
constexpr int Height = 39;
constexpr int Left = 12;
constexpr int Baseline = 26;
const QColor LinkBlue(0, 0, 255);

// One run of the link text in its own size and weight.
struct Run {
    QString text;
    int pixelSize;
    bool bold;
};

// The sixteen colours of the classic VGA palette.
QList<QRgb> SixteenColours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// Draws the runs one after another on a common baseline and underlines them
// as a browser underlines a link.
QImage DrawLink(const std::vector<Run>& runs) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(LinkBlue);
    int x = Left;
    for (const Run& run : runs) {
        QFont font(QStringLiteral("IPAPGothic"));
        font.setPixelSize(run.pixelSize);
        font.setBold(run.bold);
        painter.setFont(font);
        painter.drawText(x, Baseline, run.text);
        x += painter.fontMetrics().horizontalAdvance(run.text);
    }
    painter.fillRect(Left, Baseline + 2, x - Left, 1, LinkBlue);
    painter.end();
    return image.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_style_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    // The address style: every character masked but the at sign and the dots.
    const QImage address = DrawLink({{QStringLiteral("********@*******.**.**"), 16, false}});
    const QImage plain = DrawLink({{QStringLiteral("任意の文章を表示"), 16, false}});
    // The HTML-text style: the same words with formatting inside the link.
    const QImage html = DrawLink({{QStringLiteral("任意"), 22, true},
                                  {QStringLiteral("の"), 12, false},
                                  {QStringLiteral("文章"), 18, false},
                                  {QStringLiteral("を"), 12, false},
                                  {QStringLiteral("表示"), 24, true}});
    bool ok = address.save(folder + QStringLiteral("style101.png"));
    ok = plain.save(folder + QStringLiteral("style102.png")) && ok;
    ok = html.save(folder + QStringLiteral("style103.png")) && ok;
    return ok ? 0 : 1;
}
