#include "app/banner.h"
#include "app/taboutdlg.h"
#include "app/tpassworddlg.h"
#include "appfixture.h"
#include "bank/passwordhash.h"
#include "editor/paperlistmodel.h"
#include "immutable.h"
#include "settings/bankchoice.h"
#include "settings/inifile.h"
#include "store/schema.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>

using tess::Prompts;

namespace {

const QString kRefused = QStringLiteral("登陆失败,请确认你的帐号和密码.\n\n按取消按钮可退出系统.");
const QString kFailedTail =
    QStringLiteral("\n\n连接数据库失败,请确认你的帐号和密码.\n\n按取消按钮可退出系统.");
const QString kOpenFailedTail =
    QStringLiteral("\n\n打开试题库失败,请排除上述原因后按确定按钮重试.\n\n按取消按钮可退出系统.");
const QString kNulInAccount =
    QStringLiteral("帐号中有一个不能使用的字符 (代码为 0 的空字符, 在框中看不见).\n"
                   "请清空帐号框, 重新输入帐号后再试.\n\n按取消按钮可退出系统.");
const QString kNulInPassword =
    QStringLiteral("密码中有一个不能使用的字符 (代码为 0 的空字符, 在框中看不见).\n"
                   "请清空密码框, 重新输入密码后再试.\n\n按取消按钮可退出系统.");

// The bank start-up chose, for as long as it lives; then none again.
struct ChosenBank {
    explicit ChosenBank(const tess::BankChoice& choice) { tess::setChosenBank(choice); }
    ChosenBank(tess::BankChoice::Source source, const QString& name) {
        tess::BankChoice choice;
        choice.source = source;
        choice.name = name;
        tess::setChosenBank(choice);
    }
    ~ChosenBank() { tess::clearChosenBank(); }
    ChosenBank(const ChosenBank&) = delete;
    ChosenBank& operator=(const ChosenBank&) = delete;
};

// A server nobody listens on, named with a password that must never show.
const QString kDownServer = QStringLiteral("postgresql://wang:secret@127.0.0.1:1/bank");
const QString kDownServerShown = QStringLiteral("postgresql://wang@127.0.0.1:1/bank");

// The login dialog and the hidden main window, as start-up makes them.
struct Login {
    TPasswordDlg dialog;
    TMainForm form;
    Login() {
        dialog.SetMainForm(&form);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
    void type(const QString& account, const QString& password) {
        dialog.EditAcount->setText(account);
        dialog.EditPassword->setText(password);
    }
    void pressEnter() { QTest::keyClick(dialog.EditPassword, Qt::Key_Return); }
    bool waiting() const {
        return dialog.isVisible() && dialog.OKBtn->isEnabled() && form.isHidden() &&
               !dialog.Database.isOpen() && !dialog.QueryUser.isOpen();
    }
};

// Runs statements on the bank the way another program would, without the
// engine's checks (test set-up only).
void rawSql(const QString& bank, const QString& statements) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(bank.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &error);
    const QString text = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

// Another program in the middle of a change: it holds the bank's write lock,
// which lets the account check read but keeps every write waiting. The bank
// holds a question without paper, so that opening it must write to remove it.
std::unique_ptr<banktest::BankHolder> holdWriteLock(const QString& bank) {
    banktest::BankConnection(bank).execute(
        QStringLiteral("insert into question (QstID, PapIdx) values (1, 99)"));
    return std::make_unique<banktest::BankHolder>(bank, banktest::BankHolder::Hold::Writes);
}

// Sets up a cause that lets the account check pass but makes opening the bank
// for the main window fail; returns what removes it again.
std::function<void()> makeOpeningFault(const QString& fault, const QString& bank, TMainForm& form) {
    if (fault == QStringLiteral("lock")) {
        std::shared_ptr<banktest::BankHolder> holder = holdWriteLock(bank);
        return [holder] { holder->release(); };
    }
    if (fault == QStringLiteral("damage")) {
        // The paper table's first page overwritten; the users table and the
        // tables' list stay readable, so only the main window meets the damage.
        const QString good = bank + QStringLiteral(".good");
        if (!QFile::copy(bank, good))
            return {};
        banktest::BankConnection conn(bank);
        const qint64 page =
            banktest::scalar(conn, QStringLiteral("select page_size as v from pragma_page_size()"))
                .toLongLong();
        const qint64 root =
            banktest::scalar(conn, QStringLiteral("select rootpage as v from sqlite_schema "
                                                  "where name = 'paper'"))
                .toLongLong();
        conn.close();
        QFile file(bank);
        if (page <= 0 || root <= 1 || !file.open(QIODevice::ReadWrite) ||
            !file.seek((root - 1) * page) || file.write(QByteArray(page, '\x55')) != page)
            return {};
        file.close();
        return [bank, good] {
            QVERIFY(QFile::remove(bank));
            QVERIFY(QFile::copy(good, bank));
        };
    }
    if (fault == QStringLiteral("filter")) {
        form.bank().TPaper.setFilter(QStringLiteral("NoSuchColumn = 1"));
        return [&form] { form.bank().TPaper.setFilter(QString()); };
    }
    // "text table.column": a bank whose tables take any type, as another
    // program may have made it, with a text in that integer column.
    const QString table = fault.section(QLatin1Char(' '), 1).section(QLatin1Char('.'), 0, 0);
    const QString column = fault.section(QLatin1Char('.'), 1);
    if (!QFile::remove(bank))
        return {};
    rawSql(bank,
           tess::paperBankSchema().replace(QStringLiteral(") STRICT;"), QStringLiteral(");")) +
               QStringLiteral("insert into users (acount, password) values ('Admin', '');"
                              "insert into paper (PapID, PapNam, PapScr) "
                              "values (1, '期中考试', 100);"
                              "insert into question (QstID, PapIdx, QstIdx, IsTrue) "
                              "values (1, 1, 1, 0);"
                              "insert into choice (ChcID, QstIdx, ChcIdx, IsTrue) "
                              "values (1, 1, 1, 0);"));
    rawSql(bank, QStringLiteral("pragma ignore_check_constraints = on;"
                                "update %1 set %2 = '二十' where rowid = 1")
                     .arg(table, column));
    if (QTest::currentTestFailed())
        return {};
    return [bank, table, column] {
        rawSql(bank, QStringLiteral("update %1 set %2 = 1 where %2 = '二十'").arg(table, column));
    };
}

void updateSettings(const QString& section, const QString& key, const QString& value) {
    tess::updateSettingsFile(tess::ProgramFiles::SettingsPath(),
                             [&](tess::IniFile& ini) { ini.setValue(section, key, value); });
}

QStringList listedPapers(const TMainForm& form) {
    QStringList names;
    for (const tess::PaperEntry& entry : form.navigator().PaperListModel->entries())
        names << entry.name;
    return names;
}

// A picture of the dialog with the box over it, as the teacher sees them,
// when TESS_GRAB_DIR names a folder (the test itself answers boxes unseen).
void grabWithBox(QWidget* dialog, const QString& text, const QString& name) {
    const QString dir = qEnvironmentVariable("TESS_GRAB_DIR");
    if (dir.isEmpty())
        return;
    QMessageBox box(QMessageBox::NoIcon, tess::appTitle(), text, QMessageBox::NoButton, dialog);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.show();
    QImage picture = dialog->grab().toImage();
    {
        const QPixmap over = box.grab();
        QPainter painter(&picture);
        painter.drawPixmap((picture.width() - over.width()) / 2,
                           (picture.height() - over.height()) / 2, over);
    }
    picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void checkStatement();
    void accepted_data();
    void accepted();
    void storedHash_data();
    void storedHash();
    void refusedThenAccepted_data();
    void refusedThenAccepted();
    void engineFailure_data();
    void engineFailure();
    void failureWhileOpeningBank_data();
    void failureWhileOpeningBank();
    void cancelAfterFailedOpening();
    void unusableCharacter_data();
    void unusableCharacter();
    void closing_data();
    void closing();
    void aboutFromIcon();
    void earlierBank_data();
    void earlierBank();
    void bankShown_data();
    void bankShown();
    void serverDownAtSignIn();
    void bankRefusedAtStart();
};

void TestLogin::layout() {
    AppFolder folder;
    Login login;
    TPasswordDlg& d = login.dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("登陆"));
    QCOMPARE(d.size(), QSize(501, 320));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QCOMPARE(d.Panel1->geometry(), QRect(0, 0, 501, 65));
    QCOMPARE(d.LabelTitle->text(), QStringLiteral("Tessaloom"));
    QCOMPARE(d.LabelPrompt->text(),
             QStringLiteral("请输入你的帐号和密码;\n系统管理员请用帐号Admin登陆..."));
    QCOMPARE(d.EditAcount->text(), QStringLiteral("Admin"));
    QVERIFY(d.EditPassword->text().isEmpty());
    QCOMPARE(d.EditPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(d.OKBtn->text(), QStringLiteral("确定"));
    QCOMPARE(d.CancelBtn->text(), QStringLiteral("取消"));
    QVERIFY(d.OKBtn->isDefault());
    QCOMPARE(d.focusWidget(), d.EditAcount);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    for (QWidget* next :
         {static_cast<QWidget*>(d.EditPassword), static_cast<QWidget*>(d.OKBtn),
          static_cast<QWidget*>(d.CancelBtn), static_cast<QWidget*>(d.EditAcount)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestLogin::checkStatement() {
    QCOMPARE(TPasswordDlg::CheckStatement(QStringLiteral("O'Neil"), QStringLiteral(" a''b ")),
             QStringLiteral("select count(*) as validuser from users where \r\n"
                            " (acount = 'O''Neil') \r\n"
                            "and (password = ' a''''b ') \r\n"));
}

// Accepted pairs: the main window opens the bank and shows, the dialog hides,
// and the signed-in account is the text as typed.
void TestLogin::accepted_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::newRow("preset Admin, empty password")
        << QString() << QStringLiteral("Admin") << QString();
    QTest::newRow("other letter case") << QString() << QStringLiteral("aDMIN") << QString();
    QTest::newRow("quotes stored")
        << QStringLiteral("insert into users (acount, password) values ('O''Neil', 'it''s')")
        << QStringLiteral("O'Neil") << QStringLiteral("it's");
    QTest::newRow("blanks stored")
        << QStringLiteral("insert into users (acount, password) values (' 王 老师 ', ' 密 码 ')")
        << QStringLiteral(" 王 老师 ") << QStringLiteral(" 密 码 ");
    QTest::newRow("control characters other than NUL stored")
        << QStringLiteral("insert into users (acount, password) values ('t' || char(9) || 'a' || "
                          "char(1) || 'b', "
                          "'p' || char(13) || char(10) || 'w' || char(31) || char(127))")
        << QStringLiteral("t\ta\u0001b") << QStringLiteral("p\r\nw\u001f\u007f");
    QTest::newRow("outside GBK")
        << QStringLiteral("insert into users (acount, password) values ('José 😀', 'ŝ€😀')")
        << QStringLiteral("José 😀") << QStringLiteral("ŝ€😀");
}

void TestLogin::accepted() {
    QFETCH(QString, setup);
    QFETCH(QString, account);
    QFETCH(QString, password);
    AppFolder folder;
    if (banktest::onServer()) // the server's name for the function
        setup.replace(QStringLiteral("char("), QStringLiteral("chr("));
    if (!setup.isEmpty())
        folder.sql(setup);
    Login login;
    login.type(account, password);
    login.pressEnter();

    QVERIFY(Prompts::instance().shownTexts().isEmpty());
    QCOMPARE(login.form.SignedInAccount(), account);
    QVERIFY(login.form.isVisible());
    QVERIFY(login.dialog.isHidden());
    QVERIFY(!login.dialog.OKBtn->isEnabled());
    QVERIFY(!login.dialog.Database.isOpen());
    QVERIFY(login.form.bank().Conn.isOpen());
    QCOMPARE(login.form.bank().Conn.dataSource(), AppFolder::bankName());
    QVERIFY(login.form.bank().TPaper.isOpen());
    QVERIFY(login.form.bank().TQuestion.isOpen());
    QVERIFY(login.form.bank().TChoice.isOpen());
    QVERIFY(messageArea(login.form)->toPlainText().isEmpty());
}

// An account brought from a shared bank keeps a hash of its password: the
// password signs in, anything else (the hash's own text too) is refused.
void TestLogin::storedHash_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the password") << QStringLiteral("秘 密") << true;
    QTest::newRow("another password") << QStringLiteral("秘密") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("the stored hash itself") << QStringLiteral("hash") << false;
}

void TestLogin::storedHash() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    AppFolder folder;
    const QString hash = tess::hashPassword(QStringLiteral("秘 密"));
    folder.sql(QStringLiteral("insert into users (acount, password) values ('李老师', %1)")
                   .arg(tess::sqlText(hash)));
    Login login;
    login.type(QStringLiteral("李老师"), typed == QLatin1String("hash") ? hash : typed);
    login.pressEnter();
    if (accepted) {
        QVERIFY(Prompts::instance().shownTexts().isEmpty());
        QCOMPARE(login.form.SignedInAccount(), QStringLiteral("李老师"));
        QVERIFY(login.form.isVisible());
    } else {
        QCOMPARE(Prompts::instance().shownTexts(), QStringList{kRefused});
        QVERIFY(login.waiting());
        // The bank, opened while the hash was checked, is closed again.
        QVERIFY(!login.form.bank().Conn.isOpen());
        QVERIFY(login.form.SignedInAccount().isEmpty());
        login.type(QStringLiteral("李老师"), QStringLiteral("秘 密"));
        login.pressEnter();
        QCOMPARE(Prompts::instance().shownTexts().size(), 1);
        QVERIFY(login.form.isVisible());
        QCOMPARE(login.form.SignedInAccount(), QStringLiteral("李老师"));
    }
}

void TestLogin::refusedThenAccepted_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << QStringLiteral("Admin") << QStringLiteral("x");
    QTest::newRow("blank after account") << QStringLiteral("Admin ") << QString();
    QTest::newRow("blank as password") << QStringLiteral("Admin") << QStringLiteral(" ");
    QTest::newRow("empty account") << QString() << QString();
    QTest::newRow("control character not stored") << QStringLiteral("Admin\t") << QString();
    QTest::newRow("quote trick") << QStringLiteral("Admin") << QStringLiteral("' or '1'='1");
}

// A refused pair leaves the dialog waiting with the fields as typed; nothing
// of the attempt stays open, and the next attempt works.
void TestLogin::refusedThenAccepted() {
    QFETCH(QString, account);
    QFETCH(QString, password);
    AppFolder folder;
    Login login;
    login.type(account, password);
    QTest::mouseClick(login.dialog.OKBtn, Qt::LeftButton);

    QCOMPARE(Prompts::instance().shownTexts(), QStringList{kRefused});
    QVERIFY(login.waiting());
    QCOMPARE(login.dialog.EditAcount->text(), account);
    QCOMPARE(login.dialog.EditPassword->text(), password);
    QVERIFY(!login.form.bank().Conn.isOpen());

    login.type(QStringLiteral("Admin"), QString());
    QTest::mouseClick(login.dialog.OKBtn, Qt::LeftButton);
    QCOMPARE(Prompts::instance().shownTexts().size(), 1);
    QVERIFY(login.form.isVisible());
    QVERIFY(login.dialog.isHidden());
}

void TestLogin::engineFailure_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing bank") << QStringLiteral("missing");
    QTest::newRow("not a paper bank") << QStringLiteral("garbage");
    QTest::newRow("database without the tables") << QStringLiteral("foreign");
    QTest::newRow("read-only bank") << QStringLiteral("readonly");
    QTest::newRow("bank held by another program") << QStringLiteral("locked");
}

