#include "core/name_index.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

namespace {

// Names found whatever their capitals, the number of each kept through the
// table's growth, and a name that shares a fingerprint but is told apart by
// the caller not taken for another.
TEST(NameIndex, FindsEveryNameWhateverItsCapitalsAndNothingElse)
{
    ombrelis::NameIndex index;
    QList<QByteArray> names;
    for (int i = 0; i < 5000; ++i) {
        names << "Name_" + QByteArray::number(i, 36);
        index.insert(names.last(), i);
    }
    const auto same = [&](const QByteArray &name) {
        return [&](qsizetype number) { return names[number].compare(name, Qt::CaseInsensitive) == 0; };
    };
    for (int i = 0; i < names.size(); i += 7) {
        const QByteArray shouted = names[i].toUpper();
        EXPECT_EQ(index.find(shouted, same(shouted)), std::optional<qsizetype>(i));
    }
    EXPECT_EQ(index.find(QByteArray("absent"), same("absent")), std::nullopt);
    // The caller says no: the slot is passed by, not given.
    EXPECT_EQ(index.find(names[3], [](qsizetype) { return false; }), std::nullopt);
}

} // namespace
