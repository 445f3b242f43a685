/*
 * Compiles a layout into bands whose parts already know their data set, column and total slot,
 * then walks the list's rows once to plan every page as a list of placements. Planning moves
 * `row`, `rowNumber`, `pageNumber` and the running sums, and keeps a copy of the sums for each
 * band that shows totals. Making a page puts those same values back from each placement before the
 * band's texts are made, so a page comes out as planning saw it. Impl holds its own copies of the
 * layout and data, answers expressions as their RowView and serves PageList as its PageMaker under
 * a mutex. `run` calls `plan` before `check`, and both come before any page is read.
 */
#include "core/report/layout/paginator.h"

#include <cmath>
#include <mutex>

#include "core/formats.h"
#include "core/report/layout/fonts.h"

namespace report {

namespace {

// Group sums are zeroed at every new group; Master sums run over the whole list.
enum class Scope { Group, Master };

// A Part resolved once at compile time, so that making a band only reads data and does no name
// lookups.
struct CompiledPart {
    Part::Kind kind = Part::Kind::Text;
    QString text;
    const DataSource* source = nullptr; // Field: a named data set; null: the list
    // Column in `source`, or in the list when `source` is null; it stays -1 for a list field when
    // there is no list, and the part then evaluates to nothing.
    int column = -1;
    const Expression* expression = nullptr;
    int slot = -1; // Total: accumulator
    bool trimmed = false;
};

struct CompiledCell {
    const Cell* cell = nullptr;
    std::vector<CompiledPart> parts;
    // Index into `fonts`; equal fonts share one index.
    quint16 font = 0;
    // Index into `formats`, where 0 is the empty pattern.
    quint16 format = 0;
    bool usesPage = false;
};

struct CompiledBand {
    const Band* band = nullptr;
    std::vector<CompiledCell> cells;
    bool usesPage = false;
    // Set when any cell grows with its text; the band's height must then be found by making it.
    bool stretches = false;
    // Set when any cell holds a Total; `record` then keeps a copy of the sums for it.
    bool showsTotals = false;
};

struct TotalSlot {
    Scope scope = Scope::Master;
    int column = -1;
    const Expression* expression = nullptr;
};

// Decides whether the group value changed: values of different types always differ, two nulls are
// equal, text is compared as text and anything else by `toNumber`.
bool sameValue(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    if (a.isText()) return a.text() == b.text();
    if (a.isNull()) return true;
    return a.toNumber() == b.toNumber();
}

} // namespace

// Where a band goes on a page and what it reads there: enough to make the band again,
// the same way, whenever its page is made.
struct Placement {
    BandKind kind;
    int row;
    // Row number within the group, restored so that RowNumber parts print what they printed during
    // planning.
    int rowNumber;
    int totals; // index of the totals it shows, -1 when it shows none
    double top;
};

struct Paginator::Impl : RowView, PageMaker {
    Inputs in;
    // Own copies: the built report makes its pages after the Report and its data moved on.
    Layout layout;
    std::shared_ptr<const DataSource> master;
    QHash<QString, std::shared_ptr<const DataSource>> dataSets; // upper-case names
    ValueFormatter formatter;
    std::vector<Font> fonts;
    // Starts with the empty pattern at index 0, which is the default `format` of a TextItem.
    std::vector<QString> formats{QString()};

    // Indexed by `int(BandKind)`; `has` tells which kinds the layout defines.
    CompiledBand bands[8];
    bool has[8] = {};
    std::vector<TotalSlot> totals;
    std::vector<double> sums;
    // Misses are cached as -1 too, so an unknown field is looked up once but still throws every
    // time it is read.
    QHash<QString, int> masterColumns; // name as written -> column (cache)
    // Keyed by upper-case name and caching invalid answers as well, so the callback is asked at
    // most once per name.
    QHash<QString, QVariant> variableCache;

    // -1 means there is no current row, and fields and expressions then read as nothing.
    int row = -1;      // current row of the list
    int rowNumber = 0; // per group
    int pageNumber = 0;
    double y = 0;
    double bodyTop = 0; // where the first band below the page header starts
    double footerTop = 0;

    // One list per page, in the order the bands were placed; a Placement's `totals` indexes
    // `shownTotals`.
    std::vector<std::vector<Placement>> plans; // per page
    std::vector<std::vector<double>> shownTotals;
    mutable std::mutex making; // pages are made with the state above

