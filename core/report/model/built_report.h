#pragma once
// A built report: pages of positioned primitives, ready to paint, save or export.
// Coordinates are layout units (1/96 inch) from the top left corner of the page.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>

#include "core/report/model/layout.h"

namespace report {

struct TextItem {
    float x = 0, y = 0, width = 0, height = 0;
    QString text;
    quint16 font = 0;  // index into BuiltReport::fonts
    quint8 hAlign = 0; // HAlign
    quint8 vAlign = 1; // VAlign
    quint8 frame = 0;  // Frame sides
    bool wordWrap = false;
    bool hasNumber = false; // the cell holds one number (or date): exports keep it as such
    bool isDate = false;
    float frameWidth = 1;
    quint16 format = 0; // index into BuiltReport::formats ("" is index 0)
    double number = 0;  // the number, or the day count of a date
    bool operator==(const TextItem&) const = default;
};

struct LineItem {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float width = 1;
    bool operator==(const LineItem&) const = default;
};

struct BuiltPage {
    std::vector<TextItem> texts;
    std::vector<LineItem> lines;
    bool operator==(const BuiltPage&) const = default;
};

// Makes the pages of a report laid out lazily (the paginator); called from any thread.
class PageMaker {
  public:
    virtual ~PageMaker() = default;
    virtual BuiltPage page(size_t index) const = 0;
};

// The pages of a built report. A report laid out lazily knows how many pages it has and
// has each one made the first time it is read, then keeps it: a report of a thousand
// pages shows its first one at once, and only printing or saving it makes them all. A
// loaded report is filled page by page. Reading is safe from several threads; a copy
// keeps the pages made so far and makes the others itself.
class PageList {
  public:
    PageList();
    PageList(size_t count, std::shared_ptr<const PageMaker> maker);
    PageList(const PageList& other);
    PageList& operator=(const PageList& other);
    PageList(PageList&&) noexcept;
    PageList& operator=(PageList&&) noexcept;
    ~PageList();

    size_t size() const;
    bool empty() const { return size() == 0; }
    const BuiltPage& operator[](size_t index) const; // made when first read
    const BuiltPage& at(size_t index) const;         // std::out_of_range beyond the end

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = BuiltPage;
        using difference_type = std::ptrdiff_t;
        using pointer = const BuiltPage*;
        using reference = const BuiltPage&;
        const_iterator(const PageList* list, size_t index) : list_(list), index_(index) {}
        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return index_ == o.index_; }

      private:
        const PageList* list_;
        size_t index_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Filling page by page (a loaded file).
    void reserve(size_t count);
    void push_back(BuiltPage page);

    bool operator==(const PageList& other) const; // makes every page of both

  private:
    struct State;
    std::unique_ptr<State> d_;
};

struct BuiltReport {
    Page page;
    QDateTime builtAt;
    std::vector<Font> fonts;
    std::vector<QString> formats{QString()};
    PageList pages;

    int pageCount() const { return int(pages.size()); }
    double pageWidth() const { return page.width(); }
    double pageHeight() const { return page.height(); }
    bool operator==(const BuiltReport& o) const {
        return page.paper == o.page.paper && page.orientation == o.page.orientation &&
               builtAt == o.builtAt && fonts == o.fonts && formats == o.formats && pages == o.pages;
    }
};

using BuiltReportPtr = std::shared_ptr<const BuiltReport>;

} // namespace report
