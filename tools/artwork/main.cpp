// Paints every picture the shell shows and writes them into the folder given as the
// only argument (the program's Image folder). Run by the build; the same program and
// fonts give the same pictures.
#include <cmath>
#include <cstdio>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

namespace {

// Colours shared by the emblem, the login background, the banner and the sign-in buttons.
const QColor kBlue(0, 162, 233);
const QColor kDeepBlue(0, 84, 140);
const QColor kGreen(0, 140, 90);
const QColor kGold(236, 176, 40);

// main sets outDir once before any painting. save only sets failed, so every picture is still
// attempted and main turns a failure into exit code 1.
QString outDir;
bool failed = false;

// A quality of -1 leaves the choice to Qt's image writer. The JPG pictures pass 92.
void save(const QImage& image, const QString& name, const char* format, int quality = -1) {
    const QString path = outDir + '/' + name;
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "artwork: cannot write %s\n", qPrintable(path));
        failed = true;
    }
}

// The default transparent fill leaves the corners outside the rounded shapes transparent in the
// PNG pictures.
QImage canvas(int width, int height, QColor fill = Qt::transparent) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// The family is named explicitly, so the same output depends on that font being installed. Text is
// bold unless asked otherwise.
QFont font(int pixelSize, bool bold = true) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Fills `area` with a gradient from its top-left corner (`from`) towards `to`.
void fillGradient(QPainter& p, const QRect& area, QPointF to, QColor from, QColor toColour) {
    // The gradient is set in the painter's coordinates from the area's top-left corner to `to`.
    // Passing the opposite corner makes it diagonal, as loginBackground does, and (width, 0) makes
    // it horizontal, as banner does.
    QLinearGradient gradient(area.topLeft(), to);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, toColour);
    p.fillRect(area, gradient);
}

// Largest font up to `maxSize` whose text fits `width` on one line.
QFont fitted(QPainter& p, const QString& text, int width, int maxSize) {
    // Tries each size from maxSize down to 7 and leaves the painter set to the last font tried. If
    // none fits, it returns size 6 even though that size was never measured.
    for (int size = maxSize; size > 6; --size) {
        QFont f = font(size);
        p.setFont(f);
        if (p.fontMetrics().horizontalAdvance(text) <= width) return f;
    }
    return font(6);
}

QPainterPath star(QPointF centre, double outer, double inner, int points, double turn = 0) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = turn + M_PI * i / points - M_PI / 2;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// The cooperative's emblem: a ring, an eight-pointed star, a crescent and two leaves.
void drawEmblem(QPainter& p, QPointF c, double r) {
    // Every size and pen width is a fraction of r, so the emblem keeps its proportions at radius
    // 78 on the login picture and 20 on the banner.
    p.setPen(QPen(kGold, r * 0.06));
    p.setBrush(kGreen);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(Qt::white, r * 0.02));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.86, r * 0.86);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawPath(star(c, r * 0.72, r * 0.52, 8));
    p.setBrush(kGreen.darker(130));
    p.drawEllipse(c, r * 0.45, r * 0.45);
    // Crescent: a white disc with a green disc cut out of it.
    QPainterPath moon;
    moon.addEllipse(QPointF(c.x() - r * 0.05, c.y()), r * 0.32, r * 0.32);
    QPainterPath cut;
    // The cut disc is smaller and shifted right and up, so subtracting it leaves a crescent whose
    // opening faces that way. The small star is then placed in the opening.
    cut.addEllipse(QPointF(c.x() + r * 0.08, c.y() - r * 0.06), r * 0.27, r * 0.27);
    p.setBrush(Qt::white);
    p.drawPath(moon.subtracted(cut));
    p.drawPath(star(QPointF(c.x() + r * 0.16, c.y() + r * 0.05), r * 0.1, r * 0.04, 5));
    // Two leaves under the ring.
    for (int side : {-1, 1}) {
        QPainterPath leaf;
        const QPointF base(c.x(), c.y() + r * 1.05);
        leaf.moveTo(base);
        leaf.quadTo(QPointF(c.x() + side * r * 0.6, c.y() + r * 0.85),
                    QPointF(c.x() + side * r * 1.0, c.y() + r * 1.15));
        leaf.quadTo(QPointF(c.x() + side * r * 0.5, c.y() + r * 1.3), base);
        p.setBrush(kGreen.lighter(140));
        p.drawPath(leaf);
    }
}

