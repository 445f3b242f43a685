#include "branches.h"

#include <QRegularExpression>

#include "http_error.h"

namespace service {

Branch Branches::resolve(const QString& namadb, bool memoryOnly) {
    static const QRegularExpression current(QStringLiteral("^Cabang/([A-Za-z0-9_.-]+)$"));
    static const QRegularExpression closed(
        QStringLiteral("^Cabanglalu/(\\d{4})/([A-Za-z0-9_.-]+)$"));
    const bool isCurrent = current.match(namadb).hasMatch();
    const bool isClosed = closed.match(namadb).hasMatch();
    if ((!isCurrent && !isClosed) || namadb.contains(QLatin1String("..")))
        throw badRequest(
            QStringLiteral("malformed key: namadb (Cabang/NAME or Cabanglalu/YEAR/NAME)"));
    const QString nokant = office(namadb, memoryOnly);
    if (nokant.isEmpty())
        throw badRequest(
            QStringLiteral("unknown namadb: %1 is no branch database of this service").arg(namadb));
    return {namadb, prefix_ + namadb, isClosed, nokant};
}

QString Branches::office(const QString& namadb, bool memoryOnly) {
    {
        std::lock_guard lock(mutex_);
        auto it = known_.find(namadb);
        if (it != known_.end()) return it->second;
    }
    // An office or year added since the last look: read the central lists again.
    if (memoryOnly) throw NotInMemory{};
    reload();
    std::lock_guard lock(mutex_);
    auto it = known_.find(namadb);
    return it == known_.end() ? QString() : it->second;
}

void Branches::reload() {
    std::map<QString, QString> names;
    const auto offices = central_.offices();
    const auto years = central_.closedYears();
    for (const Office& office : offices) {
        names[QStringLiteral("Cabang/") + office.namadb] = office.nokant;
        for (const QString& year : years)
            names[QStringLiteral("Cabanglalu/%1/%2").arg(year, office.namadb)] = office.nokant;
    }
    std::lock_guard lock(mutex_);
    known_ = std::move(names);
}

} // namespace service