    // Points `in.layout`, `in.master` and every entry of `in.dataSets` at the Impl's own copies,
    // so later code reads only those; a null data set stays null.
    explicit Impl(Inputs i)
        : in(std::move(i)), layout(*in.layout), formatter(layout.decimalSeparator) {
        in.layout = &layout;
        if (in.master) {
            master = in.master->frozen();
            in.master = master.get();
        }
        for (auto it = in.dataSets.begin(); it != in.dataSets.end(); ++it) {
            auto copy = it.value() ? it.value()->frozen() : nullptr;
            it.value() = copy.get();
            dataSets.insert(it.key(), std::move(copy));
        }
    }

    const CompiledBand* band(BandKind k) const { return has[int(k)] ? &bands[int(k)] : nullptr; }

    // ---- RowView: the list's current row, for expressions ----
    Value value(const QString& field) const override {
        if (!in.master || row < 0) return {};
        // The cache is updated from a const override, so this goes through a non-const pointer.
        auto* self = const_cast<Impl*>(this);
        auto it = self->masterColumns.constFind(field);
        int col;
        if (it == self->masterColumns.constEnd()) {
            col = in.master->columnIndex(field);
            self->masterColumns.insert(field, col);
        } else {
            col = *it;
        }
        // Also reached through a cached miss, so a missing field fails on every read.
        if (col < 0)
            throw ReportError(QStringLiteral("Field '%1' is not in the report's data").arg(field));
        return in.master->value(row, col);
    }

    // ---- compiling the layout ----
    quint16 fontIndex(const Font& f) {
        // Linear search, so a layout with N distinct fonts costs O(N) for each cell.
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == f) return quint16(i);
        fonts.push_back(f);
        return quint16(fonts.size() - 1);
    }
    quint16 formatIndex(const QString& f) {
        for (size_t i = 0; i < formats.size(); ++i)
            if (formats[i] == f) return quint16(i);
        formats.push_back(f);
        return quint16(formats.size() - 1);
    }

    // An empty name means the list; other names are looked up in upper case and give null when
    // absent.
    const DataSource* dataSet(const QString& name) const {
        if (name.isEmpty()) return in.master;
        return in.dataSets.value(name.toUpper(), nullptr);
    }

    void compile() {
        const Layout& l = *in.layout;
        for (const Band& b : l.bands) {
            const int k = int(b.kind);
            // A layout with two bands of one kind is rejected, because `bands` and `has` keep a
            // single slot per kind.
            if (has[k]) throw ReportError(QStringLiteral("The layout has two bands of one kind"));
            has[k] = true;
            CompiledBand& cb = bands[k];
            cb.band = &b;
            // Only totals in the group footer are reset per group; totals in any other band sum
            // over the whole list.
            const Scope scope = b.kind == BandKind::GroupFooter ? Scope::Group : Scope::Master;
            for (const Cell& c : b.cells) {
                CompiledCell cc;
                cc.cell = &c;
                cc.font = fontIndex(c.font);
                cc.format = formatIndex(c.format);
                if (c.stretch) cb.stretches = true;
                for (const Part& p : c.content) {
                    CompiledPart cp;
                    cp.kind = p.kind;
                    cp.text = p.text;
                    cp.trimmed = p.trimmed;
                    // Points into the Impl's copy of the layout, so it stays valid for as long as
                    // the Impl lives.
                    cp.expression = p.expression ? &p.expression : nullptr;
                    switch (p.kind) {
                    case Part::Kind::Field: {
                        const DataSource* src = dataSet(p.dataSet);
                        // A named data set that is missing is an error; an empty name with no list
                        // is allowed and leaves the column at -1.
                        if (!p.dataSet.isEmpty() && !src)
                            throw ReportError(
                                QStringLiteral("The report has no data set '%1'").arg(p.dataSet));
                        // List fields keep a null source, so `evaluate` reads the list at `row`
                        // and not at a data set's own current row.
                        cp.source = p.dataSet.isEmpty() ? nullptr : src;
                        if (src) {
                            cp.column = src->columnIndex(p.text);
                            if (cp.column < 0)
                                throw ReportError(QStringLiteral("Field '%1' is not in the "
                                                                 "report's data")
                                                      .arg(p.dataSet.isEmpty()
                                                               ? p.text
                                                               : p.dataSet + "." + p.text));
                        }
                        break;
                    }
                    // Every Total part gets a slot of its own, even when two parts sum the same
                    // field.
                    case Part::Kind::Total: {
                        TotalSlot s;
                        s.scope = scope;
                        s.expression = cp.expression;
                        // With neither an expression nor a list, the column stays -1 and
                        // `accumulate` adds nothing to this slot.
                        if (!cp.expression && in.master) {
                            s.column = in.master->columnIndex(p.text);
                            if (s.column < 0)
                                throw ReportError(
                                    QStringLiteral("Field '%1' is not in the report's data")
                                        .arg(p.text));
                        }
                        cp.slot = int(totals.size());
                        totals.push_back(s);
                        cb.showsTotals = true;
                        break;
                    }
                    case Part::Kind::PageNumber:
                        cc.usesPage = true;
                        cb.usesPage = true;
                        break;
                    default:
                        break;
                    }
                    cc.parts.push_back(std::move(cp));
                }
                cb.cells.push_back(std::move(cc));
            }
        }
        sums.assign(totals.size(), 0.0);
    }

