/*
 * Keeps the low byte of each xorshift32 state; the fixed seed must not be zero.
 */
#include "randombytes.h"

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2463534242u; // xorshift32
    for (char &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    return bytes;
}
