// Painting in bands: scroll bars drawn with the banded style look as the application style draws
// them, whatever their length, direction and position; the bands of a region cover it exactly, within
// the clip the painter already has, and leave that clip as it was.
#include "gui_test_support.h"

#include "banded_paint_style.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>

namespace {

QImage Rendered(QWidget& widget, const QRegion& part = QRegion()) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    widget.render(&image, QPoint(), part);
    return image;
}

TEST(BandedPaintStyle, AScrollBarLooksAsTheApplicationStyleDrawsIt) {
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        QSize size;
        int value;
    };
    const Case cases[] = {
        {"a window's height, at the start", Qt::Vertical, {14, 739}, 0},
        {"a window's height, in the middle", Qt::Vertical, {14, 739}, 517},
        {"a window's height, at the end", Qt::Vertical, {14, 739}, 1000},
        {"of no whole band", Qt::Vertical, {16, 301}, 250},
        {"shorter than a band", Qt::Vertical, {14, 40}, 10},
        {"horizontal", Qt::Horizontal, {900, 14}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QScrollBar plain(c.orientation);
        QScrollBar banded(c.orientation);
        banded.setStyle(CBandedPaintStyle::Shared());
        for (QScrollBar* bar : {&plain, &banded}) {
            bar->setRange(0, 1000);
            bar->setPageStep(40);
            bar->setValue(c.value);
            bar->resize(c.size);
        }
        EXPECT_TRUE(Rendered(banded) == Rendered(plain));
        // A part of the bar painted alone, as when a window over it goes away.
        const QRegion part = QRegion(0, c.size.height() / 3, c.size.width(), 90) + QRegion(0, 0, 5, 5);
        EXPECT_TRUE(Rendered(banded, part) == Rendered(plain, part));
    }
}

TEST(BandedPaintStyle, BandsCoverTheRegionWithinThePaintersClipAndLeaveItAsItWas) {
    // A shape that crosses every seam: a diagonal, a gradient and an outline.
    auto draw = [](QPainter& painter) {
        QLinearGradient gradient(0, 0, 0, 300);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(QRect(10, 0, 80, 300), gradient);
        painter.setPen(Qt::black);
        painter.drawRect(QRect(0, 0, 199, 299));
        painter.drawLine(0, 0, 199, 299);
    };
    const QRegion dirty = QRegion(0, 0, 200, 300) - QRegion(20, 20, 160, 260);
    const QRect clip(5, 10, 150, 250);
    QImage banded(200, 300, QImage::Format_ARGB32_Premultiplied);
    banded.fill(Qt::white);
    QImage once = banded;
    {
        QPainter painter(&banded);
        painter.setClipRect(clip);
        CBandedPaintStyle::PaintInBands(&painter, dirty, [&] { draw(painter); });
        EXPECT_EQ(painter.clipRegion(), QRegion(clip));
    }
    {
        QPainter painter(&once);
        painter.setClipRegion(dirty.intersected(clip));
        draw(painter);
    }
    EXPECT_TRUE(banded == once);
}

} // namespace
