/*
 * Applies the compile-time shiftBytes() to whole QByteArrays. shift() allocates an uninitialized
 * output of the input's length, which shiftBytes() fills completely. encode() and decode() differ
 * only in the direction they pass.
 */
#include "core/cipher.h"

#include <QtGlobal>

namespace ombrelis {

namespace {

QByteArray shift(const QByteArray &ch_cle, const QByteArray &ch_entree, int direction)
{
    Q_ASSERT(!ch_cle.isEmpty());
    QByteArray ch_sortie(ch_entree.size(), Qt::Uninitialized);
    shiftBytes(ch_cle, ch_entree, ch_sortie, direction);
    return ch_sortie;
}

} // namespace

QByteArray encode(const QByteArray &ch_cle, const QByteArray &ch_entree)
{
    return shift(ch_cle, ch_entree, +1);
}

QByteArray decode(const QByteArray &ch_cle, const QByteArray &ch_entree)
{
    return shift(ch_cle, ch_entree, -1);
}

} // namespace ombrelis
