// Opening paper banks, statement forms, locking, and making new banks.
#include "immutable.h"
#include "storefixture.h"

#include "store/engineerror.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <sys/stat.h>
#include <thread>

using namespace tess;
using namespace storetest;
using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString openError(const QString& path) {
    Connection conn;
    conn.setDataSource(path);
    try {
        conn.open();
    } catch (const EngineError& e) {
        if (conn.isOpen())
            return u"opened although it failed"_s;
        return e.message();
    }
    return QString();
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void translate_data();
    void translate();
    void opensBankAndRunsStatements();
    void missingBankIsNotCreated();
    void refusesFilesThatAreNoBank_data();
    void refusesFilesThatAreNoBank();
    void refusesReadOnlyBank_data();
    void refusesReadOnlyBank();
    void lockedBankFailsAfterWaiting();
    void lockedBankWaitsForTheOtherProgram();
    void createsReadyMadeBank();
    void createRefusesToOverwrite();
    void newBankTool();
};

void TestConnection::translate_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("delete star") << u"delete * from paper"_s << u"delete from paper"_s;
    QTest::newRow("with where") << u"delete * from question where papidx =1"_s
                                << u"delete from question where papidx =1"_s;
    QTest::newRow("any case and lines")
        << u"  DELETE *\r\nFROM choice"_s << u"  DELETE FROM choice"_s;
    QTest::newRow("plain delete")
        << u"delete from choice where (select count(*) from question)=0"_s
        << u"delete from choice where (select count(*) from question)=0"_s;
    QTest::newRow("star elsewhere") << u"select * from paper where PapNam = 'delete * from'"_s
                                    << u"select * from paper where PapNam = 'delete * from'"_s;
    QTest::newRow("literal True") << u"select 1 from choice where IsTrue = True"_s
                                  << u"select 1 from choice where IsTrue = True"_s;
}

void TestConnection::translate() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(Connection::translate(sql), expected);
}

void TestConnection::opensBankAndRunsStatements() {
    const QString bank = path(u"open.mdb"_s);
    createPaperBank(bank);
    Connection conn;
    QVERIFY_THROWS_EXCEPTION(EngineError, conn.execute(u"delete from paper"_s));
    conn.setDataSource(bank);
    QCOMPARE(conn.dataSource(), bank);
    conn.open();
    QVERIFY(conn.isOpen());
    conn.open(); // does nothing
    conn.execute(u"delete *\r\nfrom users\r\nwhere acount = 'nobody'"_s);
    QCOMPARE(count(conn, u"users"_s), 1);
    QVERIFY(conn.isBooleanColumn(u"choice"_s, u"istrue"_s));
    QVERIFY(!conn.isBooleanColumn(u"choice"_s, u"ChcIdx"_s));
    try {
        conn.execute(u"delete from nowhere"_s);
        QFAIL("a statement on a missing table ran");
    } catch (const EngineError& e) {
        // Our words first, SQLite's own text kept at the end.
        QVERIFY2(e.message().contains(u"delete from nowhere"_s), qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(u"(SQLite: no such table: nowhere)"_s),
                 qPrintable(e.message()));
    }
    conn.close();
    QVERIFY(!conn.isOpen());
    QVERIFY_THROWS_EXCEPTION(EngineError, conn.execute(u"delete from paper"_s));
}

void TestConnection::missingBankIsNotCreated() {
    const QString bank = path(u"missing.mdb"_s);
    const QString message = openError(bank);
    QVERIFY2(message.contains(u"找不到试题库文件"_s), qPrintable(message));
    QVERIFY2(message.contains(bank), qPrintable(message));
    QVERIFY(!QFileInfo::exists(bank));
    QVERIFY(openError(QString()).contains(u"没有指定"_s));
    QVERIFY(openError(m_dir.path()).contains(u"不是文件"_s));
}

