#include "banded_paint_style.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionComplex>

#include <algorithm>
#include <cmath>

namespace {

// Fewer rows than the raster engine splits (it begins at 96), and as few bands as that allows.
constexpr int kBandRows = 88;

} // namespace

CBandedPaintStyle::CBandedPaintStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    // The proxy owns its base; the application keeps its own style object.
    setParent(qApp);
}

CBandedPaintStyle* CBandedPaintStyle::Shared() {
    static QPointer<CBandedPaintStyle> shared;
    if (shared.isNull() || shared->baseStyle()->name() != QApplication::style()->name())
        shared = new CBandedPaintStyle;
    return shared.data();
}

void CBandedPaintStyle::PaintInBands(QPainter* painter, const QRegion& dirty,
                                     const std::function<void()>& paint) {
    for (const QRect& part : dirty) {
        for (int top = part.top(); top <= part.bottom(); top += kBandRows) {
            painter->save();
            painter->setClipRect(
                QRect(part.left(), top, part.width(), std::min(kBandRows, part.bottom() + 1 - top)),
                Qt::IntersectClip);
            paint();
            painter->restore();
        }
    }
}

void CBandedPaintStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const {
    // A horizontal bar has few rows, which the engine never splits.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 0;
    // Bands of a fractional ratio of device pixels would not meet exactly.
    if (control != CC_ScrollBar || option == nullptr || option->rect.height() <= kBandRows ||
        ratio != std::floor(ratio) || ratio < 1) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The style clips parts of the bar itself, which would undo a clip to a band: each band is drawn
    // into an image of its own, whose bounds no clip of the style can pass, and laid onto the bar.
    // Only the bands in the part being painted are drawn: moving the handle paints little of the bar.
    const QRect bar = option->rect;
    const QRegion painted =
        painter->paintEngine() != nullptr ? painter->paintEngine()->systemClip() : QRegion();
    const QTransform toDevice = painter->deviceTransform();
    for (int top = bar.top(); top <= bar.bottom(); top += kBandRows) {
        const int rows = std::min(kBandRows, bar.bottom() + 1 - top);
        if (!painted.isEmpty() &&
            !painted.intersects(toDevice.mapRect(QRect(bar.left(), top, bar.width(), rows))))
            continue;
        QImage band(QSize(bar.width(), rows) * ratio, QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(ratio);
        band.fill(Qt::transparent);
        {
            QPainter bandPainter(&band);
            bandPainter.setRenderHints(painter->renderHints());
            bandPainter.translate(-bar.left(), -top);
            QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
        }
        painter->drawImage(QPoint(bar.left(), top), band);
    }
}
