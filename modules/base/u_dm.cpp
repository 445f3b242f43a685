/*
 * Holds the module-wide session values, empty or zero until the runner fills them.
 */
#include "u_dm.h"

Tfrm_dm* frm_dm = nullptr;
QString userid;
QString nokant;
QString extra;
core::DateTimeValue tglsek = 0;

Tfrm_dm::Tfrm_dm(QObject* owner) : QObject(owner) {
    setObjectName("frm_dm");
}

Tfrm_dm::~Tfrm_dm() = default;
