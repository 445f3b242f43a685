/*
 * Turns a number into a district, village, group, member or officer name by picking from fixed
 * word lists, so the same number always gives the same name. Each list is cycled with a modulo,
 * and the functions add a pass number, a two-digit counter or a numbered fallback, so names stay
 * distinct once a number passes a list's length. Names of different kinds are independent: each
 * function reads only its own lists.
 */
#include "tools/demodata/names.h"

#include <vector>

namespace demodata::names {

namespace {

const std::vector<QString> kDistricts = {
    "CIBINONG", "CITEUREUP", "GUNUNG PUTRI", "CILEUNGSI", "JONGGOL", "SUKAMAKMUR", "BABAKAN MADANG",
    "SUKARAJA", "KLAPANUNGGAL", "CARINGIN", "CIGOMBONG", "CIJERUK"};

const std::vector<QString> kVillages = {
    "PABUARAN", "NANGGEWER", "KARADENAN", "CIRIMEKAR", "SUKAHATI", "TENGAH", "PONDOK RAJEG", "CIKEAS UDIK",
    "BOJONG KULUR", "WANAHERANG", "LIMUSNUNGGAL", "MAMPIR", "DAYEUH", "SETU SARI", "JATISARI", "CIPENJO",
    "SINGASARI", "SUKAMANAH", "CIBADAK", "SUKAMULYA", "KADUMANGU", "CIJAYANTI", "KARANG TENGAH", "BENDUNGAN",
    "TAJUR", "PASIR JAMBU", "CIKAHURIPAN", "LEUWIKARET", "NAMBO", "BANTAR JATI"};

const std::vector<QString> kFlowers = {
    "MAWAR", "MELATI", "ANGGREK", "KENANGA", "DAHLIA", "CEMPAKA", "TERATAI", "SEROJA", "ASOKA", "KAMBOJA",
    "FLAMBOYAN", "BOUGENVILE", "SAKURA", "LAVENDER", "TULIP", "ALAMANDA", "KEMUNING", "SEDAP MALAM",
    "WIJAYAKUSUMA", "NUSA INDAH"};

const std::vector<QString> kGiven = {
    "SITI", "NUR", "DEWI", "SRI", "ENDANG", "YATI", "ROSMAWATI", "AMINAH", "KOMALASARI", "LILIS", "EUIS",
    "NENG", "IMAS", "TITIN", "ENOK", "AI", "YAYAH", "CUCU", "ENTIN", "NANI", "RATNA", "WATI", "YANTI",
    "HALIMAH", "MULYANI", "KARTIKA", "JUJU", "ODAH", "EMAH", "NINING"};

const std::vector<QString> kFamily = {
    "HASANAH", "AISYAH", "KURNIASIH", "SUMIATI", "RAHAYU", "SUHARTINI", "MARYAM", "NURHAYATI", "ROHAYATI",
    "SETIAWATI", "FATIMAH", "JUBAEDAH", "KHODIJAH", "ROHMAH", "SAADAH", "ZAENAB", "MASITOH", "NURLAELA",
    "SOLIHAT", "PURNAMASARI"};

const std::vector<QString> kOfficers = {
    "ANDI", "BUDI", "CITRA", "DEDI", "EKO", "FAJAR", "GITA", "HADI", "INDRA", "JOKO", "KIKI", "LUKMAN"};

const std::vector<QString> kOfficerFamily = {
    "SAPUTRA", "SANTOSO", "LESTARI", "KURNIAWAN", "PRASETYO", "NUGRAHA", "PERMATA", "WIBOWO", "GUNAWAN",
    "SUSILO", "AMELIA", "HAKIM"};

// Takes entry n mod size and, from the second pass over the list on, appends the pass number
// counting from 2: with the 12 districts, 0 gives CIBINONG, 12 gives CIBINONG 2 and 25 gives
// CITEUREUP 3.
QString numbered(const std::vector<QString>& list, int n)
{
    const QString base = list[n % list.size()];
    const int round = n / int(list.size());
    return round == 0 ? base : base + " " + QString::number(round + 1);
}

} // namespace

QString district(int n) { return numbered(kDistricts, n); }
QString village(int n) { return numbered(kVillages, n); }
QString group(int n)
{
    // The flower cycles with n and the two-digit counter counts passes over the 20 flowers
    // starting at 01, so n = 21 gives REMBUG MELATI 02.
    return "REMBUG " + kFlowers[n % kFlowers.size()] + QString(" %1").arg(n / kFlowers.size() + 1, 2, 10, QChar('0'));
}

QString member(int n)
{
    // The given name changes fastest and the family name every 30 numbers, so the 600 pairs repeat
    // only after n = 599; n = 31 gives NUR AISYAH.
    const QString given = kGiven[n % kGiven.size()];
    const QString family = kFamily[(n / kGiven.size()) % kFamily.size()];
    return (given + " " + family).left(30);
}

QString officerUser(int n)
{
    // The first 12 numbers use the listed first names; later ones become PTG with the 1-based
    // number padded to three digits, so n = 12 gives PTG013.
    if (n < int(kOfficers.size()))
        return kOfficers[n];
    return QString("PTG%1").arg(n + 1, 3, 10, QChar('0'));
}

QString officerName(int n)
{
    // The check bounds only kOfficers, so kOfficerFamily must be at least as long; n = 12 gives
    // PETUGAS 013.
    if (n < int(kOfficers.size()))
        return kOfficers[n] + " " + kOfficerFamily[n];
    return QString("PETUGAS %1").arg(n + 1, 3, 10, QChar('0'));
}

} // namespace demodata::names
