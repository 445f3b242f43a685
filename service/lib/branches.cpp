/*
 * Turns a namadb value into a Branch by looking it up in a map built from the central offices and
 * closed years. The map is rebuilt when a well-formed name is missing. The same pattern check
 * screens the request value and every built name, so the map holds only names of the two forms.
 * reload reads outside the lock and only swaps the map under it.
 */
#include "branches.h"

#include <QRegularExpression>

#include "http_error.h"

namespace service {

namespace {

// Whether `namadb` has one of the two forms; `closed` tells which.
bool wellFormed(const QString& namadb, bool& closed) {
    static const QRegularExpression current(QStringLiteral("^Cabang/([A-Za-z0-9_.-]+)$"));
    static const QRegularExpression closedYear(
        QStringLiteral("^Cabanglalu/(\\d{4})/([A-Za-z0-9_.-]+)$"));
    closed = closedYear.match(namadb).hasMatch();
    // The character class has no '/', so each name part is one path segment, but dots are allowed,
    // hence the '..' test: "Cabang/.." matches the pattern and is still refused.
    return (closed || current.match(namadb).hasMatch()) && !namadb.contains(QLatin1String(".."));
}

} // namespace

Branch Branches::resolve(const QString& namadb, bool memoryOnly) {
    // A known name was checked when the central lists were read.
    if (auto branch = known(namadb)) return *branch;
    bool closed = false;
    if (!wellFormed(namadb, closed))
        throw badRequest(
            QStringLiteral("Database cabang tidak dikenal; masuk lagi dan pilih kantor serta tahun "
                           "buku. (kunci namadb: Cabang/NAMA atau Cabanglalu/TAHUN/NAMA)"));
    // An office or year added since the last look: read the central lists again.
    if (memoryOnly) throw NotInMemory{};
    // Getting here costs a read of both central lists. A name still unknown afterwards is well
    // formed but belongs to no office and year.
    reload();
    if (auto branch = known(namadb)) return *branch;
    throw badRequest(
        QStringLiteral("Database cabang tidak dikenal; masuk lagi dan pilih kantor serta tahun "
                       "buku. (namadb %1 bukan database cabang layanan ini)")
            .arg(namadb));
}

std::optional<Branch> Branches::known(const QString& namadb) {
    std::lock_guard lock(mutex_);
    auto it = known_.find(namadb);
    if (it == known_.end()) return std::nullopt;
    return it->second;
}

void Branches::reload() {
    std::map<QString, Branch> names;
    auto add = [&](const QString& namadb, const QString& nokant) {
        bool closed = false;
        if (wellFormed(namadb, closed)) names[namadb] = {namadb, prefix_ + namadb, closed, nokant};
    };
    const auto offices = central_.offices();
    const auto years = central_.closedYears();
    // Each office pairs with each closed year, so 3 offices and 2 years give 3 + 6 = 9 names.
    for (const Office& office : offices) {
        add(QStringLiteral("Cabang/") + office.namadb, office.nokant);
        for (const QString& year : years)
            add(QStringLiteral("Cabanglalu/%1/%2").arg(year, office.namadb), office.nokant);
    }
    std::lock_guard lock(mutex_);
    known_ = std::move(names);
}

} // namespace service
