#pragma once
// A paint device that prints nothing and logs every text drawn on it: the text, where
// its top and left edge are in device units, and the font. Printing code draws on it
// as on a printer of the given resolution and page size.
#include <QFontMetrics>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QTextItem>

class RecordingDevice : public QPaintDevice {
  public:
    struct Text {
        QString text;
        int x = 0;
        int top = 0; // baseline less the font's ascent on this device
        QFont font;
        bool underline = false;
    };

    explicit RecordingDevice(int dpi = 180, QSize pixels = QSize(1488, 2105))
        : engine_(this), dpi_(dpi), size_(pixels) {}

    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&engine_); }

    QList<Text> texts;
    int jobs = 0; // times a painter began on the device

    // The one text drawn with exactly this content; a default Text when there is none.
    Text find(const QString& text) const {
        for (const Text& t : texts)
            if (t.text == text) return t;
        return {};
    }

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return qRound(size_.width() * 25.4 / dpi_);
        case PdmHeightMM:
            return qRound(size_.height() * 25.4 / dpi_);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmNumColors:
            return 2;
        case PdmDepth:
            return 1;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

  private:
    class Engine : public QPaintEngine {
      public:
        explicit Engine(RecordingDevice* device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override {
            ++device_->jobs;
            return true;
        }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Underlines arrive as lines or polygons: nothing to log.
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
            Text t;
            t.text = item.text();
            t.font = item.font();
            t.underline = item.font().underline() || (item.renderFlags() & QTextItem::Underline);
            const QPointF at = state->transform().map(baseline);
            t.x = qRound(at.x());
            t.top = qRound(at.y()) - QFontMetrics(item.font(), device_).ascent();
            device_->texts << t;
        }
        Type type() const override { return User; }

      private:
        RecordingDevice* device_;
    };

    Engine engine_;
    int dpi_;
    QSize size_;
};
