#ifndef TAVLO_RANDOMBYTES_H
#define TAVLO_RANDOMBYTES_H

#include <QtCore/QByteArray>

// Bytes no compressor shrinks, the same for every run: payloads whose
// archives are as large as their files.
QByteArray randomBytes(int size);

#endif // TAVLO_RANDOMBYTES_H
