#pragma once
// The simulated office's members and financings as the generator keeps them, with
// what of their state the database file already holds.
#include <memory>
#include <vector>

#include <QDate>
#include <QString>

namespace demodata {

// Savings kinds as the member model keeps them (amounts in the member's favour).
enum Kind { Pkk, Mgo, P4, Skr, Brc, KindCount };

struct Installment {
    QDate due;
    double pkk = 0, mgn = 0, mgo = 0;
    QDate paidOn;   // invalid: unpaid
    QString notran; // empty: paid before the first simulated meeting
};

struct Financing {
    QString nompyd, kdprod, kdtuju;
    int member = 0; // index of the member
    int pydke = 1;
    double plafon = 0, margin = 0, angpkk = 0, angmgn = 0, angmgo = 0;
    double bay4pr = 0, baykbj = 0, baydpp = 0;
    int jwaktu = 0;
    // running state
    int salcnt = 0;
    double salpkk = 0, salmgn = 0;
    QDate disburseOn;  // waiting ones: the meeting that takes the money
    char status = '0'; // stspyd
    QDate tgdrop, tgbyat;
    int hartgk = 0;
    int paid = 0; // installments paid, the first ones of the schedule
    std::vector<Installment> schedule;
    // what the file holds
    bool masterStored = false, masterChanged = false;
    bool balanceStored = false, balanceChanged = false;
    int storedPaid = -1; // -1: no schedule rows yet
};

struct Member {
    QString id, name;
    int group = 0;
    int kelomp = 1;
    QDate registered;
    char status = '1';
    bool brc = false;
    double balance[KindCount] = {};
    int pydCount = 0;
    std::unique_ptr<Financing> running;
    std::unique_ptr<Financing> waiting;
    QDate stopsPaying; // invalid: pays every meeting
    int missed = 0;    // installments missed while absent
    bool passbookBought = false;
    // the savings movements of the book year as the file's balances keep them (sal*)
    double movements[KindCount] = {};
    bool movementsChanged = false, statusChanged = false;
};

// One member line of a meeting.
struct Line {
    int nourut = 0;
    QString idanggota;
    double debdrp = 0, crelwk = 0, creskr = 0, cre4pr = 0, crekbj = 0, creasu = 0, crepkk = 0,
           cremgn = 0, cremgo = 0, crebuk = 0, crebrc = 0, deblwk = 0, debskr = 0, deb4pr = 0,
           debmgo = 0, debbrc = 0, debmqs = 0;
    int conbyr = 0;
};

} // namespace demodata