void loginBackground() {
    QImage image = canvas(650, 408);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is 650 by 408. The emblem and both text lines are centred in the left 350
    // pixels, and the card is on the right.
    fillGradient(p, image.rect(), QPointF(650, 408), kDeepBlue, kBlue);
    // Soft circles for depth.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawEllipse(QPointF(40, 380), 180, 180);
    p.drawEllipse(QPointF(330, -40), 140, 140);
    drawEmblem(p, QPointF(175, 145), 78);
    p.setPen(Qt::white);
    p.setFont(font(30));
    p.drawText(QRect(0, 250, 350, 40), Qt::AlignCenter, QStringLiteral("KOPERASI DELFUS"));
    p.setPen(QColor(255, 255, 255, 210));
    p.setFont(font(13, false));
    p.drawText(QRect(0, 292, 350, 22), Qt::AlignCenter,
               QStringLiteral("Pembiayaan Syariah Berbasis Kelompok"));
    p.setPen(QPen(kGold, 2));
    p.drawLine(80, 322, 270, 322);
    // The card the sign-in controls lie on.
    p.setPen(Qt::NoPen);
    // The shadow is the same rounded rectangle shifted 4 pixels right and down, painted before the
    // card so the card covers all of it but its lower-right edge.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(QRectF(359, 29, 280, 356), 14, 14);
    p.setBrush(QColor(250, 252, 255));
    p.drawRoundedRect(QRectF(355, 25, 280, 356), 14, 14);
    p.end();
    // Converted to RGB32 first because JPG has no alpha channel.
    save(image.convertToFormat(QImage::Format_RGB32), "login.jpg", "JPG", 92);
}

void banner() {
    QImage image = canvas(300, 59);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    fillGradient(p, image.rect(), QPointF(300, 0), kBlue, kDeepBlue);
    drawEmblem(p, QPointF(30, 26), 20);
    p.setPen(Qt::white);
    // The title is fitted to 230 of the 234 pixels of its box, at most 24 pixels high.
    p.setFont(fitted(p, QStringLiteral("KOPERASI DELFUS"), 230, 24));
    p.drawText(QRect(62, 4, 234, 32), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KOPERASI DELFUS"));
    p.setFont(font(11, false));
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QRect(62, 34, 234, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Pembiayaan Syariah"));
    p.end();
    save(image.convertToFormat(QImage::Format_RGB32), "banner.jpg", "JPG", 92);
}

// A tool-bar button picture: a symbol on top, the caption drawn in below.
void toolButton(const QString& name, const QString& caption, int symbol, QColor tint) {
    // A 70 by 58 picture with the symbol in the upper part around (35, 19) and the caption below
    // it.
    QImage image = canvas(70, 58);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(1.5, 1.5, 67, 55), 7, 7);
    const QPointF c(35, 19);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The symbol numbers follow the order of groups in main, with 8 for the exit button. Any other
    // number draws no symbol.
    switch (symbol) {
    case 0: // folder of master data
        p.drawRect(QRectF(23, 11, 24, 17));
        p.drawLine(QPointF(23, 16), QPointF(47, 16));
        break;
    case 1: // members
        p.drawEllipse(QPointF(29, 13), 4, 4);
        p.drawEllipse(QPointF(42, 13), 4, 4);
        // drawArc takes angles in sixteenths of a degree, so 180 * 16 is the upper half of each
        // ellipse.
        p.drawArc(QRectF(22, 19, 14, 12), 0, 180 * 16);
        p.drawArc(QRectF(35, 19, 14, 12), 0, 180 * 16);
        break;
    case 2: // entry sheet with pen
        p.drawRect(QRectF(24, 8, 16, 21));
        p.drawLine(QPointF(27, 14), QPointF(37, 14));
        p.drawLine(QPointF(27, 19), QPointF(37, 19));
        p.drawLine(QPointF(36, 28), QPointF(48, 12));
        break;
    case 3: // posting: tick
        p.drawEllipse(c, 11, 11);
        p.drawPolyline(QPolygonF({QPointF(29, 19), QPointF(34, 24), QPointF(42, 14)}));
        break;
    case 4: // report: bars
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(25 + i * 7, 29), QPointF(25 + i * 7, 23 - i * 4));
        break;
    case 5: // financing report: coin and bars
        p.drawEllipse(QPointF(29, 19), 7, 7);
        p.drawLine(QPointF(42, 29), QPointF(42, 17));
        p.drawLine(QPointF(48, 29), QPointF(48, 10));
        break;
    case 6: // ledger: open book
        p.drawPolyline(
            QPolygonF({QPointF(23, 12), QPointF(35, 15), QPointF(47, 12), QPointF(47, 28),
                       QPointF(35, 31), QPointF(23, 28), QPointF(23, 12)}));
        p.drawLine(QPointF(35, 15), QPointF(35, 31));
        break;
    case 7: // tools: wrench
        p.drawLine(QPointF(26, 29), QPointF(40, 15));
        p.drawEllipse(QPointF(42, 13), 5, 5);
        break;
    case 8: // exit: door and arrow
        p.drawRect(QRectF(24, 8, 14, 22));
        p.drawLine(QPointF(34, 19), QPointF(49, 19));
        p.drawPolyline(QPolygonF({QPointF(44, 14), QPointF(49, 19), QPointF(44, 24)}));
        break;
    }
    // Captions of two words go on two lines when one line would be too small.
    QStringList lines{caption};
    p.setFont(fitted(p, caption, 64, 10));
    // The caption is split only when it has a space and one line would need a font under 8 pixels.
    // It is cut at the first space, and the longer half sets a font of at most 9 pixels.
    if (caption.contains(' ') && p.font().pixelSize() < 8) {
        const int cut = caption.indexOf(' ');
        lines = QStringList{caption.left(cut), caption.mid(cut + 1)};
        p.setFont(fitted(p, lines[0].size() > lines[1].size() ? lines[0] : lines[1], 64, 9));
    }
    p.setPen(Qt::white);
    const int lineHeight = p.fontMetrics().height();
    // One line starts at y 38 and two lines start at 34. Each next line starts one pixel less than
    // a line height lower.
    int top = lines.size() == 1 ? 38 : 34;
    for (const QString& line : lines) {
        p.drawText(QRect(2, top, 66, lineHeight), Qt::AlignCenter, line);
        top += lineHeight - 1;
    }
    p.end();
    save(image, name, "PNG");
}