void TestConnection::refusesFilesThatAreNoBank_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text file") << u"text"_s << u"不是试题库"_s;
    QTest::newRow("empty file") << u"empty"_s << u"缺少表 paper"_s;
    QTest::newRow("other database") << u"other"_s << u"缺少表 paper"_s;
    QTest::newRow("missing column") << u"column"_s << u"缺少列 users.password"_s;
}

void TestConnection::refusesFilesThatAreNoBank() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const QString file = path(kind + u".mdb"_s);
    QFile::remove(file);
    if (kind == u"text"_s) {
        writeFile(file, QByteArray("这不是试题库, 只是一段文字.\n").repeated(200));
    } else if (kind == u"empty"_s) {
        writeFile(file, QByteArray());
    } else {
        createPaperBank(file);
        Connection conn;
        openConnection(conn, file);
        conn.execute(kind == u"other"_s ? u"drop table paper"_s
                                        : u"alter table users drop column password"_s);
    }
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString message = openError(file);
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY2(message.contains(file), qPrintable(message));
    // Looking at a file never changes it.
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

// The bank itself or its folder takes no writes, even from root.
void TestConnection::refusesReadOnlyBank_data() {
    QTest::addColumn<bool>("folder"); // which is made immutable: the folder or the bank file
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("opensAfterwards");
    QTest::newRow("read-only bank") << false << u"只读"_s << true;
    QTest::newRow("read-only folder") << true << u"文件夹不能写入"_s << false;
}

void TestConnection::refusesReadOnlyBank() {
    QFETCH(bool, folder);
    QFETCH(QString, expected);
    QFETCH(bool, opensAfterwards);
    QString bank = path(u"readonly.mdb"_s);
    if (folder) {
        const QString dir = path(u"locked-folder"_s);
        QVERIFY(QDir().mkpath(dir));
        bank = dir + u"/bank.mdb"_s;
    }
    createPaperBank(bank);
    const QString target = folder ? QFileInfo(bank).path() : bank;
    if (!setImmutable(target, true))
        QSKIP("the immutable attribute cannot be set here");
    const QString message = openError(bank);
    QVERIFY(setImmutable(target, false));
    QVERIFY2(message.contains(expected), qPrintable(message));
    if (opensAfterwards)
        QVERIFY(openError(bank).isEmpty());
}

void TestConnection::lockedBankFailsAfterWaiting() {
    const QString bank = path(u"locked.mdb"_s);
    createPaperBank(bank);
    Connection holder;
    openConnection(holder, bank);
    holder.execute(u"begin immediate"_s); // another program in the middle of writing
    holder.execute(u"insert into paper (PapID) values (1)"_s);

    Connection conn;
    conn.setDataSource(bank);
    conn.setBusyTimeout(200);
    conn.open(); // reading still works
    QCOMPARE(count(conn, u"paper"_s), 0);
    try {
        conn.execute(u"delete * from paper"_s);
        QFAIL("a locked bank was written");
    } catch (const EngineError& e) {
        QVERIFY2(e.message().contains(u"另一个程序"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"SQLite"_s), qPrintable(e.message()));
    }
    TableCursor paper(conn, u"paper"_s);
    paper.open();
    paper.insert();
    paper.setInteger(u"PapID"_s, 2);
    QVERIFY_THROWS_EXCEPTION(EngineError, paper.post());
    QCOMPARE(paper.state(), CursorState::Insert);

    holder.execute(u"commit"_s);
    paper.post();
    QCOMPARE(count(conn, u"paper"_s), 2);
}

void TestConnection::lockedBankWaitsForTheOtherProgram() {
    const QString bank = path(u"busy.mdb"_s);
    createPaperBank(bank);
    Connection conn;
    openConnection(conn, bank);

    std::promise<void> locked;
    std::thread other([&] {
        Connection holder;
        openConnection(holder, bank);
        holder.execute(u"begin immediate"_s);
        holder.execute(u"insert into paper (PapID) values (1)"_s);
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.execute(u"commit"_s);
    });
    locked.get_future().wait();
    // Waits for the other writer instead of failing at once.
    conn.execute(u"delete from paper"_s);
    other.join();
    QCOMPARE(count(conn, u"paper"_s), 0);
}

