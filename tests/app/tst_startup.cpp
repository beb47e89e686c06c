// Start-up and end as the program runs them: the login dialog is painted
// before the main window is made, and everything the main window did when it
// was made before the dialog still happens, whenever it is first needed.
#include "app/tessapplication.h"
#include "app/tformhelp.h"
#include "app/tpassworddlg.h"
#include "appfixture.h"
#include "envsetting.h"
#include "immutable.h"
#include "settings/bankchoice.h"
#include "settings/inifile.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <stdexcept>

using tess::Prompts;
using tess::Startup;

namespace {

tess::TessApplication& application() {
    return *static_cast<tess::TessApplication*>(qApp);
}

// Notes, on the first paint of the login dialog, whether the main window was
// there already. Watched on the whole application, so it sees the paint
// before the start-up does.
class PaintOrder : public QObject {
public:
    explicit PaintOrder(Startup& startup) : m_startup(startup) { qApp->installEventFilter(this); }
    ~PaintOrder() override { qApp->removeEventFilter(this); }
    bool painted = false;
    bool mainFormAtPaint = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint && watched == &m_startup.login()) {
            painted = true;
            mainFormAtPaint = m_startup.mainFormMade();
        }
        return false;
    }

private:
    Startup& m_startup;
};

// A widget that throws from an event handler, as a fault escaping every guard would.
class Throwing : public QWidget {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("登陆前出错");
        return QWidget::event(e);
    }
};

// The captions of a box's buttons as shown, their access keys taken out:
// "保存(&S)" reads "保存".
QStringList captions(const QList<QAbstractButton*>& buttons) {
    static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)|&"));
    QStringList out;
    for (const QAbstractButton* button : buttons)
        out << QString(button->text()).remove(accessKey);
    out.sort();
    return out;
}

QString settingsText() {
    QFile file(tess::ProgramFiles::SettingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainWindowAfterFirstPaint();
    void endSavesDefaults_data();
    void endSavesDefaults();
    void signInBeforeMainWindow();
    void errorBeforeMainWindow();
    void applicationEnds_data();
    void applicationEnds();
    void qtTextsInChinese();
    void missingQtTranslationsAreHarmless();
    void bankFromSettings_data();
    void bankFromSettings();
    void installedProgram_data();
    void installedProgram();
};

// Nothing but the login dialog is made before its first paint; the hidden
// main window and its user guide window follow as soon as it is painted.
void TestStartup::mainWindowAfterFirstPaint() {
    AppFolder folder;
    Startup startup(application());
    PaintOrder order(startup);
    startup.show();
    QVERIFY(!startup.mainFormMade());
    QVERIFY(QTest::qWaitForWindowExposed(&startup.login()));
    QTRY_VERIFY(startup.mainFormMade());
    QVERIFY(order.painted);
    QVERIFY(!order.mainFormAtPaint);

    TMainForm* form = startup.mainForm();
    QVERIFY(form->isHidden());
    QVERIFY(startup.login().isVisible());
    TFormHelp* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<TFormHelp*>(w))
            help = h;
    QVERIFY(help);
    QVERIFY(help->isHidden());
    QCOMPARE(startup.mainForm(), form); // made once
    QVERIFY(!form->bank().Conn.isOpen());
    QVERIFY(Prompts::instance().shownTexts().isEmpty());
}

void TestStartup::endSavesDefaults_data() {
    QTest::addColumn<bool>("painted");
    QTest::newRow("closed before the first paint") << false;
    QTest::newRow("closed after the main window was made") << true;
}

// The end writes the new-paper defaults back, read from the settings file
// first, also when nobody logged in and the main window was not made yet.
void TestStartup::endSavesDefaults() {
    QFETCH(bool, painted);
    AppFolder folder;
    {
        QFile ini(tess::ProgramFiles::SettingsPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Default]\r\nDefPapScr=77\r\n");
    }
    Startup startup(application());
    startup.show();
    if (painted) {
        QVERIFY(QTest::qWaitForWindowExposed(&startup.login()));
        QTRY_VERIFY(startup.mainFormMade());
    }
    startup.login().reject();
    startup.finish();
    QVERIFY(Prompts::instance().shownTexts().isEmpty());

    tess::IniFile ini;
    QVERIFY2(ini.load(tess::ProgramFiles::SettingsPath()), qPrintable(settingsText()));
    const auto mark = ini.value(QStringLiteral("Default"), QStringLiteral("DefPapScr"));
    QVERIFY(mark.has_value());
    QCOMPARE(*mark, QStringLiteral("77"));
    // Every default is written, not only the one the file held.
    QVERIFY2(ini.value(QStringLiteral("Default"), QStringLiteral("DefPapNam")).has_value(),
             qPrintable(settingsText()));
}

