#pragma once
// Reads one member of a zip file (stored or deflated), to look inside xlsx files.
#include <QByteArray>
#include <QString>

QByteArray readZipMember(const QString& zipFile, const QString& member, bool* found = nullptr);
