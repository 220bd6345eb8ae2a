#include "core/cipher.h"

#include <QtGlobal>

namespace ombrelis {

namespace {

QByteArray shift(const QByteArray &ch_cle, const QByteArray &ch_entree, int direction)
{
    Q_ASSERT(!ch_cle.isEmpty());
    const int long_ = int(ch_cle.size() / 2);
    QByteArray ch_sortie(ch_entree.size(), Qt::Uninitialized);
    for (qsizetype j = 0; j < ch_entree.size(); ++j) {
        const int keyByte = quint8(ch_cle[j % ch_cle.size()]);
        // Conversion to an unsigned 8-bit value is the reduction modulo 256.
        ch_sortie[j] = char(quint8(quint8(ch_entree[j]) + direction * (keyByte + long_)));
    }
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
