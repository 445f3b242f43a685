#pragma once
// Demo and bench data: branch databases with coherent, deterministic content.
//
// Each office gets a running-year database "Cabang/<file>" and a closed-year one
// "Cabanglalu/<year - 1>/<file>". The data come from a simulation of weekly group
// meetings: every meeting is entered as a transaction and authorised, the generator
// writing the rows the database's own procedure would write, so balances, histories
// and the ledger agree. Rows reach the files in bulk (bulk.h).
#include <cstdint>
#include <functional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

namespace demodata {

enum class Size { Tiny, Demo, Bench };

struct Options {
    Size size = Size::Demo;
    std::uint64_t seed = 1;
    QString outDir;
    QDate systemDate = QDate(2026, 12, 10); // the running year's system date
    QStringList params = {"user_name=SYSDBA", "password=masterkey"};
    std::function<void(const QString&)> progress; // optional progress lines
};

struct OfficeSpec {
    QString nokant;
    QString nmkant;
    QString fileName; // database name, e.g. "cibinong.fdb"
    int districts = 1;
    int villagesPerDistrict = 1;
    int groupsPerVillage = 1;
    int membersPerGroup = 10;
};

struct OfficeResult {
    OfficeSpec spec;
    QString runningPath; // <out>/Cabang/<file>
    QString closedPath;  // <out>/Cabanglalu/<year>/<file>
    int members = 0;
    long transactions = 0;
    long pending = 0;
};

std::vector<OfficeSpec> officesFor(Size size);
Size sizeFromText(const QString& text); // "tiny", "demo", "bench"; throws core::Error

// Writes the databases of every office of the size; existing files are replaced.
std::vector<OfficeResult> generate(const Options& options);

} // namespace demodata