    // ---- evaluating ----
    Value variable(const QString& name) {
        const QString key = name.toUpper();
        auto it = variableCache.constFind(key);
        QVariant v;
        if (it != variableCache.constEnd()) {
            v = *it;
        } else {
            // The callback is given the name as written; only the cache key is upper-cased, so
            // "Foo" and "FOO" share one answer.
            if (in.variables) in.variables(name, v);
            variableCache.insert(key, v);
        }
        if (v.isValid()) return Value::fromVariant(v);
        // Unanswered: a field of the list by that name, else nothing.
        if (in.master && in.master->columnIndex(name) >= 0) return value(name);
        return {};
    }

    Value evaluate(const CompiledPart& p) {
        switch (p.kind) {
        case Part::Kind::Text:
            return p.text;
        case Part::Kind::Field: {
            if (!p.source) {
                if (!in.master || row < 0 || p.column < 0) return {};
                return in.master->value(row, p.column);
            }
            // A named data set is read at its own current row, whatever the list's row is; a row
            // outside its range gives nothing.
            const int r = p.source->currentRow();
            if (r < 0 || r >= p.source->rowCount()) return {};
            return p.source->value(r, p.column);
        }
        case Part::Kind::Variable:
            return variable(p.text);
        case Part::Kind::Expression:
            // An expression without a current row gives nothing, so bands planned with no rows
            // never call it.
            if (row < 0 || !p.expression) return {};
            return (*p.expression)(*this);
        case Part::Kind::BuildDate:
            return Value::date(core::toDateValue(in.moment));
        case Part::Kind::BuildTime:
            return core::formatDateTime(QStringLiteral("hh:nn:ss"), in.moment);
        case Part::Kind::PageNumber:
            return pageNumber;
        case Part::Kind::RowNumber:
            return rowNumber;
        case Part::Kind::Total:
            // During making, these are the sums put back from the band's placement.
            return sums[size_t(p.slot)];
        }
        return {};
    }

    // Called once per row before its data band is placed, so that band and any footer after it see
    // sums that include the row.
    void accumulate() {
        for (size_t i = 0; i < totals.size(); ++i) {
            const TotalSlot& s = totals[i];
            Value v;
            if (s.expression)
                v = (*s.expression)(*this);
            else if (s.column >= 0)
                v = in.master->value(row, s.column);
            // Empty values add nothing; anything else is added as `toNumber`.
            if (!v.isEmpty()) sums[i] += v.toNumber();
        }
    }

    void resetGroupTotals() {
        for (size_t i = 0; i < totals.size(); ++i)
            if (totals[i].scope == Scope::Group) sums[i] = 0;
    }

    Value groupValue() {
        const CompiledBand* gh = band(BandKind::GroupHeader);
        if (!gh || row < 0) return {};
        // An expression wins over a field name; a header with neither gives no value, so every row
        // stays in one group.
        if (gh->band->groupExpression) return gh->band->groupExpression(*this);
        if (gh->band->groupField.isEmpty()) return {};
        return value(gh->band->groupField);
    }

    // ---- placing ----
    struct Instance {
        std::vector<TextItem> texts;
        double height = 0;
    };

