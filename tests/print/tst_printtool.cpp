// tessaloom-print from the command line, with no display and no platform
// chosen: the paper and its key written, its options, its refusals and the
// exit codes scripts go by.
#include "bankhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sqlite3.h>

namespace {

// The text of a PDF as a reader finds it, without the spacing.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPrintTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void run_data();
    void run();
    void earlierBankLeftAlone();

private:
    QString m_tool;
    std::optional<QTemporaryDir> m_dir;
};

void TestPrintTool::initTestCase() {
    m_tool = qEnvironmentVariable("TESS_BIN_DIR") + QStringLiteral("/tessaloom-print");
    QVERIFY2(QFileInfo(m_tool).isExecutable(), qPrintable(m_tool));
}

// A bank with a paper whose marks fall short of its full mark (1), one with
// a picture that is not there (2), one without questions (3) and one of texts
// as an attacker would make them, tables nested 500 and 1000 deep and a line
// of 300000 characters, before a plain question (4).
void TestPrintTool::init() {
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    const QString bank = m_dir->filePath(QStringLiteral("bank.mdb"));
    banktest::freshBank(bank);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("images")));
    QImage leaf(60, 40, QImage::Format_RGB32);
    leaf.fill(Qt::darkGreen);
    QVERIFY(leaf.save(m_dir->filePath(QStringLiteral("images/leaf.png"))));
    const auto nested = [](int depth) {
        return QStringLiteral("<table border=1><tr><td>层").repeated(depth) +
               QStringLiteral("最深处") + QStringLiteral("</td></tr></table>").repeated(depth);
    };
    banktest::BankConnection conn(bank);
    banktest::executeInOneTransaction(
        conn,
        {QStringLiteral("insert into paper (PapID, PapNam, PapScr) values (1, '期中考试', 100), "
                        "(2, '看图', 5), (3, '空白试卷', 100), (4, '恶意试卷', 20)"),
         QStringLiteral(
             "insert into question (QstID, PapIdx, QstIdx, QstTyp, QstScr, QstCon, IsTrue) values "
             "(4, 4, 1, '判断题', 5, %1, 1), (5, 4, 2, '判断题', 5, %2, 1), "
             "(6, 4, 3, '判断题', 5, %3, 1), (7, 4, 4, '判断题', 5, '恶意之后照常印出。', 1)")
             .arg(banktest::quoted(nested(500)), banktest::quoted(nested(1000)),
                  banktest::quoted(QString(300000, QChar(u'长')))),
         QStringLiteral(
             "insert into question (QstID, PapIdx, QstIdx, QstTyp, QstScr, QstCon, IsTrue) values "
             "(1, 1, 1, '判断题', 5, '地球绕着太阳转。', 1), "
             "(2, 1, 2, '单选题', 10, '哪个是质数？<IMG SRC=\"images\\leaf.png\">', 0), "
             "(3, 2, 1, '判断题', 5, '看图<IMG SRC=\"images\\gone.png\">', 1)"),
         QStringLiteral("insert into choice (ChcID, QstIdx, ChcIdx, IsTrue, ChcCon) values "
                        "(1, 2, 5, 0, '四'), (2, 2, 6, 1, '七'), (3, 2, 7, 0, '九')")});
}

void TestPrintTool::cleanup() {
    m_dir.reset();
}

