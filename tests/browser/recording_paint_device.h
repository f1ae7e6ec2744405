// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A paint device that keeps what is painted on it instead of pixels: each text with its position
// and pen colour, each filled rectangle with its brush colour, each outlined rectangle. A widget rendered into it shows
// exactly which texts its drawing code produced and where.

#include <QColor>
#include <QPaintDevice>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

struct RecordedText {
    QString text;
    QPointF position; // the baseline origin, in device coordinates
    qreal width;      // the advance width of the text in the font it was drawn in
    QColor color;
};

struct RecordedFill {
    QRectF rect;
    QColor color;
};

class RecordingPaintEngine;

class RecordingPaintDevice : public QPaintDevice {
public:
    explicit RecordingPaintDevice(QSize size);
    ~RecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;

    std::vector<RecordedText> texts;
    std::vector<RecordedFill> fills;
    std::vector<QRectF> outlines; // rectangles drawn without a fill, such as focus rectangles

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<RecordingPaintEngine> m_engine;
};