    Instance instantiate(const CompiledBand& b) {
        Instance inst;
        inst.height = b.band->height;
        inst.texts.reserve(b.cells.size());
        for (const CompiledCell& cc : b.cells) {
            const Cell& c = *cc.cell;
            TextItem t;
            t.x = float(c.x);
            t.y = float(c.y);
            t.width = float(c.width);
            t.height = float(c.height);
            t.font = cc.font;
            t.hAlign = quint8(c.hAlign);
            t.vAlign = quint8(c.vAlign);
            t.frame = quint8(c.frame);
            t.frameWidth = float(c.frameWidth);
            t.wordWrap = c.wordWrap;
            t.format = cc.format;
            const QString& pattern = formats[cc.format];
            // Only a cell of one part can keep its number for exports; a cell of several parts is
            // plain text.
            if (cc.parts.size() == 1) {
                const CompiledPart& p = cc.parts.front();
                const Value v = evaluate(p);
                // Literal text ignores the cell's pattern; every other value is formatted with it.
                QString s = p.kind == Part::Kind::Text ? p.text : formatter.format(v, pattern);
                t.text = p.trimmed ? s.trimmed() : s;
                if ((v.isNumber() || v.isDate()) && p.kind != Part::Kind::Text) {
                    t.hasNumber = true;
                    // A number also counts as a date when the pattern has both a d and a y, e.g.
                    // "dd/mm/yyyy" applied to a day count.
                    t.isDate = v.isDate() || (pattern.contains('d', Qt::CaseInsensitive) &&
                                              pattern.contains('y', Qt::CaseInsensitive));
                    t.number = v.toNumber();
                }
            } else {
                QString s;
                for (const CompiledPart& p : cc.parts) {
                    // Every part of the cell goes through the same pattern, and the pieces are
                    // joined without separators.
                    QString piece = p.kind == Part::Kind::Text
                                        ? p.text
                                        : formatter.format(evaluate(p), pattern);
                    s += p.trimmed ? piece.trimmed() : piece;
                }
                t.text = std::move(s);
            }
            if (c.stretch && !t.text.isEmpty()) {
                // For example, a cell at y 10 whose text wraps to 30 units needs 34, which makes
                // the band at least 44 high; the width given to wrapping is never below 1.
                const double need =
                    wrappedTextHeight(c.font, t.text, std::max(1.0, c.width - 4)) + 4;
                inst.height = std::max(inst.height, c.y + need);
            }
            inst.texts.push_back(std::move(t));
        }
        if (b.stretches && inst.height > b.band->height) {
            // Stretched cells reach down to the grown band's bottom, so frames close.
            for (size_t i = 0; i < b.cells.size(); ++i)
                if (b.cells[i].cell->stretch)
                    inst.texts[i].height = float(inst.height - b.cells[i].cell->y);
        }
        return inst;
    }

    // Texts and lines are relative to the band; `top` moves them down to where the band stands on
    // the page.
    void put(BuiltPage& page, const CompiledBand& b, Instance&& inst, double top) const {
        for (TextItem& t : inst.texts) {
            t.y += float(top);
            page.texts.push_back(std::move(t));
        }
        for (const Line& l : b.band->lines)
            page.lines.push_back(LineItem{float(l.x1), float(l.y1 + top), float(l.x2),
                                          float(l.y2 + top), float(l.width)});
    }

    // ---- laying out: which band goes where, without making its texts ----

    // The band's height here: its own, or, when a cell grows with its text, the made one.
    double heightOf(const CompiledBand& b) {
        // Making the band reads the current row, row number, page number and sums, so this is
        // called with them set exactly as `make` will later set them.
        return b.stretches ? instantiate(b).height : b.band->height;
    }

    void record(const CompiledBand& b, double top) {
        int shown = -1;
        if (b.showsTotals) {
            shown = int(shownTotals.size());
            // A copy of every sum, taken at the moment the band is placed, is what the band shows
            // when its page is made.
            shownTotals.push_back(sums);
        }
        plans.back().push_back(Placement{b.band->kind, row, rowNumber, shown, top});
    }

    void newPage() {
        plans.emplace_back();
        ++pageNumber;
        y = 0;
        // The title goes only on page 1; `bodyTop` then marks the space below the page header.
        if (pageNumber == 1) placeFixed(BandKind::Title);
        placeFixed(BandKind::PageHeader);
        bodyTop = y;
    }

    void finishPage() {
        if (const CompiledBand* pf = band(BandKind::PageFooter))
            record(*pf, layout.page.height() - pf->band->height);
    }

    // Title and page header: placed where they stand, never moved.
    void placeFixed(BandKind k) {
        const CompiledBand* b = band(k);
        if (!b) return;
        const double h = heightOf(*b);
        record(*b, y);
        y += h;
    }