void TestPrintTool::run_data() {
    QTest::addColumn<QStringList>("args"); // BANK and OUT stand for the bank and out.pdf
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QString>("neverSays");
    QTest::addColumn<QString>("paperText"); // in out.pdf; empty: no out.pdf
    QTest::addColumn<QString>("keyText");   // in out-答案.pdf; empty: no key

    const QString bank = QStringLiteral("BANK"), out = QStringLiteral("OUT");
    const QString key = QStringLiteral("--key"), numbers = QStringLiteral("--numbers");
    const QString missingPicture = QStringLiteral("找不到图片");
    QTest::newRow("paper") << QStringList{bank, QStringLiteral("1"), out} << 0
                           << QStringList{QStringLiteral("期中考试"), QStringLiteral("out.pdf")}
                           << missingPicture << QStringLiteral("B．七") << QString();
    // The key's findings are said as well as printed.
    QTest::newRow("paper and key")
        << QStringList{bank, QStringLiteral("1"), out, key} << 0
        << QStringList{QStringLiteral("out-答案.pdf"),
                       QStringLiteral("警告: 当前试卷所有题目的分值之和小于试卷预定的总分.")}
        << missingPicture << QStringLiteral("B．七") << QStringLiteral("答案：B");
    QTest::newRow("stored numbers, options first")
        << QStringList{numbers, key, bank, QStringLiteral("1"), out} << 0
        << QStringList{QStringLiteral("out-答案.pdf")} << missingPicture << QStringLiteral("6．七")
        << QStringLiteral("答案：6");
    QTest::newRow("missing picture")
        << QStringList{bank, QStringLiteral("2"), out} << 0
        << QStringList{QStringLiteral("警告"), missingPicture, QStringLiteral("gone.png")}
        << QString() << QStringLiteral("gone.png") << QString();

    // Each bounded: flattened or boxed, said, and the paper printed to its end.
    QTest::newRow("hostile texts")
        << QStringList{bank, QStringLiteral("4"), out} << 0
        << QStringList{QStringLiteral("警告: 一、判断题 第 1 题的文字嵌套过深"),
                       QStringLiteral("警告: 一、判断题 第 2 题的文字嵌套过深"),
                       QStringLiteral("警告: 一、判断题 第 3 题的文字嵌套过深或过长, 无法排版, "
                                      "印成了 \"[无法排版的题目]\"")}
        << QStringLiteral("第 4 题")
        << QStringLiteral("[无法排版的题目]（）4．（5分）恶意之后照常印出。") << QString();

    const QStringList usage{QStringLiteral("用法: tessaloom-print")};
    QTest::newRow("no arguments") << QStringList{} << 2 << usage << QString() << QString()
                                  << QString();
    QTest::newRow("no output file") << QStringList{bank, QStringLiteral("1")} << 2 << usage
                                    << QString() << QString() << QString();
    QTest::newRow("one argument too many")
        << QStringList{bank, QStringLiteral("1"), out, QStringLiteral("more.pdf")} << 2 << usage
        << QString() << QString() << QString();
    QTest::newRow("unknown option")
        << QStringList{bank, QStringLiteral("1"), out, QStringLiteral("--colour")} << 2 << usage
        << QString() << QString() << QString();
    QTest::newRow("paper identifier not a number")
        << QStringList{bank, QStringLiteral("第一"), out} << 2
        << QStringList{QStringLiteral("\"第一\" 不是整数")} << QString() << QString() << QString();

    const QString refused = QStringLiteral("拒绝: ");
    QTest::newRow("no such paper")
        << QStringList{bank, QStringLiteral("99"), out, key} << 1
        << QStringList{refused, QStringLiteral("99")} << QString() << QString() << QString();
    QTest::newRow("paper without questions")
        << QStringList{bank, QStringLiteral("3"), out} << 1
        << QStringList{refused, QStringLiteral("空白试卷")} << QString() << QString() << QString();
    QTest::newRow("no such bank") << QStringList{QStringLiteral("none.mdb"), QStringLiteral("1"),
                                                 out}
                                  << 1 << QStringList{refused} << QString() << QString()
                                  << QString();
    // A server bank is no file: never looked for as one, its password never said.
    QTest::newRow("server bank, password kept out")
        << QStringList{QStringLiteral("SERVER"), QStringLiteral("1"), out, key} << 1
        << QStringList{refused} << QStringLiteral("secret") << QString() << QString();
    QTest::newRow("server bank is not looked for as a file")
        << QStringList{QStringLiteral("SERVER"), QStringLiteral("1"), out} << 1
        << QStringList{refused} << QStringLiteral("找不到试题库文件") << QString() << QString();
    QTest::newRow("output folder missing")
        << QStringList{bank, QStringLiteral("1"), QStringLiteral("nowhere/out.pdf")} << 1
        << QStringList{refused, QStringLiteral("无法写入")} << QString() << QString() << QString();
    QTest::newRow("output over the bank")
        << QStringList{bank, QStringLiteral("1"), bank} << 1
        << QStringList{refused, QStringLiteral("试题库")} << QString() << QString() << QString();
}

