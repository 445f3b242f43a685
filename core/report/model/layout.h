#pragma once
// A report layout as plain values: a page with bands, each band with cells and lines.
// Positions and sizes are layout units of 1/96 inch; x from the left edge of the page,
// y from the top of the band. Page margins are 0.
//
//   report::Layout l;
//   l.page = {report::PaperSize::A4, report::Orientation::Portrait};
//   auto& data = l.addBand(report::BandKind::MasterData, 16);
//   data.cells.push_back(report::Cell{20, 0, 30, 16}
//                            .framed(report::Frame::Left | report::Frame::Right)
//                            .aligned(report::HAlign::Center)
//                            .with({report::rowNumber()}));
#include <functional>
#include <vector>

#include <QString>

#include "core/report/model/value.h"

namespace report {

// ---- page ----

enum class PaperSize { A4, Legal };
enum class Orientation { Portrait, Landscape };

struct Page {
    PaperSize paper = PaperSize::A4;
    Orientation orientation = Orientation::Portrait;
    double width() const;  // layout units, orientation applied (A4 portrait: 793.7)
    double height() const; // (A4 portrait: 1122.5)
};

// ---- content ----

// The fields of the row being printed, for expressions (names compared without case).
class RowView {
  public:
    virtual ~RowView() = default;
    virtual Value value(const QString& field) const = 0;
    double number(const QString& field) const { return value(field).toNumber(); }
    QString text(const QString& field) const;
};

// A value computed from the current row: "contgk * totang", a percentage...
using Expression = std::function<Value(const RowView& row)>;

// One piece of a cell's content; the pieces are joined in order.
struct Part {
    enum class Kind {
        Text,       // literal text, printed as it is
        Field,      // a field of the current row of a data set
        Variable,   // a report variable, answered by the variable callback
        Expression, // computed from the current row
        BuildDate,  // the moment the report was built, as dd/mm/yyyy
        BuildTime,  // that moment as the system writes a long time
        PageNumber, // 1 for the first page
        RowNumber,  // 1 for the first row, again 1 at the first row of every group
        Total,      // sum of a field or an expression over the rows the band closes
    };
    Kind kind = Kind::Text;
    QString text;          // Text: the text; Field/Total: the field; Variable: the name
    QString dataSet;       // Field: a named data set (e.g. "cds_nmlemb"); empty: the list
    Expression expression; // Expression, or Total of an expression
    bool trimmed = false;  // leading and trailing blanks removed

    Part trim() const {
        Part p = *this;
        p.trimmed = true;
        return p;
    }
};

Part text(const QString& literal);
Part field(const QString& name);
Part field(const QString& dataSet, const QString& name);
Part variable(const QString& name);
Part expression(Expression e);
Part buildDate();
Part buildTime();
Part pageNumber();
Part rowNumber();
Part total(const QString& field);
Part total(Expression e);

// ---- cells ----

namespace Frame {
enum : int { None = 0, Top = 1, Left = 2, Right = 4, Bottom = 8, All = 15 };
}
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct Font {
    QString family = "Arial"; // "Arial", "Bookman Old Style" map to free look-alikes
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font&) const = default;
};

struct Cell {
    Cell() = default;
    Cell(double x_, double y_, double width_, double height_)
        : x(x_), y(y_), width(width_), height(height_) {}

    double x = 0, y = 0, width = 0, height = 0; // y from the top of the band
    int frame = Frame::None;                    // Frame sides, or-ed
    double frameWidth = 1;
    Font font{};
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    // Applied to every value of the cell: "" (as text), "#,0", ",0.##", "#,0.00",
    // "dd/mm/yyyy"; number patterns as core::formatFloat reads them.
    QString format;
    std::vector<Part> content;
    bool wordWrap = false;
    bool stretch = false; // grows with its wrapped text, and its band with it

    // Chained setters, so that a layout reads as a table of cells.
    Cell& framed(int sides, double width = 1) {
        frame = sides;
        frameWidth = width;
        return *this;
    }
    Cell& aligned(HAlign h, VAlign v = VAlign::Center) {
        hAlign = h;
        vAlign = v;
        return *this;
    }
    Cell& withFont(const Font& f) {
        font = f;
        return *this;
    }
    Cell& formatted(const QString& pattern) {
        format = pattern;
        return *this;
    }
    Cell& with(std::vector<Part> parts) {
        content = std::move(parts);
        return *this;
    }
    Cell& wrapped(bool grows = true) {
        wordWrap = true;
        stretch = grows;
        return *this;
    }
};

// A straight line, e.g. a rule under the title (coordinates within the band).
struct Line {
    Line() = default;
    Line(double x1_, double y1_, double x2_, double y2_, double width_ = 1)
        : x1(x1_), y1(y1_), x2(x2_), y2(y2_), width(width_) {}
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 1;
};

// ---- bands ----

enum class BandKind {
    Title,        // once, at the top of the first page
    PageHeader,   // top of every page (on page 1 below the title)
    MasterHeader, // once, before the first row
    GroupHeader,  // before the first row and whenever the group value changes
    MasterData,   // once per row
    GroupFooter,  // after the last row of each group
    MasterFooter, // after the last row
    PageFooter,   // bottom of every page
};

struct Band {
    BandKind kind = BandKind::MasterData;
    double height = 0;
    std::vector<Cell> cells;
    std::vector<Line> lines;
    // Group header only: the group value; a new group starts when it differs from the
    // previous row's. Either a field name or an expression.
    QString groupField;
    Expression groupExpression;
};

constexpr int kBandKinds = 8; // a layout has at most one band of each kind

struct Layout {
    Page page;
    std::vector<Band> bands; // at most one band of each kind
    // Decimal separator of the number formats; null: "," unless the system's thousands
    // separator is ",", in which case the system's own decimal separator.
    QChar decimalSeparator;

    // The band added; it stays where it is while the other kinds are added, so a layout
    // may take all its bands first and fill them after.
    Band& addBand(BandKind kind, double height) {
        bands.reserve(kBandKinds);
        bands.push_back(Band{kind, height, {}, {}, {}, {}});
        return bands.back();
    }
    const Band* band(BandKind kind) const;
    Band* band(BandKind kind);
};

} // namespace report
