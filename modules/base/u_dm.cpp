#include "u_dm.h"

Tfrm_dm* frm_dm = nullptr;
QString userid;
QString nokant;
QString extra;
core::DateTimeValue tglsek = 0;

Tfrm_dm::Tfrm_dm(QObject* owner) : QObject(owner) {
    setObjectName("frm_dm");
    // The shell itself never opens a database: set the client up before the first attach.
    core::db::useEmbeddedEngine();
}

Tfrm_dm::~Tfrm_dm() = default;
