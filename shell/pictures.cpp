/*
 * Reads a picture under the program's folder with the decoder its lower-cased suffix names, with
 * format guessing switched off.
 */
#include "pictures.h"

#include <QFileInfo>
#include <QImageReader>

#include "core/ini_file.h"

namespace shell {

QPixmap programPicture(const QString& relative) {
    const QString path = core::programPath(relative);
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace shell