// OK before the main window was made: the accepted login makes it, which
// opens the bank and shows itself in the dialog's place.
void TestStartup::signInBeforeMainWindow() {
    AppFolder folder;
    Startup startup(application());
    startup.show();
    QVERIFY(!startup.mainFormMade());
    startup.login().EditAcount->setText(QStringLiteral("Admin"));
    startup.login().OKBtnClick();
    QVERIFY(startup.mainFormMade());
    TMainForm* form = startup.mainForm();
    QVERIFY(form->isVisible());
    QVERIFY(startup.login().isHidden());
    QVERIFY(form->bank().Conn.isOpen());
    QCOMPARE(form->SignedInAccount(), QStringLiteral("Admin"));
    QVERIFY(Prompts::instance().shownTexts().isEmpty());
    // The paint that comes later makes nothing more.
    QCoreApplication::processEvents();
    QCOMPARE(startup.mainForm(), form);
}

// An error escaping every guard while only the dialog is up still goes to the
// main window's message area.
void TestStartup::errorBeforeMainWindow() {
    AppFolder folder;
    Startup startup(application());
    startup.show();
    QVERIFY(!startup.mainFormMade());
    Throwing widget;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&widget, &event);
    QVERIFY(startup.mainFormMade());
    QCOMPARE(messageArea(*startup.mainForm())->toPlainText(),
             QStringLiteral("程序运行错误:登陆前出错"));
    QVERIFY(startup.mainForm()->isHidden());
}

void TestStartup::applicationEnds_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("login closed") << QStringLiteral("reject");
    QTest::newRow("login cancelled") << QStringLiteral("cancel");
    QTest::newRow("exit confirmed in the main window") << QStringLiteral("exit");
}

// Closing the login dialog, or the main window's confirmed exit, ends the
// event loop.
void TestStartup::applicationEnds() {
    QFETCH(QString, how);
    AppFolder folder;
    // An end asked for by an earlier case must not end this loop.
    QCoreApplication::processEvents();
    Startup startup(application());
    startup.show();
    QTimer::singleShot(0, &startup, [&] {
        if (how == QStringLiteral("reject"))
            startup.login().reject();
        else if (how == QStringLiteral("cancel"))
            QTest::mouseClick(startup.login().CancelBtn, Qt::LeftButton);
        else
            Q_EMIT startup.mainForm()->exitConfirmed();
    });
    // Without the connection the loop would run on: this ends it with 1.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    failsafe.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
    startup.finish();
}