    void place(BandKind k) {
        const CompiledBand* b = band(k);
        if (!b) return;
        double h = heightOf(*b);
        // A band moves on only when it crosses `footerTop` and something already stands below the
        // header; e.g. with `footerTop` 1000 and y 980, a band of 30 moves, while one too tall for
        // an empty page is placed anyway.
        if (y + h > footerTop + 1e-6 && y > bodyTop + 1e-6) {
            finishPage();
            newPage();
            if (b->stretches) h = heightOf(*b); // made again with the new page number
        }
        record(*b, y);
        y += h;
    }

    void plan() {
        compile();
        // The variables are asked for once, now, as the bands would ask for them.
        for (const CompiledBand& b : bands)
            for (const CompiledCell& c : b.cells)
                for (const CompiledPart& p : c.parts)
                    if (p.kind == Part::Kind::Variable) variable(p.text);
        const CompiledBand* pf = band(BandKind::PageFooter);
        // Bands are kept above this line; without a page footer it is the page's bottom.
        footerTop = layout.page.height() - (pf ? pf->band->height : 0);

        const int rows = in.master ? in.master->rowCount() : 0;
        const bool grouped = band(BandKind::GroupHeader) != nullptr;
        // Bands before the list read its first row, as a data set opened at its start.
        row = rows > 0 ? 0 : -1;
        newPage();
        if (rows > 0) {
            place(BandKind::MasterHeader);
            Value group;
            for (row = 0; row < rows; ++row) {
                if (grouped) {
                    Value g = groupValue();
                    // The first row always opens a group.
                    if (row == 0 || !sameValue(g, group)) {
                        if (row > 0) {
                            // The sums still hold the finished group here, since they are reset
                            // only after its footer is placed.
                            --row; // the footer reads the group's last row
                            place(BandKind::GroupFooter);
                            ++row;
                        }
                        resetGroupTotals();
                        rowNumber = 0;
                        group = g;
                        place(BandKind::GroupHeader);
                    }
                }
                // Restarts at 1 in each group; without a group header it counts the whole list.
                ++rowNumber;
                accumulate();
                place(BandKind::MasterData);
            }
            // The loop leaves `row` at `rows`, so it is stepped back for the footers to read the
            // last row.
            row = rows - 1;
            if (grouped) place(BandKind::GroupFooter);
            place(BandKind::MasterFooter);
        }
        // Closes the last page; with no rows, page 1 holds only the title, page header and page
        // footer.
        finishPage();
    }

    // ---- making a page: its bands as the plan placed them ----
    Instance make(const Placement& p, int onPage) {
        pageNumber = onPage;
        row = p.row;
        rowNumber = p.rowNumber;
        // Sums are put back only for bands that show totals; other bands do not read them.
        if (p.totals >= 0) sums = shownTotals[size_t(p.totals)];
        return instantiate(bands[int(p.kind)]);
    }

    BuiltPage page(size_t index) const override {
        // Making a page changes the shared row state, so two threads must not make pages at once.
        const std::lock_guard lock(making);
        auto* self = const_cast<Impl*>(this);
        BuiltPage made;
        for (const Placement& p : plans[index])
            put(made, bands[int(p.kind)], self->make(p, int(index) + 1), p.top);
        return made;
    }

    // Each kind of band made once where it first stands, so that one that cannot be made
    // (an expression reading a field the data lack) fails the build, not a later paint.
    void check() {
        bool made[8] = {};
        for (size_t i = 0; i < plans.size(); ++i)
            for (const Placement& p : plans[i])
                if (!made[int(p.kind)]) {
                    // The page made here is thrown away; only the error it may throw matters.
                    make(p, int(i) + 1);
                    made[int(p.kind)] = true;
                }
    }
};

Paginator::Paginator(Inputs in) : d(std::make_shared<Impl>(std::move(in))) {}
Paginator::~Paginator() = default;

BuiltReport Paginator::run() {
    // The pages share the Impl through `d`, so it outlives the Paginator for as long as the report
    // keeps them.
    d->plan();
    d->check();
    BuiltReport out;
    out.page = d->layout.page;
    out.builtAt = d->in.moment;
    out.fonts = d->fonts;
    out.formats = d->formats;
    out.pages = PageList(d->plans.size(), d);
    return out;
}

} // namespace report