// The engine's failure shows the second message carrying the engine's text;
// the dialog stays usable and a missing bank is never created.
void TestLogin::engineFailure() {
    QFETCH(QString, kind);
    AppFolder folder(kind != QStringLiteral("missing") && kind != QStringLiteral("garbage") &&
                     kind != QStringLiteral("foreign"));
    const QString bank = tess::ProgramFiles::PaperBankPath();
    sqlite3* holder = nullptr;
    std::optional<Immutable> readOnly;
    std::optional<banktest::BankHolder> serverHolder;
    std::optional<ChosenBank> chosen;
    if (banktest::onServer()) {
        // The same faults on a server: a database that is not there, one
        // without tables, one holding another program's table, a bank held.
        banktest::ServerBanks& banks = banktest::ServerBanks::instance();
        if (kind == QStringLiteral("readonly"))
            QSKIP("a file's read-only attribute; a server bank has none");
        if (kind == QStringLiteral("missing"))
            chosen.emplace(tess::BankChoice::Source::Settings,
                           banks.uri(QStringLiteral("tess_no_such_bank")));
        else if (kind == QStringLiteral("garbage"))
            chosen.emplace(tess::BankChoice::Source::Settings, banks.makeEmpty(bank));
        else if (kind == QStringLiteral("foreign")) {
            chosen.emplace(tess::BankChoice::Source::Settings, banks.makeEmpty(bank));
            banks.run(tess::chosenBank().name, QStringLiteral("create table t(a integer)"));
        } else if (kind == QStringLiteral("locked"))
            serverHolder.emplace(bank, banktest::BankHolder::Hold::Everything);
    } else if (kind == QStringLiteral("garbage")) {
        QFile file(bank);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else if (kind == QStringLiteral("foreign")) {
        QCOMPARE(sqlite3_open(bank.toUtf8().constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "create table t(a)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(holder);
        holder = nullptr;
    } else if (kind == QStringLiteral("readonly")) {
        readOnly.emplace(bank);
        if (!readOnly->isSet())
            QSKIP("the immutable attribute cannot be set here");
    } else if (kind == QStringLiteral("locked")) {
        QCOMPARE(sqlite3_open(bank.toUtf8().constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    Login login;
    login.dialog.Database.setBusyTimeout(50);
    login.type(QStringLiteral("Admin"), QStringLiteral("pw"));
    login.pressEnter();
    if (holder)
        sqlite3_close(holder);
    serverHolder.reset();

    // A server bank's box names the server and offers to try again.
    const QString tail =
        banktest::onServer()
            ? QStringLiteral(" 失败.\n请排除上述原因 (例如服务器没有启动, 网络不通, "
                             "或数据库用户的密码不对) 后按确定按钮重试.\n\n"
                             "按取消按钮可退出系统.")
            : kFailedTail;
    const QStringList shown = Prompts::instance().shownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("出错信息:")), qPrintable(shown.first()));
    QVERIFY2(shown.first().endsWith(tail), qPrintable(shown.first()));
    QVERIFY2(shown.first().size() > QStringLiteral("出错信息:").size() + tail.size(),
             "no engine text");
    QVERIFY(login.waiting());
    QCOMPARE(login.dialog.EditPassword->text(), QStringLiteral("pw"));
    if (kind == QStringLiteral("missing"))
        QVERIFY(!QFile::exists(bank));
}

void TestLogin::failureWhileOpeningBank_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("bank held by another program beyond the wait")
        << QStringLiteral("lock") << QStringLiteral("试题库正被另一个程序使用");
    QTest::newRow("damaged paper table") << QStringLiteral("damage") << QStringLiteral("损坏");
    QTest::newRow("text in paper.PapID")
        << QStringLiteral("text paper.PapID") << QStringLiteral("\"二十\" 不是整数");
    QTest::newRow("text in question.QstID")
        << QStringLiteral("text question.QstID") << QStringLiteral("\"二十\" 不是整数");
    QTest::newRow("text in choice.ChcID")
        << QStringLiteral("text choice.ChcID") << QStringLiteral("\"二十\" 不是整数");
    QTest::newRow("paper cursor that cannot open")
        << QStringLiteral("filter") << QStringLiteral("NoSuchColumn");
}

// Accepted, but opening the bank for the main window fails: one box says why,
// the main window stays hidden with nothing of the attempt left open, and OK
// is enabled again; once the cause is gone the next OK signs in.
void TestLogin::failureWhileOpeningBank() {
    QFETCH(QString, fault);
    QFETCH(QString, said);
    if (banktest::onServer() && fault == QStringLiteral("damage"))
        QSKIP("a damaged page of the bank file; a server keeps its own pages");
    if (banktest::onServer() && fault.startsWith(QStringLiteral("text ")))
        QSKIP("a server bank's columns hold their type: no text gets into an integer column");
    AppFolder folder;
    const QString bank = tess::ProgramFiles::PaperBankPath();
    folder.sql(
        QStringLiteral("insert into paper (PapID, PapNam, PapScr) values (1, '期中考试', 100)"));
    Login login;
    login.form.bank().Conn.setBusyTimeout(50);
    const std::function<void()> removeCause = makeOpeningFault(fault, bank, login.form);
    QVERIFY2(removeCause, "the fault could not be set up");
    login.pressEnter();

    const QStringList shown = Prompts::instance().shownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("出错信息:")), qPrintable(shown.first()));
    QVERIFY2(shown.first().contains(said), qPrintable(shown.first()));
    QVERIFY2(shown.first().endsWith(kOpenFailedTail), qPrintable(shown.first()));
    grabWithBox(&login.dialog, shown.first(),
                QStringLiteral("login-open-failed-") + QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(login.waiting());
    QCOMPARE(login.dialog.EditAcount->text(), QStringLiteral("Admin"));
    TMainForm& form = login.form;
    QVERIFY(!form.bank().Conn.isOpen());
    QVERIFY(!form.bank().TPaper.isOpen());
    QVERIFY(!form.bank().TQuestion.isOpen());
    QVERIFY(!form.bank().TChoice.isOpen());
    QCOMPARE(form.navigator().PaperListModel->rowCount(), 0);
    QCOMPARE(form.navigator().CBPaperClass->count(), 0);
    QCOMPARE(form.bank().CurPapID, -1);
    QVERIFY(form.SignedInAccount().isEmpty());
    QVERIFY(messageArea(form)->toPlainText().isEmpty());

    removeCause();
    QVERIFY(!QTest::currentTestFailed());
    Prompts::instance().clear();
    login.pressEnter();
    QVERIFY2(Prompts::instance().shownTexts().isEmpty(),
             qPrintable(Prompts::instance().shownTexts().join(QLatin1Char('|'))));
    QVERIFY(form.isVisible());
    QVERIFY(login.dialog.isHidden());
    QVERIFY(form.bank().Conn.isOpen());
    QCOMPARE(form.SignedInAccount(), QStringLiteral("Admin"));
    QVERIFY(listedPapers(form).contains(QStringLiteral("期中考试")));
    banktest::BankConnection look(bank);
    QCOMPARE(form.navigator().PaperListModel->rowCount(),
             banktest::count(look, QStringLiteral("paper")));
    QVERIFY(form.bank().TPaper.isOpen());
    QVERIFY(form.bank().TQuestion.isOpen());
    QVERIFY(form.bank().TChoice.isOpen());
    QVERIFY(messageArea(form)->toPlainText().isEmpty());
}

// Cancel after such a failure ends the program as before, with the bank closed.
void TestLogin::cancelAfterFailedOpening() {
    AppFolder folder;
    Login login;
    login.form.bank().Conn.setBusyTimeout(50);
    std::unique_ptr<banktest::BankHolder> holder =
        holdWriteLock(tess::ProgramFiles::PaperBankPath());
    login.pressEnter();
    holder.reset();
    QCOMPARE(Prompts::instance().shownTexts().size(), 1);
    QVERIFY(login.dialog.CancelBtn->isEnabled());

    QSignalSpy rejected(&login.dialog, &QDialog::rejected);
    QTest::mouseClick(login.dialog.CancelBtn, Qt::LeftButton);
    QCOMPARE(rejected.size(), 1);
    QVERIFY(login.dialog.isHidden());
    QVERIFY(login.form.isHidden());
    QVERIFY(!login.form.bank().Conn.isOpen());
    QCOMPARE(Prompts::instance().shownTexts().size(), 1);
}

void TestLogin::unusableCharacter_data() {
    const QChar nul(u'\0');
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("inside the account")
        << (QStringLiteral("Ad") + nul + QStringLiteral("min")) << QString() << kNulInAccount;
    QTest::newRow("ending the account")
        << (QStringLiteral("Admin") + nul) << QString() << kNulInAccount;
    QTest::newRow("the whole account") << QString(nul) << QString() << kNulInAccount;
    QTest::newRow("in the password")
        << QStringLiteral("Admin") << (QStringLiteral("p") + nul + QStringLiteral("w"))
        << kNulInPassword;
    QTest::newRow("in both: the account is named")
        << (nul + QStringLiteral("Admin")) << QString(nul) << kNulInAccount;
}

// A NUL character cannot go into the check statement: the box names the field
// that holds it and what to do, the bank is not touched, and once the
// character is gone the dialog signs in.
void TestLogin::unusableCharacter() {
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, message);
    AppFolder folder;
    Login login;
    login.type(account, password);
    QCOMPARE(login.dialog.EditAcount->text(), account);
    QCOMPARE(login.dialog.EditPassword->text(), password);
    login.pressEnter();

    const QStringList shown = Prompts::instance().shownTexts();
    QCOMPARE(shown, QStringList{message});
    QVERIFY(!shown.first().contains(QStringLiteral("SQL")));
    grabWithBox(&login.dialog, shown.first(),
                QStringLiteral("login-nul-") + QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(login.waiting());
    QCOMPARE(login.dialog.EditAcount->text(), account);
    QCOMPARE(login.dialog.EditPassword->text(), password);
    // The named field's text is selected, so that typing replaces all of it.
    QLineEdit* named =
        message == kNulInAccount ? login.dialog.EditAcount : login.dialog.EditPassword;
    QCOMPARE(named->selectedText(), named->text());
    QVERIFY(!login.form.bank().Conn.isOpen());

    login.type(QStringLiteral("Admin"), QString());
    login.pressEnter();
    QCOMPARE(Prompts::instance().shownTexts().size(), 1);
    QVERIFY(login.form.isVisible());
}

void TestLogin::closing_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Esc in the account") << 1;
    QTest::newRow("close box") << 2;
}

// Every way of closing rejects the dialog, which start-up turns into the end.
void TestLogin::closing() {
    QFETCH(int, how);
    AppFolder folder;
    Login login;
    QSignalSpy rejected(&login.dialog, &QDialog::rejected);
    if (how == 0)
        QTest::mouseClick(login.dialog.CancelBtn, Qt::LeftButton);
    else if (how == 1)
        QTest::keyClick(login.dialog.EditAcount, Qt::Key_Escape);
    else
        login.dialog.close();
    QCOMPARE(rejected.size(), 1);
    QVERIFY(login.dialog.isHidden());
    QVERIFY(login.form.isHidden());
    QVERIFY(Prompts::instance().shownTexts().isEmpty());
    QVERIFY(!login.form.bank().Conn.isOpen());
}

// The banner's icon opens the About box before anybody has logged in.
void TestLogin::aboutFromIcon() {
    AppFolder folder;
    Login login;
    QString title;
    QWidget* owner = nullptr;
    onNextModal<TAboutDlg>([&](TAboutDlg* about) {
        title = about->windowTitle();
        owner = about->parentWidget();
        QTest::mouseClick(about->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(login.dialog.Panel1->icon(), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("关于Tessaloom"));
    QCOMPARE(owner, &login.dialog);
    QVERIFY(login.dialog.findChildren<TAboutDlg*>().isEmpty()); // discarded
    QVERIFY(login.waiting());
}

void TestLogin::earlierBank_data() {
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<QString>("said");
    QTest::newRow("upgraded") << QString() << QStringLiteral("正在检查试题库");
    QTest::newRow("upgrade refused") << QStringLiteral("create table question_QstIdx (x);")
                                     << QStringLiteral("警告: 试题库没能升级到本程序的格式");
}

// A bank made by the earlier program signs in: it is upgraded (or, when that
// is refused, used as it is with a warning), its rows kept, its orphans gone.
void TestLogin::earlierBank() {
    QFETCH(QString, inTheWay);
    QFETCH(QString, said);
    if (banktest::onServer())
        QSKIP("a bank file of the earlier program; server banks start at this program's format");
    AppFolder folder(false);
    const QString bank = tess::ProgramFiles::PaperBankPath();
    QFile schema(QFINDTESTDATA("../store/data/schema-1.sql"));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    rawSql(bank, QString::fromUtf8(schema.readAll()) + inTheWay +
                     QStringLiteral("insert into users (acount, password) values ('Admin', '');"
                                    "insert into paper (PapID, PapNam) values (1, '期中');"
                                    "insert into question (QstID, PapIdx) values (1, 1), (2, 9);"
                                    "insert into choice (ChcID, QstIdx) values (1, 1), (2, 5);"));
    Login login;
    login.type(QStringLiteral("Admin"), QString());
    login.pressEnter();
    QVERIFY(login.form.isVisible());
    QVERIFY2(messageArea(login.form)->toPlainText().contains(said),
             qPrintable(messageArea(login.form)->toPlainText()));
    QCOMPARE(listedPapers(login.form), QStringList{QStringLiteral("期中")});
    if (const QString dir = qEnvironmentVariable("TESS_GRAB_DIR"); !dir.isEmpty())
        login.form.grab().save(
            dir +
            QStringLiteral("/earlier-bank-%1.png").arg(QString::fromUtf8(QTest::currentDataTag())));
    banktest::BankConnection look(bank);
    QCOMPARE(banktest::count(look, QStringLiteral("question")), 1);
    QCOMPARE(banktest::count(look, QStringLiteral("choice")), 1);
    QCOMPARE(banktest::scalar(look, QStringLiteral("select user_version as v from "
                                                   "pragma_user_version()"))
                 .toInt(),
             inTheWay.isEmpty() ? tess::kPaperBankVersion : 1);
}

void TestLogin::bankShown_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("name"); // FOLDER/: inside the test's folder
    QTest::addColumn<QString>("shown");
    QTest::newRow("file beside the program")
        << int(tess::BankChoice::Source::BesideProgram) << QString()
        << QStringLiteral("试题库: FOLDER/tessaloom.mdb");
    QTest::newRow("file named by --bank")
        << int(tess::BankChoice::Source::Argument) << QStringLiteral("FOLDER/学校/共用.mdb")
        << QStringLiteral("试题库: FOLDER/学校/共用.mdb");
    QTest::newRow("server named in the settings")
        << int(tess::BankChoice::Source::Settings)
        << QStringLiteral("postgresql://db.school:5433/bank?sslmode=require")
        << QStringLiteral("服务器试题库: postgresql://db.school:5433/bank?sslmode=require");
    QTest::newRow("server named by --bank with a password")
        << int(tess::BankChoice::Source::Argument) << kDownServer
        << QStringLiteral("服务器试题库: ") + kDownServerShown;
}

// The dialog says which bank it signs in to, a server's without its password;
// a bank file named elsewhere than beside the program is the one signed in to.
void TestLogin::bankShown() {
    QFETCH(int, source);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    AppFolder folder;
    const QString root = folder.dir.path();
    name.replace(QStringLiteral("FOLDER"), root);
    shown.replace(QStringLiteral("FOLDER"), root);
    const bool otherFile = name.startsWith(root);
    if (banktest::onServer() && otherFile)
        QSKIP("a bank file named elsewhere: the file engine's run covers it");
    // On a server engine the bank beside the program is the test server's,
    // named in the settings file: the dialog shows it and signs in to it.
    const bool testServer =
        banktest::onServer() && source == int(tess::BankChoice::Source::BesideProgram);
    if (testServer) {
        shown = QStringLiteral("服务器试题库: ") + tess::displayBankName(AppFolder::bankName());
        folder.sql(QStringLiteral("insert into paper (PapID, PapNam) values (1, '共用试卷')"));
    }
    if (otherFile) {
        QVERIFY(QDir(root).mkpath(QStringLiteral("学校")));
        banktest::freshBank(name);
        banktest::BankConnection(name).execute(
            QStringLiteral("insert into paper (PapID, PapNam) values (1, '共用试卷')"));
    }
    std::optional<ChosenBank> chosen;
    if (!testServer)
        chosen.emplace(tess::BankChoice::Source(source), name);
    Login login;
    QLabel* label = part<QLabel>(login.dialog, "LabelBank");
    QCOMPARE(label, login.dialog.LabelBank);
    if (testServer) { // the test server's long address is cut in the middle, whole in the tip
        QCOMPARE(label->toolTip(), shown.mid(shown.indexOf(QLatin1String("postgresql://"))));
        QVERIFY2(label->text().startsWith(QStringLiteral("服务器试题库: postgresql://")) &&
                     label->text().endsWith(shown.right(8)),
                 qPrintable(label->text()));
    } else {
        QCOMPARE(label->text(), shown);
    }
    QVERIFY(label->isVisible());
    QVERIFY(!label->accessibleName().isEmpty());
    QVERIFY(!label->toolTip().contains(QStringLiteral("secret")));
    // Whole on the dialog, clear of the fields above and the rule below.
    QVERIFY(login.dialog.rect().contains(label->geometry()));
    QVERIFY(label->geometry().top() >= login.dialog.EditPassword->geometry().bottom());
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    if (const QString dir = qEnvironmentVariable("TESS_GRAB_DIR"); !dir.isEmpty())
        login.dialog.grab().save(
            dir +
            QStringLiteral("/login-bank-%1.png").arg(QString::fromUtf8(QTest::currentDataTag())));
    if (!otherFile && !testServer)
        return;
    login.pressEnter();
    QVERIFY2(Prompts::instance().shownTexts().isEmpty(),
             qPrintable(Prompts::instance().shownTexts().join(QLatin1Char('|'))));
    QVERIFY(login.form.isVisible());
    QCOMPARE(login.form.bank().Conn.dataSource(), testServer ? AppFolder::bankName() : name);
    QCOMPARE(listedPapers(login.form), QStringList{QStringLiteral("共用试卷")});
}

// A server that cannot be reached at sign-in: the box names it (without the
// password) and says why; OK tries again, Cancel ends the program, and no
// file is ever made for the address.
void TestLogin::serverDownAtSignIn() {
    AppFolder folder;
    ChosenBank chosen(tess::BankChoice::Source::Settings, kDownServer);
    const QStringList before =
        QDir(folder.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    Login login;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        login.pressEnter();
        const QStringList shown = Prompts::instance().shownTexts();
        QCOMPARE(shown.size(), attempt);
        const QString& box = shown.last();
        QVERIFY2(box.startsWith(QStringLiteral("出错信息:")), qPrintable(box));
        QVERIFY2(box.size() > QStringLiteral("出错信息:\n\n").size() &&
                     !box.startsWith(QStringLiteral("出错信息:\n")),
                 "no engine text");
        QVERIFY2(box.contains(QStringLiteral("连接服务器上的试题库 ") + kDownServerShown +
                              QStringLiteral(" 失败")),
                 qPrintable(box));
        QVERIFY2(box.endsWith(QStringLiteral("后按确定按钮重试.\n\n按取消按钮可退出系统.")),
                 qPrintable(box));
        QVERIFY2(!box.contains(QStringLiteral("secret")), qPrintable(box));
        QVERIFY2(!box.contains(QStringLiteral("找不到试题库文件")), qPrintable(box));
        if (attempt == 1)
            grabWithBox(&login.dialog, box, QStringLiteral("login-server-down"));
        QVERIFY(login.waiting());
        QVERIFY(!login.form.bank().Conn.isOpen());
    }
    QCOMPARE(QDir(folder.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    QSignalSpy rejected(&login.dialog, &QDialog::rejected);
    QTest::mouseClick(login.dialog.CancelBtn, Qt::LeftButton);
    QCOMPARE(rejected.size(), 1);
    QVERIFY(login.form.isHidden());
}

// A bank refused when the program started (a password in the settings file):
// the dialog says so, OK shows why without touching any bank, Cancel ends.
void TestLogin::bankRefusedAtStart() {
    AppFolder folder;
    updateSettings(QStringLiteral("Bank"), QStringLiteral("Server"), kDownServer);
    ChosenBank chosen(
        tess::chooseBank({QStringLiteral("tessaloom")}, tess::ProgramFiles::SettingsPath()));
    QVERIFY(!tess::chosenBank().problem.isEmpty());
    Login login;
    QVERIFY2(login.dialog.LabelBank->text().contains(QStringLiteral("试题库设置有误")),
             qPrintable(login.dialog.LabelBank->text()));
    QVERIFY(!login.dialog.LabelBank->toolTip().contains(QStringLiteral("secret")));
    if (const QString dir = qEnvironmentVariable("TESS_GRAB_DIR"); !dir.isEmpty())
        login.dialog.grab().save(dir + QStringLiteral("/login-bank-refused-label.png"));
    login.pressEnter();
    const QStringList shown = Prompts::instance().shownTexts();
    QCOMPARE(shown,
             QStringList{tess::chosenBank().problem +
                         QStringLiteral("\n\n请改正后重新启动本程序. 按取消按钮可退出系统.")});
    QVERIFY(!shown.first().contains(QStringLiteral("secret")));
    grabWithBox(&login.dialog, shown.first(), QStringLiteral("login-bank-refused"));
    QVERIFY(login.waiting());
    QVERIFY(!login.form.bank().Conn.isOpen());
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
