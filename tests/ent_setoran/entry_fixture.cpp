/*
 * Builds the member JSON that the scripted set_inptran answer carries. member fills one fixed row
 * template from the row number, then overwrites chosen fields by pattern, and members joins rows 1
 * to count into an array. Fields left alone keep the template's values.
 */
#include "entry_fixture.h"

#include <QRegularExpression>

namespace enttest {

QString member(int nourut, const QString& extra) {
    // %1 takes the number as is and %2 pads it to at least two digits: 7 gives IDANGGOTA
    // 0000000007, and 101 gives 00000000101.
    QString text =
        QStringLiteral(
            R"({"NOURUT":%1,"IDANGGOTA":"00000000%2","NAMA":"  ANGGOTA %1  ","KELOMP":1,)"
            R"("FLVISB":"T","FLDROP":"T","PLAFON":0,"STSANGGOTA":"1","STSPYD":"",)"
            R"("FLTABRC":"T","CRELWK":0,"CRESKR":0,"CRE4PR":0,"CREKBJ":0,"CREDPP":0,)"
            R"("CREBUK":0,"CREBRC":0,"CONBYR":0,"TOTANG":0,"DEBLWK":0,"DEBSKR":0,)"
            R"("DEB4PR":0,"DEBMGO":0,"DEBBRC":0,"DEBMQS":0,"ABSENS":"H","KETERA":"",)"
            R"("NOMPYD":"","BAY4PR":0,"BAYKBJ":0,"BAYDPP":0,"SALSKR":0,"SAL4PR":0,)"
            R"("SALMGO":0,"SALLWK":0,"SALBRC":0,"TOTMGN":0,"SALCNT":0,"SALPKK":0,)"
            R"("SALMGN":0,"ANGPKK":0,"ANGMGN":0,"ANGMGO":0,"VINS":"V%1"})")
            .arg(nourut)
            .arg(nourut, 2, 10, QChar('0'));
    if (extra.isEmpty()) return text;
    QString result = text;
    for (const QString& pair : extra.split(';', Qt::SkipEmptyParts)) {
        const QString key = pair.section('=', 0, 0);
        const QString value = pair.section('=', 1);
        // Matches the key's whole old value, quoted or bare. The new value goes in raw, so string
        // values need their own quotes: CRESKR=900 turns "CRESKR":0 into "CRESKR":900.
        const QRegularExpression old(QStringLiteral("\"%1\":(\"[^\"]*\"|[^,}]*)").arg(key));
        result.replace(old, QStringLiteral("\"%1\":%2").arg(key, value));
    }
    return result;
}

QString members(int count) {
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << member(i);
    return '[' + rows.join(',') + ']';
}

} // namespace enttest