void TestConnection::createsReadyMadeBank() {
    const QString bank = path(u"new.mdb"_s);
    createPaperBank(bank);
    Connection conn;
    openConnection(conn, bank);
    Query q(conn);
    q.setSql(u"select count(*) as validuser from users where \r\n (acount = 'Admin') \r\nand "_s
             u"(password = '') \r\n"_s);
    q.open();
    QCOMPARE(q.asInteger(u"validuser"_s), 1);
    QCOMPARE(count(conn, u"paper"_s), 0);
    QCOMPARE(count(conn, u"question"_s), 0);
    QCOMPARE(count(conn, u"choice"_s), 0);
    q.close();
    q.setSql(u"pragma user_version"_s);
    q.open();
    QCOMPARE(q.asInteger(u"user_version"_s), tess::kPaperBankVersion);
    // Nothing but the bank is left in the folder.
    QCOMPARE(QDir(m_dir.path()).entryList({u"*new*"_s}, QDir::Files | QDir::Hidden),
             QStringList{u"new.mdb"_s});
    QVERIFY(QDir(m_dir.path()).entryList({u".newbank*"_s}, QDir::Files | QDir::Hidden).isEmpty());
    // Readable by others as any new file is (under the usual umask 022), not
    // private like the temporary file it was made in.
    const mode_t mask = ::umask(022);
    QFile::remove(bank);
    createPaperBank(bank);
    ::umask(mask);
    QVERIFY(QFile::permissions(bank).testFlag(QFileDevice::ReadOther));
    QVERIFY(!QFile::permissions(bank).testFlag(QFileDevice::WriteOther));
}

void TestConnection::createRefusesToOverwrite() {
    const QString file = path(u"taken.mdb"_s);
    writeFile(file, "a teacher's file");
    try {
        createPaperBank(file);
        QFAIL("an existing file was replaced");
    } catch (const EngineError& e) {
        QVERIFY2(e.message().contains(u"已经存在"_s), qPrintable(e.message()));
    }
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("a teacher's file"));

    QVERIFY_THROWS_EXCEPTION(EngineError, createPaperBank(path(u"no/such/folder/x.mdb"_s)));
    QVERIFY(QDir(m_dir.path()).entryList({u".newbank*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

void TestConnection::newBankTool() {
    const QString tool = qEnvironmentVariable("TESS_BIN_DIR") + u"/tessaloom-newbank"_s;
    if (!QFileInfo(tool).isExecutable())
        QSKIP("the new-bank tool is not built");
    const QString bank = path(u"tool.mdb"_s);
    auto run = [&](const QStringList& args, QString* err = nullptr) {
        QProcess p;
        p.start(tool, args);
        if (!p.waitForFinished() || p.exitStatus() != QProcess::NormalExit)
            return -1;
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    };
    QCOMPARE(run({bank}), 0);
    QVERIFY(openError(bank).isEmpty());

    Connection conn;
    openConnection(conn, bank);
    addRecord(conn, u"paper"_s, {u"PapID"_s}, {1});
    conn.close();
    QString err;
    QVERIFY(run({bank}, &err) != 0);
    QVERIFY2(err.contains(u"已经存在"_s), qPrintable(err));
    conn.open();
    QCOMPARE(count(conn, u"paper"_s), 1); // the bank was left as it was
    QVERIFY(run({}) != 0);

    // A server bank's URI is never taken for a file name; nobody listens on port 1.
    err.clear();
    QVERIFY(run({u"postgresql://wang:secret@127.0.0.1:1/bank"_s}, &err) != 0);
    QVERIFY2(err.contains(u"创建试题库失败"_s), qPrintable(err));
    QVERIFY2(!err.contains(u"secret"_s) && !err.contains(u"已经存在"_s), qPrintable(err));
    QVERIFY(!QFileInfo::exists(u"postgresql:"_s));
    QVERIFY(QDir(m_dir.path()).entryList({u".newbank*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