void TestPrintTool::run() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QStringList, says);
    QFETCH(QString, neverSays);
    QFETCH(QString, paperText);
    QFETCH(QString, keyText);
    const QDir dir(m_dir->path());
    const QString bank = dir.filePath(QStringLiteral("bank.mdb"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    for (QString& arg : args) {
        if (arg == QLatin1String("BANK"))
            arg = bank;
        else if (arg == QLatin1String("SERVER")) // nobody listens on port 1
            arg = QStringLiteral("postgresql://wang:secret@127.0.0.1:1/bank");
        else if (arg == QLatin1String("OUT"))
            arg = out;
        else if (arg.contains(QLatin1Char('.')) && !arg.startsWith(QLatin1Char('-')))
            arg = dir.filePath(arg);
    }
    const QByteArray bankBefore = fileBytes(bank);

    // As from a terminal with no display, or from a scheduled job.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.setWorkingDirectory(dir.path());
    tool.start(m_tool, args);
    QVERIFY(tool.waitForFinished(120000));
    const QString said = QString::fromUtf8(tool.readAllStandardOutput()) +
                         QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit, qPrintable(said));
    QVERIFY2(tool.exitCode() == code, qPrintable(QString::number(tool.exitCode()) + u' ' + said));
    for (const QString& part : says)
        QVERIFY2(said.contains(part), qPrintable(part + QStringLiteral(" not in: ") + said));
    if (!neverSays.isEmpty())
        QVERIFY2(!said.contains(neverSays), qPrintable(said));

    const QString keyPdf = dir.filePath(QStringLiteral("out-答案.pdf"));
    QCOMPARE(QFileInfo::exists(out), !paperText.isEmpty());
    QCOMPARE(QFileInfo::exists(keyPdf), !keyText.isEmpty());
    if (!paperText.isEmpty()) {
        const QString text = pdfText(out);
        QVERIFY2(text.contains(paperText), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("答案")));
    }
    if (!keyText.isEmpty()) {
        const QString text = pdfText(keyPdf);
        QVERIFY2(text.contains(keyText), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("参考答案")));
    }
    // Whatever happened, the bank is as it was and nothing else was made.
    QVERIFY(fileBytes(bank) == bankBefore);
    QStringList expected{QStringLiteral("bank.mdb"), QStringLiteral("images")};
    if (!paperText.isEmpty())
        expected << QStringLiteral("out.pdf");
    if (!keyText.isEmpty())
        expected << QStringLiteral("out-答案.pdf");
    expected.sort();
    QStringList found = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    found.sort();
    QCOMPARE(found, expected);
}

// The program brings a bank of the earlier schema up to date when it opens
// it; printing it from a script must not.
void TestPrintTool::earlierBankLeftAlone() {
    const QString bank = m_dir->filePath(QStringLiteral("old.mdb"));
    QFile schema(qEnvironmentVariable("TESS_SOURCE_DIR") +
                 QStringLiteral("/tests/store/data/schema-1.sql"));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    sqlite3* raw = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(bank).constData(), &raw), SQLITE_OK);
    const QByteArray script =
        schema.readAll() + "insert into paper (PapID, PapNam, PapScr) values (1, '旧卷', 5);"
                           "insert into question (QstID, PapIdx, QstIdx, QstTyp, QstScr, QstCon, "
                           "IsTrue) values (1, 1, 1, '判断题', 5, '旧题', 1);";
    QCOMPARE(sqlite3_exec(raw, script.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    const QByteArray before = fileBytes(bank);

    const QString out = m_dir->filePath(QStringLiteral("old.pdf"));
    QProcess tool;
    tool.start(m_tool, {bank, QStringLiteral("1"), out});
    QVERIFY(tool.waitForFinished(120000));
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(pdfText(out).contains(QStringLiteral("旧题")));
    QVERIFY(fileBytes(bank) == before);
}

QTEST_GUILESS_MAIN(TestPrintTool)
#include "tst_printtool.moc"
