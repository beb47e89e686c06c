// tessaloom-exchange from the command line: a paper out as Moodle XML and in
// again, a GIFT file in, and a refused file leaving the bank as it was.
#include "bankhelpers.h"
#include "exchange/bankexchange.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestExchangeTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exportImportAndRefuse();
    void deeplyNestedFileIsRefused_data();
    void deeplyNestedFileIsRefused();
    void serverBankIsNoFile_data();
    void serverBankIsNoFile();

private:
    struct Run {
        int code = -1;
        QString out;
    };
    Run run(const QStringList& args, const QString& folder = QString()) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.start(m_tool, args);
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput())};
    }
    QString m_tool;
};

void TestExchangeTool::initTestCase() {
    m_tool = qEnvironmentVariable("TESS_BIN_DIR") + QStringLiteral("/tessaloom-exchange");
    if (!QFileInfo(m_tool).isExecutable())
        QSKIP("the exchange tool is not built");
}

void TestExchangeTool::exportImportAndRefuse() {
    QTemporaryDir dir;
    const QString bank = dir.filePath(QStringLiteral("bank.mdb"));
    banktest::freshBank(bank);
    // The tool is named the bank as a teacher would name it: the file, or the
    // server bank's URI, whose pictures are in the current folder's "images".
    const QString named = banktest::bankName(bank);
    QDir(dir.path()).mkpath(QStringLiteral("images"));
    QFile picture(dir.filePath(QStringLiteral("images/a.png")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("\x89PNG\r\n\x1a\n-picture-");
    picture.close();
    {
        banktest::BankConnection conn(bank);
        conn.execute(QStringLiteral(
            "insert into paper (PapID, PapNam, PapCtg, PapScr) values (3, '期中', '数学', 5);"
            "insert into question (QstID, PapIdx, QstIdx, QstTyp, QstScr, QstCon, IsTrue) values "
            "(1, 3, 1, '单选题', 3, '看图 <IMG SRC=\"images\\a.png\">', 0), "
            "(2, 3, 2, '判断题', 2, '1+1=2', 1);"
            "insert into choice (ChcID, QstIdx, ChcIdx, IsTrue, ChcCon) values "
            "(1, 1, 1, 0, '甲'), (2, 1, 2, 1, '乙')"));
    }
    const QString xml = dir.filePath(QStringLiteral("out.xml"));
    Run r = run({QStringLiteral("export"), named, QStringLiteral("3"), xml}, dir.path());
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("期中")));
    QVERIFY(QFileInfo(xml).size() > 0);

    r = run({QStringLiteral("import"), named, xml}, dir.path());
    QVERIFY2(r.code == 0, qPrintable(r.out));
    banktest::BankConnection conn(bank);
    QCOMPARE(banktest::count(conn, QStringLiteral("paper")), 2);
    const int copy =
        banktest::scalar(conn, QStringLiteral("select max(PapID) as v from paper")).toInt();
    const tess::exchange::Paper a = tess::exchange::readPaper(conn, 3);
    const tess::exchange::Paper b = tess::exchange::readPaper(conn, copy);
    QCOMPARE(b.name, a.name);
    QCOMPARE(b.category, a.category);
    QCOMPARE(b.questions.size(), a.questions.size());
    for (int i = 0; i < a.questions.size(); ++i) {
        QCOMPARE(int(b.questions[i].kind), int(a.questions[i].kind));
        QCOMPARE(b.questions[i].mark, a.questions[i].mark);
        QCOMPARE(b.questions[i].answer, a.questions[i].answer);
        QCOMPARE(b.questions[i].choices.size(), a.questions[i].choices.size());
    }
    // A new paper's output file, as this bank's program would give it.
    QCOMPARE(banktest::scalar(
                 conn, QStringLiteral("select PapSav as v from paper where PapID = %1").arg(copy))
                 .toString(),
             QDir(dir.path()).filePath(QStringLiteral("Untitled Paper.html")));
    // The picture came back as the same file, so its tag is unchanged.
    QCOMPARE(b.questions[1].html, a.questions[1].html);

    const QString gift = dir.filePath(QStringLiteral("小测.gift"));
    QFile giftFile(gift);
    QVERIFY(giftFile.open(QIODevice::WriteOnly));
    giftFile.write("::q1:: 地球是圆的 {T}\n\n::q2:: 首都是 {=北京 ~上海}\n");
    giftFile.close();
    r = run({QStringLiteral("import"), named, gift}, dir.path());
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QCOMPARE(banktest::count(conn, QStringLiteral("paper")), 3);

    // A script in a colleague's GIFT file: taken out, and the tool says so.
    const QString hostile = dir.filePath(QStringLiteral("恶意.gift"));
    QFile hostileFile(hostile);
    QVERIFY(hostileFile.open(QIODevice::WriteOnly));
    hostileFile.write(
        "$CATEGORY: 恶意\n\n::q:: [html]<p>地球是圆的<script>alert(1)</script></p> {T}\n");
    hostileFile.close();
    r = run({QStringLiteral("import"), named, hostile}, dir.path());
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY2(r.out.contains(
                 QStringLiteral("警告: 试卷 \"恶意\": 为安全起见删除了 1 处脚本或不安全的内容.")),
             qPrintable(r.out));
    QCOMPARE(banktest::scalar(conn, QStringLiteral("select QstCon as v from question order by "
                                                   "QstID desc limit 1"))
                 .toString(),
             QStringLiteral("<p>地球是圆的</p>"));
    QCOMPARE(banktest::count(conn, QStringLiteral("paper")), 4);

    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    QFile brokenFile(broken);
    QVERIFY(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("<quiz><question type=\"truefalse\"><name><text>x</text>");
    brokenFile.close();
    r = run({QStringLiteral("import"), named, broken}, dir.path());
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.contains(QStringLiteral("拒绝")));
    QCOMPARE(banktest::count(conn, QStringLiteral("paper")), 4);
}