// After the real start-up Qt's own boxes and dialogs speak Chinese, as the
// rest of the program does: the question box's Yes and No, the save dialog's
// title and buttons. What the program gives itself stays as given: the
// information box's one button "OK".
void TestStartup::qtTextsInChinese() {
    AppFolder folder;
    folder.sql(QStringLiteral("insert into paper (PapID, PapNam, PapScr, PapSav, PapCtg) "
                              "values (1, '期中', 100, 'a.html', '通用')"));
    Startup startup(application());
    startup.show();
    startup.login().EditAcount->setText(QStringLiteral("Admin"));
    startup.login().OKBtnClick();
    TMainForm* form = startup.mainForm();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    Prompts::instance().setScripted(false); // the real boxes, answered below

    QStringList question;
    onNextModal<QMessageBox>([&question](QMessageBox* box) {
        question = captions(box->buttons());
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    form->close(); // the exit question
    QCOMPARE(question, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
    QVERIFY(form->isVisible());

    QStringList information;
    onNextModal<QMessageBox>([&information](QMessageBox* box) {
        information = captions(box->buttons());
        QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
    });
    form->ShowInformation(QStringLiteral("请先选择试卷."));
    QCOMPARE(information, QStringList{QStringLiteral("OK")});

    QString title;
    QStringList saveButtons;
    onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        saveButtons = captions(buttons->buttons());
        dialog->reject();
    });
    form->findChild<QAction*>(QStringLiteral("OnExportMoodle"))->trigger();
    QCOMPARE(title, QStringLiteral("另存为"));
    QCOMPARE(saveButtons, (QStringList{QStringLiteral("保存"), QStringLiteral("取消")}));
    QVERIFY2(messageArea(*form)->toPlainText().isEmpty(),
             qPrintable(messageArea(*form)->toPlainText()));

    Prompts::instance().queueYesNo(true);
    form->close();
    startup.finish();
}

// Without Qt's translation file nothing is installed and Qt's texts stay in
// English; the program goes on as before.
void TestStartup::missingQtTranslationsAreHarmless() {
    QTemporaryDir empty;
    QVERIFY(!tess::installQtTranslations(application(), empty.path()));
    QVERIFY(!tess::installQtTranslations(application(), empty.filePath(QStringLiteral("none"))));
    QVERIFY(tess::installQtTranslations(application(),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

void TestStartup::bankFromSettings_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("shown"); // FOLDER: the program's folder
    QTest::newRow("no [Bank]") << QByteArray("[Default]\r\nDefPapScr=77\r\n")
                               << QStringLiteral("试题库: FOLDER/tessaloom.mdb");
    QTest::newRow("Server=") << QByteArray("[Bank]\r\nServer=postgresql://127.0.0.1:1/bank\r\n")
                             << QStringLiteral("服务器试题库: postgresql://127.0.0.1:1/bank");
    QTest::newRow("Server= with a password")
        << QByteArray("[Bank]\r\nServer=postgresql://wang:secret@127.0.0.1:1/bank\r\n")
        << QStringLiteral("试题库设置有误, 按确定按钮可查看原因.");
}

// Start-up decides the bank from the settings file before the login dialog
// shows it; once it ends, no decision is left behind.
void TestStartup::bankFromSettings() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, shown);
    AppFolder folder;
    shown.replace(QStringLiteral("FOLDER"), folder.dir.path());
    {
        QFile ini(tess::ProgramFiles::SettingsPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(settings);
    }
    {
        Startup startup(application());
        startup.show();
        QCOMPARE(part<QLabel>(startup.login(), "LabelBank")->text(), shown);
        startup.login().EditAcount->setText(QStringLiteral("Admin"));
        startup.login().OKBtnClick();
        // Only the file beside the program signs in; nobody listens on port 1.
        QCOMPARE(startup.mainFormMade() && startup.mainForm()->isVisible(),
                 shown.startsWith(QStringLiteral("试题库: ")));
        for (const QString& text : Prompts::instance().shownTexts())
            QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
    }
    QCOMPARE(tess::chosenBank().source, tess::BankChoice::Source::BesideProgram);
}

void TestStartup::installedProgram_data() {
    QTest::addColumn<bool>("dataRefused"); // the user's data folder cannot be made
    QTest::newRow("first start") << false;
    QTest::newRow("the user's data folder refused") << true;
}

// An installed program (share/tessaloom beside its bin folder) works on the
// user's own bank, put there from share/tessaloom at the first start, and
// writes nothing beside itself; when that bank cannot be put there, the
// teacher is told why instead of signing in.
void TestStartup::installedProgram() {
    QFETCH(bool, dataRefused);
    Prompts::instance().clear();
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir root(tmp.path());
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString shared = root.filePath(QStringLiteral("usr/share/tessaloom"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(shared));
    tess::createPaperBank(shared + QStringLiteral("/tessaloom.mdb"));
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    std::optional<Immutable> locked;
    if (dataRefused) {
        locked.emplace(data);
        if (!locked->isSet())
            QSKIP("chattr +i is not available here");
    }
    const EnvSetting dataHome("XDG_DATA_HOME", data);
    const EnvSetting configHome("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")));
    tess::ProgramFiles::SetExecutablePath(bin + QStringLiteral("/tessaloom"));
    const QString userBank = data + QStringLiteral("/tessaloom/tessaloom.mdb");
    {
        Startup startup(application());
        startup.show();
        QCOMPARE(tess::chosenBank().name, userBank);
        startup.login().EditAcount->setText(QStringLiteral("Admin"));
        startup.login().OKBtnClick();
        QCOMPARE(startup.mainFormMade() && startup.mainForm()->isVisible(), !dataRefused);
        if (dataRefused) {
            QCOMPARE(part<QLabel>(startup.login(), "LabelBank")->text(),
                     QStringLiteral("试题库设置有误, 按确定按钮可查看原因."));
            const QStringList shown = Prompts::instance().shownTexts();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().contains(data + QStringLiteral("/tessaloom")),
                     qPrintable(shown.first()));
        } else {
            QCOMPARE(startup.mainForm()->bank().Conn.dataSource(), userBank);
        }
    }
    QCOMPARE(QDir(bin).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    // The settings are kept in the user's settings folder, also when the data folder was refused.
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("config/tessaloom/tessaloom.ini"))));
    tess::ProgramFiles::SetExecutablePath(QString());
}

int main(int argc, char** argv) {
    tess::TessApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
