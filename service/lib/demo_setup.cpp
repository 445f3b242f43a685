#include "demo_setup.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "branch_info.h"
#include "core/error.h"

namespace service {

std::vector<Office> findOffices(const Config& config) {
    std::vector<Office> offices;
    QDir dir(config.dataFolder + QStringLiteral("/Cabang"));
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
        DbPool pool(config.prefix + QStringLiteral("Cabang/") + file.fileName(), config.databaseParams(), 1);
        OfficeHeader header = officeHeader(pool);
        offices.push_back({header.nokant, header.nmkant, file.fileName()});
    }
    std::sort(offices.begin(), offices.end(), [](const Office& a, const Office& b) { return a.nokant < b.nokant; });
    return offices;
}

std::vector<QString> findClosedYears(const Config& config) {
    std::vector<QString> years;
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    QDir dir(config.dataFolder + QStringLiteral("/Cabanglalu"));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (year.match(name).hasMatch()) years.push_back(name);
    return years;
}

bool createCentralIfMissing(const Config& config) {
    if (config.dataFolder.isEmpty())
        throw core::Error(QStringLiteral("--create-central needs the data folder (--data)"));
    // The central database may live behind a server ("host:path"), so ask Firebird.
    try {
        core::db::Database existing(config.central, config.databaseParams());
        existing.connect();
        return false;
    } catch (const core::db::DbError&) {
    }
    QDir().mkpath(config.dataFolder + QStringLiteral("/Pusat"));
    Central::create(config.central, config.databaseParams(), findOffices(config), findClosedYears(config),
                    Central::demoUsers());
    return true;
}

} // namespace service
