#include "instalment.h"

#include <algorithm>

namespace core {
namespace {

// n parts, capped at what is still owed; never below 0 (terms stored negative by mistake).
double capped(double n, double part, double owed) {
    return std::max(0.0, std::min(n * part, std::max(owed, 0.0)));
}

} // namespace

Instalment instalmentOf(int count, const InstalmentTerms& terms) {
    Instalment paid;
    paid.count = std::clamp(count, 0, std::max(terms.left, 0));
    const double n = paid.count;
    paid.principal = capped(n, terms.principal, terms.principalLeft);
    paid.margin = capped(n, terms.margin, terms.marginLeft);
    paid.savings = std::max(0.0, n * terms.savings);
    return paid;
}

} // namespace core
