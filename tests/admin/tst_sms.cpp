// SMS sending: the recipient rules, the text rules, the gateway's replies and credit replies,
// the request as the gateway receives it (against a golden file composed by hand), the
// reply time-out on the manual clock, the right, the account panel, the web report page and
// the Excel import. The gateway is a small HTTP server on the loopback address.
#include "admin/admin_services.h"
#include "admin/sms/sms_form.h"
#include "admin/sms/sms_gateway.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/text/scrambler.h"
#include "core/ui/clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

namespace {

// Built from the path of this source file, so the golden files are read from the source tree
// whatever directory the test runs in.
const QString kGolden = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/");

// The gateway: records each request as it arrived and answers from a script.
class FakeGateway : public QObject {
public:
    // Answer sends the step's body with status 200, Nothing leaves the connection open without a
    // word, and Drop breaks it off before any reply.
    enum Kind { Answer, Nothing, Drop };
    // A default step is an Answer with an empty body, which is also what a request gets when the
    // script has run out.
    struct Step {
        Kind kind = Answer;
        QByteArray body;
    };
    QTcpServer server;
    // Raw bytes, head and body. An entry is added before the reply is written, so a longer list
    // does not yet mean that the form has seen its answer.
    QList<QByteArray> requests;
    // Used up from the front, one step per request, so a request that the client sends twice takes
    // two steps.
    QList<Step> script;
    // Sockets of Nothing steps. They are still children of the server and go when it is destroyed.
    QList<QTcpSocket *> held;

