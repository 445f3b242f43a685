#include "guard.h"

#include <QCursor>

#include "core/error.h"
#include "dialogs.h"

namespace ui {

namespace {

const QString kTryAgain = QStringLiteral("ulangi, bila tetap gagal hubungi pengelola sistem.");

} // namespace

void reportException(QWidget* parent, std::exception_ptr error) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const core::AnswerError& e) {
            // What the service answered cannot be read: the reader learns what to do, and
            // the detail (path and member) follows.
            showError(parent, QStringLiteral("Jawaban layanan web tidak dapat dibaca; ") +
                                  kTryAgain + QStringLiteral(" (") + e.message() +
                                  QStringLiteral(")"));
        } catch (const std::exception& e) {
            showError(parent, QString::fromUtf8(e.what()));
        } catch (...) {
            showError(parent, QStringLiteral("Terjadi kesalahan yang tidak dikenal; ") + kTryAgain);
        }
    } catch (...) {
        // Showing the box itself failed; nothing more can be done at this boundary.
    }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(nullptr, std::current_exception());
        return false;
    }
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace ui
