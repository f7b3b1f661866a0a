// Painting that Qt's raster engine would spread over its thread pool, kept on the painting thread.
// The engine hands a fill or a line of more than about a hundred rows to the pool in pieces, waking
// its threads and waiting for them: for the tall thin shapes of a vertical scroll bar or a frame that
// costs far more than the few thousand pixels themselves, at every paint. Drawn a band of fewer rows
// at a time, every piece stays on this thread, with the same pixels. The style draws the scroll bars
// it is set on so and hands everything else to the application style untouched.
#pragma once

#include <QPointer>
#include <QProxyStyle>
#include <QRegion>

#include <functional>

class QPainter;

class CBandedPaintStyle : public QProxyStyle {
public:
    // The one instance shared by every scroll bar; it follows the application style.
    static CBandedPaintStyle* Shared();
    // Runs paint once for each band of the dirty region, the painter clipped to the band (within any
    // clip it has), and leaves the painter's clip as it was. For what clips no part of itself: a clip
    // that paint sets would undo the band's.
    static void PaintInBands(QPainter* painter, const QRegion& dirty, const std::function<void()>& paint);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    CBandedPaintStyle();
};
