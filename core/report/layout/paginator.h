#pragma once
// Lays the bands of a layout out on pages, row by row (used by Report::build).
//
// Order: title once at the top of page 1; page header at the top of every page (on
// page 1 below the title); master header once before the first row; group header at
// the first row and whenever the group value changes (not repeated on a continuation
// page); one master data band per row; group footer after the last row of a group;
// master footer after the last row; page footer at the bottom of every page. A band
// that does not fit above the page footer moves to the next page. Without rows the
// master and group bands are left out.
#include <QDateTime>
#include <QHash>

#include "core/report/layout/engine.h"

namespace report {

// The pages are laid out at once (which band goes where, the totals each shows) and made
// lazily, each the first time it is read (PageList), from copies of the layout and data.
class Paginator {
  public:
    struct Inputs {
        const Layout* layout = nullptr;
        const DataSource* master = nullptr;
        QHash<QString, const DataSource*> dataSets; // upper-case names
        VariableCallback variables;
        QDateTime moment;
    };
    explicit Paginator(Inputs in);
    ~Paginator();
    BuiltReport run();

  private:
    struct Impl;
    std::shared_ptr<Impl> d; // kept by the built report, which makes its pages with it
};

} // namespace report
