// A key typed with a combining accent ("e" then U+0301) is read as the
// composed "é" in every form, and so is a message of Windows-1252 strings;
// a message of the UTF-8 forms keeps its characters as typed.
#include "ui/ombrelis_test_main.h"
#include "ui/shown_form.h"

#include <QComboBox>
#include <QTest>

namespace {

const QString Decomposed = QStringLiteral("e\u0301te\u0301");
const QString Composed = QStringLiteral("\u00e9t\u00e9");

QByteArray savedListing(int choice, const QString &key, const QString &message)
{
    ShownForm shown;
    shown.control<QComboBox>("ComboBox1")->setCurrentIndex(choice);
    shown.typeInto("ECle", key);
    shown.typeInto("Edit1", message);
    shown.press("BitBtn1");
    return readBytes("CODE.DTA");
}

} // namespace

class ComposedKeyTest : public QObject
{
    Q_OBJECT

private slots:
    void aTypedTextIsSavedAsTheFormHoldsIt_data()
    {
        QTest::addColumn<int>("choice"); // the strings of the program, from the first
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sameAsKey");
        QTest::addColumn<QString>("sameAsMessage");
        QTest::newRow("key windows-1252") << 0 << Decomposed << "m" << Composed << "m";
        QTest::newRow("key utf-8") << 1 << Decomposed << "m" << Composed << "m";
        QTest::newRow("key unicode") << 2 << Decomposed << "m" << Composed << "m";
        QTest::newRow("message windows-1252") << 0 << "k" << Decomposed << "k" << Composed;
        QTest::newRow("message utf-8 kept as typed") << 1 << "k" << Decomposed << "k" << Decomposed;
    }

    void aTypedTextIsSavedAsTheFormHoldsIt()
    {
        QFETCH(int, choice);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(QString, sameAsKey);
        QFETCH(QString, sameAsMessage);
        const QByteArray typed = savedListing(choice, key, message);
        QVERIFY(!typed.isEmpty());
        QCOMPARE(typed, savedListing(choice, sameAsKey, sameAsMessage));
    }

    void aUtf8MessageKeepsTheAccentApart()
    {
        QVERIFY(savedListing(1, "k", Decomposed).contains("  // mess1 = 'e\xcc\x81t"));
    }
};

OMBRELIS_TEST_MAIN(ComposedKeyTest)
#include "composed_key_test.moc"