// Elements one inside the other in a question's name: refused with the line,
// by the tool's own ending rather than a crash (a hundred thousand levels
// used to run the stack out).
void TestExchangeTool::deeplyNestedFileIsRefused_data() {
    QTest::addColumn<int>("levels");
    QTest::newRow("ten thousand") << 10000;
    QTest::newRow("a hundred thousand") << 100000;
}

void TestExchangeTool::deeplyNestedFileIsRefused() {
    QFETCH(int, levels);
    QTemporaryDir dir;
    const QString bank = dir.filePath(QStringLiteral("bank.mdb"));
    banktest::freshBank(bank);
    const QString deep = dir.filePath(QStringLiteral("deep.xml"));
    QFile file(deep);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"truefalse\">\n<name>" +
               QByteArray("<b>").repeated(levels) + "x" + QByteArray("</b>").repeated(levels) +
               "</name>\n<answer fraction=\"100\"><text>true</text></answer></question>\n"
               "</quiz>\n");
    file.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(m_tool, {QStringLiteral("import"), banktest::bankName(bank), deep});
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(out.contains(QStringLiteral("拒绝: 第 4 行: 元素一层套一层, 超过了 256 层")),
             qPrintable(out));
    banktest::BankConnection conn(bank);
    QCOMPARE(banktest::count(conn, QStringLiteral("paper")), 0);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("images"))));
}

void TestExchangeTool::serverBankIsNoFile_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("export") << QStringLiteral("export");
    QTest::newRow("import") << QStringLiteral("import");
}

// A server bank's URI goes to the engine as it is: never looked for as a file,
// its password never said, nothing written in the current folder.
void TestExchangeTool::serverBankIsNoFile() {
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QString gift = dir.filePath(QStringLiteral("小测.gift"));
    QFile giftFile(gift);
    QVERIFY(giftFile.open(QIODevice::WriteOnly));
    giftFile.write("::q1:: 地球是圆的 {T}\n");
    giftFile.close();
    // Nobody listens on port 1.
    const QString server = QStringLiteral("postgresql://wang:secret@127.0.0.1:1/bank");
    const QStringList args =
        command == QStringLiteral("export")
            ? QStringList{command, server, QStringLiteral("1"), QStringLiteral("out.xml")}
            : QStringList{command, server, gift};
    const Run r = run(args, dir.path());
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.startsWith(QStringLiteral("拒绝: ")), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("secret")), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("找不到试题库文件")), qPrintable(r.out));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("小测.gift")});
}

QTEST_GUILESS_MAIN(TestExchangeTool)
#include "tst_exchangetool.moc"