void signInButton(const QString& name, const QString& caption, QColor tint, bool tick) {
    // A 120 by 34 button with a tick or a cross drawn on the left and the caption starting at x
    // 40.
    QImage image = canvas(120, 34);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(1, 1, 118, 32), 8, 8);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (tick) {
        p.drawPolyline(QPolygonF({QPointF(18, 17), QPointF(24, 23), QPointF(34, 11)}));
    } else {
        p.drawLine(QPointF(19, 11), QPointF(31, 23));
        p.drawLine(QPointF(31, 11), QPointF(19, 23));
    }
    p.setFont(font(15));
    p.drawText(QRect(40, 0, 76, 34), Qt::AlignLeft | Qt::AlignVCenter, caption);
    p.end();
    save(image, name, "PNG");
}

void searchStrip() {
    QImage image = canvas(215, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A corner radius of 10.5, half the 21-pixel height, makes both ends fully round.
    p.drawRoundedRect(QRectF(0.5, 0.5, 214, 21), 10.5, 10.5);
    // Magnifier at the right end.
    p.setPen(QPen(QColor(120, 120, 120), 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(198, 10), 5, 5);
    p.drawLine(QPointF(202, 14), QPointF(206, 18));
    p.end();
    save(image, "cari.png", "PNG");
}

// The main window's background tile: a quiet pattern of eight-pointed stars, dark enough
// for the white office header written on it.
void windowBackground() {
    // The tile is 96 pixels square. The stars sit at the centres of two diagonal quarters and the
    // dots at the other two, so repeated tiles form an even pattern.
    QImage image = canvas(96, 96, QColor(16, 66, 112));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 80, 132));
    p.drawPath(star(QPointF(24, 24), 14, 9, 8));
    p.drawPath(star(QPointF(72, 72), 14, 9, 8));
    p.setBrush(QColor(22, 76, 126));
    p.drawEllipse(QPointF(72, 24), 3, 3);
    p.drawEllipse(QPointF(24, 72), 3, 3);
    p.end();
    save(image.convertToFormat(QImage::Format_RGB32), "latar.bmp", "BMP");
}

} // namespace

int main(int argc, char** argv) {
    // The QGuiApplication must exist before any font is used for painting text.
    QGuiApplication app(argc, argv);
    // Exit code 2 means a wrong argument count. Exit code 1 means the folder could not be created
    // or a picture could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: wivsar_artwork <Image folder>\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "artwork: cannot create %s\n", argv[1]);
        return 1;
    }
    loginBackground();
    banner();
    const struct {
        const char* caption;
        QColor tint;
    } groups[] = {{"MASTER", QColor(0, 120, 190)},
                  {"ANGGOTA", QColor(0, 140, 120)},
                  {"REGISTRASI TRANSAKSI", QColor(40, 110, 200)},
                  {"POSTING", QColor(0, 150, 80)},
                  {"LAPORAN", QColor(110, 90, 190)},
                  {"LAPORAN PEMBIAYAAN", QColor(150, 80, 170)},
                  {"LEDGER", QColor(200, 120, 20)},
                  {"PERKAKAS", QColor(90, 110, 130)}};
    // The loop index is both the symbol number and the file number minus one, so group1.png to
    // group8.png get symbols 0 to 7.
    for (int i = 0; i < 8; ++i)
        toolButton(QStringLiteral("group%1.png").arg(i + 1), QString::fromLatin1(groups[i].caption),
                   i, groups[i].tint);
    // The exit button uses symbol 8 and its own red tint.
    toolButton(QStringLiteral("keluar.png"), QStringLiteral("KELUAR"), 8, QColor(200, 40, 40));
    signInButton(QStringLiteral("go.png"), QStringLiteral("Go"), kGreen, true);
    signInButton(QStringLiteral("cancel.png"), QStringLiteral("Cancel"), QColor(200, 50, 40),
                 false);
    searchStrip();
    windowBackground();
    return failed ? 1 : 0;
}
