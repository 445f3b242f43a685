#pragma once
// The program's pictures, under Image/ in the program's folder, each read by the decoder
// its name says. Left to guess, Qt asks every image plugin whether it reads the format
// and so loads them all (TIFF, WebP and their libraries), a good part of the start.
#include <QPixmap>
#include <QString>

namespace shell {

// A null picture when the file is missing or unreadable.
QPixmap programPicture(const QString& relative);

} // namespace shell
