/*
 * Feeds prepared bytes to a ConsoleReader through temporary stdio streams and checks both answers,
 * the prompts written and the bytes left unread. Each row calls ask() and then askHidden() on one
 * input stream, so the second answer depends on where the first stopped reading. The streams are
 * declared before the reader and so outlive it.
 */
#include "consolereader.h"

#include <QtTest/QtTest>

#include <cstdio>

using Tavlo::ConsoleReader;

namespace {

// A FILE* over a copy of the bytes; closed with the object.
class MemoryFile
{
public:
    explicit MemoryFile(const QByteArray &content)
        : m_file(std::tmpfile())
    {
        // Writing leaves the position at the end, so without the rewind the reader would meet end
        // of input at once. If tmpfile() fails, the pointer stays null and answers() stops before
        // using it.
        if (m_file) {
            std::fwrite(content.constData(), 1, size_t(content.size()), m_file);
            std::rewind(m_file);
        }
    }
    ~MemoryFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    std::FILE *file() const { return m_file; }
    QByteArray content() const
    {
        // C asks for a flush or a repositioning between writing and reading one stream.
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray all;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), m_file)) > 0)
            all.append(buffer, qsizetype(n));
        return all;
    }

private:
    std::FILE *m_file;
};

} // namespace

class tst_ConsoleReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("hidden");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("one a line") << QByteArray("alice\nsecret\nnext\n") << QByteArray("alice")
                                    << QByteArray("secret") << QByteArray("next\n");
        QTest::newRow("rest of the hidden line dropped") << QByteArray(" a\tb c d\ne") << QByteArray("a")
                                                         << QByteArray("b") << QByteArray("e");
        QTest::newRow("end of input") << QByteArray("a") << QByteArray("a") << QByteArray()
                                      << QByteArray();
        // The ten surplus bytes are dropped and must not turn up as the hidden answer, which is
        // still y.
        QTest::newRow("long word cut") << QByteArray(ConsoleReader::MaxWordLength + 10, 'x') + " y\nz"
                                       << QByteArray(ConsoleReader::MaxWordLength, 'x')
                                       << QByteArray("y") << QByteArray("z");
    }
    void answers()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, hidden);
        QFETCH(QByteArray, rest);
        MemoryFile in(input);
        MemoryFile out(QByteArray{});
        QVERIFY(in.file() && out.file());
        ConsoleReader console(in.file(), out.file());
        QCOMPARE(console.ask("Username: "), word);
        QCOMPARE(console.askHidden("Password: "), hidden);
        QByteArray left;
        // Reading on through the same FILE* also counts bytes that stdio has already buffered.
        for (int c = std::fgetc(in.file()); c != EOF; c = std::fgetc(in.file()))
            left.append(char(c));
        QCOMPARE(left, rest);
        // One newline follows both prompts, and neither answer may be echoed.
        QCOMPARE(out.content(), QByteArray("Username: Password: \n"));
    }
};

QTEST_APPLESS_MAIN(tst_ConsoleReader)
#include "tst_consolereader.moc"