    FakeGateway()
    {
        // Port 0 lets the system pick a free port, so parallel runs do not collide. url() reports
        // the port chosen.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                // A request may come in several pieces, so every connection has its own buffer,
                // which outlives the single readyRead call.
                auto *buf = new QByteArray;
                connect(s, &QTcpSocket::readyRead, this, [this, s, buf] {
                    buf->append(s->readAll());
                    const int end = buf->indexOf("\r\n\r\n");
                    // The blank line that ends the head has not come yet; the next readyRead tries
                    // again.
                    if (end < 0) return;
                    const QByteArray head = buf->left(end);
                    int length = 0;
                    // Splitting at LF leaves a CR at the end of each line, which trimmed() removes
                    // before toInt(). 15 is the length of "content-length:". Without that header
                    // the length stays 0 and the request ends with its head.
                    for (const QByteArray &l : head.split('\n'))
                        if (l.toLower().startsWith("content-length:")) length = l.mid(15).trimmed().toInt();
                    // The 4 is the CR LF CR LF after the head. With a head of 200 bytes and a
                    // length of 50, the request is complete at 254 bytes.
                    if (buf->size() < end + 4 + length) return;
                    requests << *buf;
                    delete buf;
                    // The buffer has just been deleted, so a later readyRead must not enter this
                    // lambda again. This also limits each connection to one request.
                    s->disconnect(this);
                    const Step step = script.isEmpty() ? Step{} : script.takeFirst();
                    if (step.kind == Drop) {
                        // abort() closes at once and sends nothing, so the client sees a
                        // connection that broke before any reply.
                        s->abort();
                        s->deleteLater();
                    } else if (step.kind == Nothing) {
                        held << s;
                    } else {
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                 + QByteArray::number(step.body.size()) + "\r\nConnection: close\r\n\r\n" + step.body);
                        // Closes only after the pending bytes have been written, so the reply goes
                        // out whole, and it matches the "Connection: close" just announced.
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/com.mobilus").arg(server.serverPort()); }
    void answer(const QByteArray &body) { script << Step{Answer, body}; }
    // The request line, the two content headers and the body: what the gateway reads.
    static QByteArray essentials(const QByteArray &raw)
    {
        // Headers such as Host carry the port, which differs from run to run, so only the stable
        // parts are kept for comparing with a fixed file.
        const int end = raw.indexOf("\r\n\r\n");
        const QList<QByteArray> lines = raw.left(end).split('\n');
        QByteArray out = lines.first().trimmed() + "\r\n";
        // The outer loop goes over the wanted names, so the type comes before the length in
        // whatever order the client sent them.
        for (const char *h : {"content-type:", "content-length:"})
            for (const QByteArray &l : lines)
                if (l.toLower().startsWith(h)) out += l.trimmed() + "\r\n";
        // The body is copied untouched, so a difference in encoding or line ends shows up in the
        // comparison.
        return out + "\r\n" + raw.mid(end + 4);
    }
};

// Puts a manual clock in place for one test and the former clock back afterwards. Declare it
// before the form, so that the form is destroyed while the manual clock is still installed.
struct ClockScope {
    ClockScope()
    {
        auto c = std::make_unique<ManualClock>();
        // The raw pointer is taken before ownership moves to setClock(). It is good for advance()
        // only while this scope lives.
        clock = c.get();
        previous = setClock(std::move(c));
    }
    ~ClockScope() { setClock(std::move(previous)); }
    ManualClock *clock;
    std::unique_ptr<Clock> previous;
};

} // namespace

// The tests share one connection, one gateway and the account row in FIRKIM. init() resets the
// account, the user and the gateway's lists before each test and each data row; the environment
// variables are not reset there, so a test that changes one has to put it back.
class TstSms : public QObject {
    Q_OBJECT
    PgConnection db;
    // Lives from initTestCase() to cleanupTestCase(), so its port, and with it the address in the
    // environment, holds for the whole run.
    FakeGateway *gw = nullptr;

    void setAccount(const QString &user, const QString &password, const QString &dealer = QStringLiteral("B01"))
    {
        // With the second originator NULL, the form's list has three entries: the empty one, NORVA
        // and SERVIS. The default 1 selects NORVA.
        db.exec(QStringLiteral("UPDATE FIRKIM SET SMSKULADI = :U, SMSSIFRE = :P, SMS_BAYI = :B, SMS_ORIG1 = 'NORVA',\n"
                               "  SMS_ORIG2 = NULL, SMS_ORIG3 = 'SERVIS', SMS_DEF_ORIG = 1"),
                {{QStringLiteral("U"), user},
                 {QStringLiteral("P"), password.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                          : QVariant(ScrambleToHex(password, Sms::passwordStartKey()))},
                 {QStringLiteral("B"), dealer}});
    }
    // A form with one recipient and a text, its send confirmed.
    std::unique_ptr<TFormSmsCek> readyForm(const QString &text = QStringLiteral("Randevunuz yarin"))
    {
        auto f = std::make_unique<TFormSmsCek>();
        // The unique_ptr owns the form. Deleting on close as well would destroy it twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->setContact(QStringLiteral("Ayşe"), {QStringLiteral("05321234567")});
        // setContact() only hands over the name and numbers; this call filters them and puts them
        // into TableTel, so it has to come second.
        f->addContactNumbers();
        f->setMessageText(text);
        return f;
    }
    // Sends and waits until the form has shown what the reply means.
    void sendAndWait(TFormSmsCek &f, ScriptedUi &ui, bool credit = false)
    {
        // The wait below asks for more requests than before rather than exactly one more, so it
        // also holds when a dropped request is sent again.
        const int before = gw->requests.size();
        // Only sending asks for confirmation. An answer queued for a credit query would stay
        // unused in the script.
        if (!credit) ui.answer(Answer::Yes);
        (credit ? f.btnKontor : f.btnGonder)->click();
        // Two waits are needed: the gateway logs the request before it replies, and the form still
        // has to receive that reply and show its message.
        QTRY_VERIFY(gw->requests.size() > before);
        QTRY_VERIFY(!f.requestPending());
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        // The gateway must be listening before its address goes into the environment, since the
        // port is known only then.
        gw = new FakeGateway;
        qputenv("VELMORA_SMS_GATEWAY_URL", gw->url().toUtf8());
        // Without this a value from the developer's shell would enable the report button, which
        // webReport() first expects to be disabled.
        qunsetenv("VELMORA_SMS_REPORT_URL");
        // replyTimeOut() counts on this value: still pending after 19999 ms, free 1 ms later.
        qputenv("VELMORA_SMS_REPLY_TIMEOUT_MS", "20000");
    }
    void cleanupTestCase()
    {
        delete gw;
        SetMainConnection(nullptr);
    }
    void init()
    {
        // A fresh user, so that the right taken away in entryAndRight() does not carry over. "E"
        // in diger12 grants SMS and "H" refuses it.
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("K");
        CurrentUser.diger12 = QStringLiteral("E");
        setAccount(QStringLiteral("norva"), QStringLiteral("gizli1"));
        gw->requests.clear();
        gw->script.clear();
    }

    // Numbers of the contact as the form takes them, and as the gateway gets them.
    void contactNumbers_data()
    {
        // phones is what the contact holds, listed is what TableTel keeps, and sent is the list in
        // the gateway's form. "0532 123 45 67" is listed as 5321234567 and sent as 905321234567.
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("leading 0 with blanks") << QStringList{QStringLiteral("0532 123 45 67")}
                                               << QStringList{QStringLiteral("5321234567")} << QStringLiteral("905321234567");
        // The contact filter is stricter than the gateway rule: gatewayNumbers() accepts a number
        // that already starts with 90, but from a contact this one is not listed.
        QTest::newRow("+90 skipped") << QStringList{QStringLiteral("+90 532 123 45 67")} << QStringList{} << QString();
        QTest::newRow("landline skipped") << QStringList{QStringLiteral("2121234567")} << QStringList{} << QString();
        QTest::newRow("too short") << QStringList{QStringLiteral("0532 12")} << QStringList{} << QString();
        // Repeats are found after cleaning: "(532) 123-4567" becomes 5321234567, the same as the
        // first number. The empty entry is skipped too, so two of the four remain.
        QTest::newRow("same number twice")
            << QStringList{QStringLiteral("05321234567"), QStringLiteral("(532) 123-4567"), QString(), QStringLiteral("5339998877")}
            << QStringList{QStringLiteral("5321234567"), QStringLiteral("5339998877")}
            << QStringLiteral("905321234567,905339998877");
    }
    void contactNumbers()
    {
        QFETCH(QStringList, phones);
        QFETCH(QStringList, listed);
        QFETCH(QString, sent);
        ScriptedUiScope s;
        TFormSmsCek f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.setContact(QString(), phones);
        f.addContactNumbers();
        QStringList got;
        for (int r = 0; r < f.TableTel->recordCount(); ++r) {
            got << f.TableTel->rowValue(r, QStringLiteral("TELEFONU")).toString();
            QCOMPARE(f.TableTel->rowValue(r, QStringLiteral("ADI")).toString(), QStringLiteral("?????"));
        }
        QCOMPARE(got, listed);
        QCOMPARE(f.lblAdet->text(), QStringLiteral("Tel.No Adet : %1").arg(listed.size()));
        // The prefix is added in this separate step; the table itself holds the numbers without
        // it.
        QCOMPARE(Sms::NumberList(got), sent);
    }

    // Imported numbers are taken as written and get their prefix only at sending.
    void gatewayNumbers()
    {
        // The three spellings give one result: 90 is put before 5321234567, replaces the leading 0
        // of 05321234567, and is not added a second time to 905321234567.
        QCOMPARE(Sms::GatewayNumber(QStringLiteral("5321234567")), QStringLiteral("905321234567"));
        QCOMPARE(Sms::GatewayNumber(QStringLiteral("05321234567")), QStringLiteral("905321234567"));
        QCOMPARE(Sms::GatewayNumber(QStringLiteral("905321234567")), QStringLiteral("905321234567"));
        // Entries without a digit are left out altogether, so the list gets no empty items or
        // stray commas.
        QCOMPARE(Sms::NumberList({QStringLiteral(" "), QStringLiteral("5321234567"), QStringLiteral("-")}),
                 QStringLiteral("905321234567"));
    }

    // Typing replaces the Turkish letters in place and keeps the cursor; 160 characters at most.
    void messageText()
    {
        ScriptedUiScope s;
        TFormSmsCek f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        // Typed letter by letter at the cursor.
        for (QChar c : QStringLiteral("çöğüş ŞİŞE")) f.mmMesaj->insertPlainText(QString(c));
        // If a replacement moved the cursor to the start, the next letter would be inserted there
        // and the text would come out in the wrong order.
        QCOMPARE(f.mmMesaj->toPlainText(), QStringLiteral("cogus SISE"));
        // Five letters, a blank and four letters make 10. Each letter is replaced by exactly one,
        // so neither the length nor the position shifts.
        QCOMPARE(f.mmMesaj->textCursor().position(), 10);
        QCOMPARE(f.lblKarakter->text(), QStringLiteral("10"));
        QCOMPARE(Sms::Transliterate(QStringLiteral("ÇÖÜçöüĞğİıŞş")), QStringLiteral("COUcouGgIiSs"));
        // Set in one go rather than typed: of 170 letters the first 160 stay, and they are
        // converted as well.
        f.setMessageText(QString(170, u'ı'));
        QCOMPARE(f.mmMesaj->toPlainText(), QString(160, u'i'));
    }

    // The gateway's reply codes as the user sees them.
    void sendReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // MsgKind as an int, so that -1 can stand for "no message at all".
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int err = int(MsgKind::Error), warn = int(MsgKind::Warning), info = int(MsgKind::Information);
        // In these rows the numbered errors end with the code itself, as in "kodu01", while the
        // warnings show their text alone.
        QTest::newRow("01") << QByteArray("01") << err << QStringLiteral("Hatalı kullanıcı adı – şifre – bayi kodu01");
        QTest::newRow("02") << QByteArray("02") << err << QStringLiteral("Yetersiz kredi.02");
        QTest::newRow("03") << QByteArray("03") << warn << QStringLiteral("Tanımsız Aksiyon Parametresi.");
        QTest::newRow("04") << QByteArray("04") << warn << QStringLiteral("Gelen XML Yok.");
        QTest::newRow("05") << QByteArray("05") << err << QStringLiteral("XML düğümü eksik ya da hatalı.05");
        QTest::newRow("06") << QByteArray("06") << warn << QStringLiteral("Tanımsız Originator Bilgisi.");
        QTest::newRow("07") << QByteArray("07") << warn << QStringLiteral("Mesaj Kodu (ID) Yok.");
        QTest::newRow("08") << QByteArray("08") << warn << QStringLiteral("Verilen Tarihler Arasında SMS Gönderimi Yok.");
        QTest::newRow("09") << QByteArray("09") << warn << QStringLiteral("Tarhi Alanları Boş-Hatalı.");
        QTest::newRow("10") << QByteArray("10") << err << QStringLiteral("SMS gönderilemedi.10");
        // The line end after the code must not reach the message, which ends in "11".
        QTest::newRow("11") << QByteArray("11\r\n") << err << QStringLiteral("Tanımlanamayan hata.11");
        QTest::newRow("12") << QByteArray("12") << warn
                            << QStringLiteral("Admin yetkisiyle ulaşılabilecek bir alana Admin yetkisi olmayan biri ulaşmaya çalıştı.");
        QTest::newRow("13") << QByteArray("13") << warn << QStringLiteral("Rapor istenen kullanıcı yok.");
        // A number outside the known codes is passed over silently.
        QTest::newRow("other number") << QByteArray("42") << -1 << QString();
        // The blanks around the reply are ignored and the number after ID does not appear in the
        // message.
        QTest::newRow("ID") << QByteArray(" ID:7781234 ") << info << QStringLiteral("Mesajınız sunucuya iletildi.");
        QTest::newRow("XY") << QByteArray("XY") << err << QStringLiteral("Bilinmeyen bir hata oluştu. Hata Kodu: #XY");
        // An empty reply counts as an unknown error, with nothing after the "#".
        QTest::newRow("empty") << QByteArray() << err << QStringLiteral("Bilinmeyen bir hata oluştu. Hata Kodu: #");
    }
    void sendReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, kind);
        QFETCH(QString, text);
        ScriptedUiScope s;
        auto f = readyForm();
        gw->answer(reply);
        sendAndWait(*f, s.ui());
        QCOMPARE(s->questions, QStringList{QStringLiteral("Gönderme istediğinizden emin misiniz?")});
        if (kind < 0) {
            // The confirmation is itself recorded among the messages, so a count of 1 means that
            // the reply added none.
            QCOMPARE(s->messages.size(), 1);   // the question only
            return;
        }
        QCOMPARE(s->lastText(), text);
        QCOMPARE(int(s->messages.last().kind), kind);
        // The list and the text stay for another try.
        QCOMPARE(f->TableTel->recordCount(), 1);
        QCOMPARE(f->mmMesaj->toPlainText(), QStringLiteral("Randevunuz yarin"));
    }

