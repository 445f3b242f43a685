/*
 * Keeps a report's pages in a shared State guarded by a mutex. With a maker, the pages start empty
 * and each is filled by `maker->page` when first read, and `made` records which ones are done;
 * without a maker, pages are pushed in one by one. A copy locks its source and takes its made
 * pages and its maker, so the copy makes the remaining pages itself.
 */
#include "core/report/model/built_report.h"

#include <mutex>
#include <stdexcept>

namespace report {

struct PageList::State {
    mutable std::mutex mutex;
    std::shared_ptr<const PageMaker> maker; // null: every page is there
    mutable std::vector<BuiltPage> pages;
    mutable std::vector<bool> made; // with a maker: which pages are made
};

PageList::PageList() : d_(std::make_unique<State>()) {}

PageList::PageList(size_t count, std::shared_ptr<const PageMaker> maker) : PageList() {
    d_->maker = std::move(maker);
    d_->pages.resize(count);
    d_->made.assign(count, false);
}

PageList::PageList(const PageList& other) : PageList() {
    const std::lock_guard lock(other.d_->mutex);
    d_->maker = other.d_->maker;
    d_->pages = other.d_->pages;
    d_->made = other.d_->made;
}

PageList& PageList::operator=(const PageList& other) {
    // Builds a full copy first and moves it in.
    if (this != &other) *this = PageList(other);
    return *this;
}

PageList::PageList(PageList&&) noexcept = default;
PageList& PageList::operator=(PageList&&) noexcept = default;
PageList::~PageList() = default;

size_t PageList::size() const {
    const std::lock_guard lock(d_->mutex);
    return d_->pages.size();
}

const BuiltPage& PageList::operator[](size_t index) const {
    const std::lock_guard lock(d_->mutex);
    if (d_->maker && !d_->made[index]) {
        // The maker is called while the lock is held, so each page of one list is made at most
        // once, even when several threads read it.
        d_->pages[index] = d_->maker->page(index);
        d_->made[index] = true;
    }
    return d_->pages[index];
}

const BuiltPage& PageList::at(size_t index) const {
    if (index >= size()) throw std::out_of_range("report page index out of range");
    return (*this)[index];
}

void PageList::reserve(size_t count) {
    const std::lock_guard lock(d_->mutex);
    d_->pages.reserve(count);
}

void PageList::push_back(BuiltPage page) {
    const std::lock_guard lock(d_->mutex);
    d_->pages.push_back(std::move(page));
    // `made` is kept only with a maker, and a pushed page counts as made.
    if (d_->maker) d_->made.push_back(true);
}

bool PageList::operator==(const PageList& other) const {
    // Reading every page of both lists makes them all.
    if (size() != other.size()) return false;
    for (size_t i = 0; i < size(); ++i)
        if (!((*this)[i] == other[i])) return false;
    return true;
}

} // namespace report
