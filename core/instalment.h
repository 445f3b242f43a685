#pragma once
// The amount of n instalments of a running financing, written once for the entry
// grid, the web service and the demo-data generator.
namespace core {

// What a running financing still asks: its balance and the parts of one instalment.
struct InstalmentTerms {
    int left = 0;             // instalments left (SALCNT)
    double principalLeft = 0; // SALPKK
    double marginLeft = 0;    // SALMGN
    double principal = 0;     // ANGPKK, one instalment's principal
    double margin = 0;        // ANGMGN, its margin
    double savings = 0;       // ANGMGO, its compulsory (Minggon) savings
};

struct Instalment {
    int count = 0; // the count the amounts are for
    double principal = 0;
    double margin = 0;
    double savings = 0;
    double total() const { return principal + margin + savings; }
};

// n instalments paid at once. The count is held between 0 and what is left; principal
// and margin are capped at what is still owed (the last instalment may be smaller), the
// Minggon savings part is not. A balance below zero caps at 0: no part is ever negative.
Instalment instalmentOf(int count, const InstalmentTerms& terms);

} // namespace core