    void creditReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // A number followed by a second line is the balance: " 1250 " is trimmed to 1250.
        QTest::newRow("two lines") << QByteArray(" 1250 \r\nKONTOR\r\n") << QStringLiteral("Kalan Kontörünüz: 1250");
        // A number standing alone is read as an error code, so "2" means too little credit and not
        // a balance of 2. Unlike the reply to sending, the text carries no code.
        QTest::newRow("one number") << QByteArray("2") << QStringLiteral("Yetersiz kredi.");
        QTest::newRow("code without message") << QByteArray("3") << QString();
        QTest::newRow("text") << QByteArray("HATA") << QStringLiteral("Hata:'HATA' geçerli bir tamsayı değil.");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Hata:'' geçerli bir tamsayı değil.");
    }
    void creditReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        ScriptedUiScope s;
        auto f = readyForm();
        gw->answer(reply);
        sendAndWait(*f, s.ui(), true);
        // Action 4 marks the credit query, and the body must end with the closing root tag and its
        // CR LF.
        QVERIFY(FakeGateway::essentials(gw->requests.last()).contains("<Action>4</Action>\r\n</MainReportRoot>\r\n"));
        QCOMPARE(s->lastText(), text);
    }

    // The request equals the golden file byte for byte: CR LF, ISO-8859-9, escaped values,
    // the sending window, the headers.
    void requestAsReceived()
    {
        // The blanks around the name and the characters & < > in the password bring trimming and
        // XML escaping into the comparison.
        setAccount(QStringLiteral(" norva "), QStringLiteral("p&ss<1>"));
        ScriptedUiScope s;
        TFormSmsCek f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.setContact(QStringLiteral("Ayşe"), {QStringLiteral("0532 123 45 67")});
        f.addContactNumbers();
        // This row goes straight into the table, past the contact filter, so its number keeps the
        // leading 0 until sending.
        f.TableTel->append();
        f.TableTel->setValue(QStringLiteral("ADI"), QStringLiteral("Excel"));
        f.TableTel->setValue(QStringLiteral("TELEFONU"), QStringLiteral("05551112233"));   // left unposted
        // é is one byte in ISO-8859-9 and two in UTF-8, while & must be escaped in XML.
        f.setMessageText(QStringLiteral("Fiyat & kampanya: %20 indirim, café "));
        f.cbOriginator->setCurrentText(QStringLiteral("NORVA"));
        // Fixed dates keep the request equal to the golden file on whatever day the test runs.
        f.dtBas->setDate(QDate(2027, 1, 5));
        f.dtBit->setDate(QDate(2027, 1, 6));
        gw->answer("ID123");
        sendAndWait(f, s.ui());
        // Opened without the Text flag, so the CR LF pairs are compared as they stand in the file.
        QFile golden(kGolden + QStringLiteral("sms_send_request.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(FakeGateway::essentials(gw->requests.last()), golden.readAll());
        // Sending has posted the row left in insert state; otherwise the second recipient could be
        // missing from the request.
        QCOMPARE(f.TableTel->state(), Dataset::Browse);
        f.resize(860, 520);
        SaveScreenshot(&f, QStringLiteral("sms_form.png"));
    }

    // What is refused before anything goes out.
    void refusedBeforeSending()
    {
        ScriptedUiScope s;
        auto f = readyForm(QStringLiteral("Fiyat 100 €"));
        // Each refusal below still comes after the confirmation, so a Yes is queued every time.
        // drained() at the end proves that all these answers were used.
        s->answer(Answer::Yes);
        f->btnGonder->click();
        QCOMPARE(s->lastText(), QStringLiteral("\"€\" karakteri SMS ile gönderilemez; lütfen metinden çıkarın."));
        // No numbers.
        f->setMessageText(QStringLiteral("Merhaba"));
        f->TableTel->deleteRecord();
        s->answer(Answer::Yes);
        f->btnGonder->click();
        QCOMPARE(s->lastText(), QStringLiteral("Gönderilecek numara yok"));
        // No account password.
        setAccount(QStringLiteral("norva"), QString());
        // The open form already sees the changed account, so it is read at each request. The
        // recipient list is still empty here, yet the account message appears: the account is
        // checked before the numbers.
        s->answer(Answer::Yes);
        f->btnGonder->click();
        QCOMPARE(s->lastText(), QStringLiteral("Sms Kullanıcı Adı ve Şifresi Belirtilmelidir."));
        // The credit query needs the account too, but asks no question, so no answer is queued.
        f->btnKontor->click();
        QCOMPARE(s->lastText(), QStringLiteral("Sms Kullanıcı Adı ve Şifresi Belirtilmelidir."));
        // Not confirmed.
        setAccount(QStringLiteral("norva"), QStringLiteral("gizli1"));
        s->answer(Answer::No);
        f->btnGonder->click();
        // Requests leave through the event loop; without this pause one sent by mistake would not
        // have arrived when the list is checked.
        QTest::qWait(50);
        QVERIFY(gw->requests.isEmpty());
        QVERIFY(s->drained());
    }

    // A reply that never comes frees the form after the time-out; a second request waits.
    void replyTimeOut()
    {
        ClockScope clock;
        ScriptedUiScope s;
        auto f = readyForm();
        gw->script << FakeGateway::Step{FakeGateway::Nothing, {}};
        s->answer(Answer::Yes);
        f->btnGonder->click();
        // This wait runs in real time while the manual clock stands still, so the time-out cannot
        // strike early.
        QTRY_COMPARE(gw->requests.size(), 1);
        QVERIFY(f->requestPending());
        f->btnKontor->click();   // ignored while the first waits
        // This answer is a probe: if the click asked its question, the Yes would be used up and
        // the drained() check below would fail.
        s->answer(Answer::Yes);
        f->btnGonder->click();   // ignored too: no question asked
        QTest::qWait(50);
        QCOMPARE(gw->requests.size(), 1);
        QVERIFY(!s->drained());
        // Removes the unused Yes, which would otherwise answer a later question.
        s->clear();
        // Checks both sides of the limit: 19999 ms is still waiting, and 19999 + 1 = 20000 ms ends
        // the wait.
        clock.clock->advance(19999);
        QVERIFY(f->requestPending());
        clock.clock->advance(1);
        QVERIFY(!f->requestPending());
        QCOMPARE(s->lastText(), QStringLiteral("SMS sunucusundan yanıt gelmedi; istek zaman aşımına uğradı. Tekrar deneyebilirsiniz."));
        gw->answer("ID9");
        sendAndWait(*f, s.ui(), true);
        // The unanswered request and this credit query; the two ignored clicks have added nothing,
        // not even after the time-out.
        QCOMPARE(gw->requests.size(), 2);
    }

    // No connection: a dropped connection and a closed port.
    void noConnection()
    {
        ScriptedUiScope s;
        auto f = readyForm();
        // The network layer sends a request once more when the connection broke before any
        // reply; the gateway drops both.
        gw->script << FakeGateway::Step{FakeGateway::Drop, {}} << FakeGateway::Step{FakeGateway::Drop, {}};
        sendAndWait(*f, s.ui());
        QCOMPARE(s->lastText(), QStringLiteral("Lütfen Önce İnternet Bağlantısını Sağlayın"));
        // Listening for a moment yields a port that was free, and closing it again leaves an
        // address where connections are refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        // Set while the form is already open, so this also relies on the address being read at
        // each request.
        qputenv("VELMORA_SMS_GATEWAY_URL", QStringLiteral("http://127.0.0.1:%1/com.mobilus").arg(port).toUtf8());
        s->clear();
        // sendAndWait() does not fit here: it waits for a request to arrive at the gateway, and
        // none will.
        s->answer(Answer::Yes);
        f->btnGonder->click();
        QTRY_VERIFY(!f->requestPending());
        QCOMPARE(s->lastText(), QStringLiteral("Lütfen Önce İnternet Bağlantısını Sağlayın"));
        // init() does not restore the address, so without this line the tests that follow would
        // talk to the closed port.
        qputenv("VELMORA_SMS_GATEWAY_URL", gw->url().toUtf8());
    }

    // Without the SMS right nothing opens; with it the caller's contact fills the form.
    void entryAndRight()
    {
        ScriptedUiScope s;
        CurrentUser.diger12 = QStringLiteral("H");
        ShowSmsForContact(QStringLiteral("Ali"), QStringLiteral("05321234567"), {}, {}, {}, QStringLiteral("Merhaba"));
        QCOMPARE(s->lastText(), QStringLiteral("SMS Modülünü Kullanmaya Yetkiniz Yok!, Kullanıcı Haklarından Bu Yetkinin Atanması Gereklidir"));
        QVERIFY(s->drained());
        CurrentUser.diger12 = QStringLiteral("E");
        // The checks sit in a dialog handler, which would simply not run if no form opened. The
        // flag turns that case into a failure.
        bool seen = false;
        s->onDialog(QStringLiteral("FormSmsCek"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormSmsCek *>(d);
            seen = true;
            // QVERIFY and QCOMPARE leave by a plain return, which does not compile in a lambda
            // that returns int. The inner lambda returns nothing and makes them usable.
            [&] {
                QVERIFY(f);
                QVERIFY(f->btnTelefonEkle->isHidden());
                // Of the four numbers passed, the landline and the empty one are dropped.
                QCOMPARE(f->TableTel->recordCount(), 2);
                // The name keeps its Turkish letters in the list; only the message text is
                // converted.
                QCOMPARE(f->TableTel->rowValue(0, QStringLiteral("ADI")).toString(), QStringLiteral("Ali Işık"));
                QCOMPARE(f->mmMesaj->toPlainText(), QStringLiteral("Sayin Ali Isik, aracinizin bakimi hazir."));
                QCOMPARE(f->cbOriginator->currentText(), QStringLiteral("NORVA"));
                QCOMPARE(f->cbOriginator->count(), 3);   // empty entry, NORVA, SERVIS
            }();
            return int(QDialog::Rejected);
        });
        ShowSmsForContact(QStringLiteral("Ali Işık"), QStringLiteral("0532 123 45 67"), QStringLiteral("02121234567"),
                          QStringLiteral("5339998877"), {}, QStringLiteral("Sayın Ali Işık, aracınızın bakımı hazır."));
        QVERIFY(seen);
    }

    // The account panel keeps the password scrambled and never shows it.
    void accountPanel()
    {
        ScriptedUiScope s;
        TFormSmsCek f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.show();
        QVERIFY(f.PanelKullanici->isHidden());
        QCOMPARE(f.btnKullanici->text(), QStringLiteral("Kulanıcı Bilgileri"));
        f.btnKullanici->click();
        QVERIFY(!f.PanelKullanici->isHidden());
        QCOMPARE(f.btnKullanici->text(), QStringLiteral("Sakla"));
        QCOMPARE(f.edKulAdi->text(), QStringLiteral("norva"));
        // The user name is filled in from the database, but the password fields start empty, so
        // saving needs the password typed anew.
        QVERIFY(f.edSifre->text().isEmpty() && f.edSifre2->text().isEmpty());
        f.edKulAdi->clear();
        f.btnSakla->click();
        QCOMPARE(s->lastText(), QStringLiteral("Kullanıcı Adı yada Şifre boş olamaz!"));
        f.edKulAdi->setText(QStringLiteral("norva2"));
        f.edSifre->setText(QStringLiteral("Yeni&Şifre1"));
        // Differs from the first entry only in S against Ş, so the two must be compared exactly
        // and not after replacing Turkish letters.
        f.edSifre2->setText(QStringLiteral("Yeni&Sifre1"));
        f.btnSakla->click();
        QCOMPARE(s->lastText(), QStringLiteral("Tekrar girilen şifre farklı!"));
        f.edSifre2->setText(QStringLiteral("Yeni&Şifre1"));
        f.edOrig[1]->setText(QStringLiteral("KAMPANYA"));
        // Button ids start at 0 and SMS_DEF_ORIG at 1, so button 2 is stored as 3, the third
        // originator.
        f.rgDefOrig->button(2)->setChecked(true);
        f.btnSakla->click();
        QVERIFY(f.PanelKullanici->isHidden());
        QCOMPARE(f.btnKullanici->text(), QStringLiteral("Kullanıcı Bilgileri"));
        const PgResult r = db.exec(QStringLiteral("SELECT SMSKULADI, SMSSIFRE, SMS_ORIG2, SMS_DEF_ORIG FROM FIRKIM"));
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("norva2"));
        QVERIFY(!r.value(0, 1).toString().contains(QStringLiteral("Yeni")));
        // Unscrambling with the same start key gives back the exact text, including & and the
        // non-ASCII Ş.
        QCOMPARE(UnscrambleFromHex(r.value(0, 1).toString(), Sms::passwordStartKey()), QStringLiteral("Yeni&Şifre1"));
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("KAMPANYA"));
        QCOMPARE(r.value(0, 3).toInt(), 3);
        // Opened again: the password fields stay empty; no text shown ever held the password.
        f.btnKullanici->click();
        QVERIFY(f.edSifre->text().isEmpty());
        f.btnIptal->click();
        QVERIFY(f.PanelKullanici->isHidden());
        // Goes over each text that the scripted interface recorded, the error messages for the
        // refused attempts included.
        for (const QString &t : s->texts()) QVERIFY(!t.contains(QStringLiteral("Yeni&Şifre1")));
        // The originators show the new ones when the form opens again.
        TFormSmsCek again;
        again.setAttribute(Qt::WA_DeleteOnClose, false);
        // The empty entry and three originators, now that the second one is filled; the stored
        // default 3 selects SERVIS.
        QCOMPARE(again.cbOriginator->count(), 4);
        QCOMPARE(again.cbOriginator->currentText(), QStringLiteral("SERVIS"));
    }

    // The report page: disabled without its address; else a private page that posts the
    // account, removed when the form closes.
    void webReport()
    {
        ScriptedUiScope s;
        {
            TFormSmsCek f;
            f.setAttribute(Qt::WA_DeleteOnClose, false);
            // The button's state is settled when the form is built, so this form has its own block
            // and a new one is made once the address is set.
            QVERIFY(!f.btnWeb->isEnabled());
        }
        setAccount(QStringLiteral("norva"), QStringLiteral("a&b\"c<d"));
        qputenv("VELMORA_SMS_REPORT_URL", "https://rapor.example/login.asp");
        // Declared outside the block, because the path is needed after the form is gone to check
        // that the page went with it.
        QString page;
        {
            TFormSmsCek f;
            f.setAttribute(Qt::WA_DeleteOnClose, false);
            QVERIFY(f.btnWeb->isEnabled());
            f.btnWeb->click();
            page = f.webReportPage();
            QVERIFY(QFile::exists(page));
            // The page contains the password in readable form, so neither the group nor others may
            // read or write it.
            QCOMPARE(QFile::permissions(page) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                                 | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
            QFile p(page);
            QVERIFY(p.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(p.readAll());
            QVERIFY(html.contains(QStringLiteral("action=\"https://rapor.example/login.asp\"")));
            // The password a&b"c<d has to be escaped for an attribute value; a bare quote would
            // end the value early.
            QVERIFY(html.contains(QStringLiteral("name=\"Password\" value=\"a&amp;b&quot;c&lt;d\"")));
            QVERIFY(html.contains(QStringLiteral("name=\"UserName\" value=\"norva\"")));
            QVERIFY(html.contains(QStringLiteral("name=\"Company\" value=\"B01\"")));
            QCOMPARE(s->openedUrls, QStringList{QUrl::fromLocalFile(page).toString()});
            // Closes the browser window if one was opened, so that no top-level window is left for
            // the next test.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("FormWebBrowser")) w->close();
        }
        // The form has just been destroyed at the end of the block, and its page must have gone
        // with it.
        QVERIFY(!QFile::exists(page));
        qunsetenv("VELMORA_SMS_REPORT_URL");
    }

    // Recipients from the first sheet: name and number as written, repeats skipped.
    void excelImport()
    {
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("numaralar.xlsx")).toUtf8();
        lxw_workbook *wb = workbook_new(path.constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Sayfa1");
        // The first row is already a recipient, as the import expects no heading. "Tekrar" repeats
        // the first number and "Boş" has none, so three of these five are taken.
        const char *rows[][2] = {{"Ayşe", "05321234567"}, {"Mehmet", "905339998877"}, {"Tekrar", "05321234567"},
                                 {"Boş", ""}, {"Çağla", "5441112233"}};
        for (int r = 0; r < 5; ++r) {
            worksheet_write_string(ws, lxw_row_t(r), 0, rows[r][0], nullptr);
            // For an empty number no cell is written at all, so the reader meets a missing cell
            // and not an empty string.
            if (*rows[r][1]) worksheet_write_string(ws, lxw_row_t(r), 1, rows[r][1], nullptr);
        }
        worksheet_write_number(ws, 5, 0, 0, nullptr);
        // Replaces the number just written to the same cell, as the last write to a cell counts.
        worksheet_write_string(ws, 5, 0, "Sayı", nullptr);
        // A numeric cell, not text: it must come out as 5051234567, without exponent or decimals.
        worksheet_write_number(ws, 5, 1, 5051234567.0, nullptr);
        // The workbook is written to disk only on closing, so this has to come before the import.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        ScriptedUiScope s;
        TFormSmsCek f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        // Queues the answer for the file dialog that the button opens.
        s->fileName(QString::fromUtf8(path));
        f.btnExcel->click();
        QCOMPARE(s->lastText(), QStringLiteral("Aktarım tamamlandı"));
        QStringList got;
        for (int r = 0; r < f.TableTel->recordCount(); ++r)
            got << f.TableTel->rowValue(r, QStringLiteral("ADI")).toString() + u'=' + f.TableTel->rowValue(r, QStringLiteral("TELEFONU")).toString();
        // The numbers stay as written, with 0, with 90 or bare. The outer parentheses keep the
        // macro from splitting its arguments at the commas inside the braces.
        QCOMPARE(got, (QStringList{QStringLiteral("Ayşe=05321234567"), QStringLiteral("Mehmet=905339998877"),
                                   QStringLiteral("Çağla=5441112233"), QStringLiteral("Sayı=5051234567")}));
        QCOMPARE(f.lblAdet->text(), QStringLiteral("Tel.No Adet : 4"));
        // A file that is no workbook: the reader's message, the list kept.
        const QString bad = dir.filePath(QStringLiteral("bozuk.xlsx"));
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("not a workbook");
        // Closing flushes the text to disk before the import reads it.
        b.close();
        s->fileName(bad);
        f.btnExcel->click();
        // Only the prefix is compared, since the rest of the message comes from the reader.
        QVERIFY(s->lastText().startsWith(QStringLiteral("Hata:")));
        QCOMPARE(f.TableTel->recordCount(), 4);
        // "Tümünü sil" after OK only.
        s->answer(Answer::Cancel);
        // Cancel must leave the four rows alone; only the OK below empties the table.
        f.btnTumunuSil->click();
        QCOMPARE(f.TableTel->recordCount(), 4);
        s->answer(Answer::Ok);
        f.btnTumunuSil->click();
        QCOMPARE(f.TableTel->recordCount(), 0);
        QCOMPARE(s->questions.last(), QStringLiteral("Tüm telefonları silmek istiyor musunuz?"));
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// file and its generated code needs the full definition.
VELMORA_TEST_MAIN(TstSms)
#include "tst_sms.moc"
