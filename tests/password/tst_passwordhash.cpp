/*
 * Checks the password hash functions and where the hash is stored. hashPassword, verifyPassword
 * and isPasswordHash are tested on their own against Argon2id strings, with libsodium used only to
 * build an argon2i string that must be refused. storePassword, isPasswordSet and isCorrectPassword
 * are tested against a TestApp's password file in the data folder and its settings. The tests show
 * that changing or deleting the settings can neither unset nor replace a stored password, that a
 * lost or damaged file still counts as a password yet matches nothing, that an older hash in the
 * settings moves to the file after the first right answer, and that a failed store leaves the old
 * password in place.
 */
#include "FileSizeLimit.h"
#include "TestApp.h"
#include "common/KvlError.h"
#include "common/Registry.h"
#include "password/PasswordHash.h"
#include "password/StoredPassword.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <sodium.h>


using namespace kvl;
using kvl::test::TestApp;

// Qt Test runs each private slot as a test, feeding rows from the _data slot of the same name.
class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void hashAndVerify_data();
    void hashAndVerify();
    void invalidStoredValue_data();
    void invalidStoredValue();
    void storedInDataFolder();
    void settingsCannotUnsetPassword_data();
    void settingsCannotUnsetPassword();
    void lostOrUnreadableValueMatchesNothing_data();
    void lostOrUnreadableValueMatchesNothing();
    void nothingStoredIsNoPassword();
    void earlierHashInSettingsMovesToDataFolder();
    void failedStoreKeepsOldPassword_data();
    void failedStoreKeepsOldPassword();
};

void TestPasswordHash::hashAndVerify_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    const QString creme = QString::fromUtf8("Crème brûlée");
    QTest::newRow("right") << "Secret"
                           << "Secret" << true;
    QTest::newRow("wrong") << "Secret"
                           << "Secrets" << false;
    QTest::newRow("case") << "Secret"
                          << "secret" << false;
    QTest::newRow("blank and digits") << "abcd 1234"
                                      << "abcd 1234" << true;
    QTest::newRow("blank and digits dropped") << "abcd 1234"
                                              << "abcd" << false;
    // A password of blanks alone is accepted and matches itself.
    QTest::newRow("only blanks") << "   "
                                 << "   " << true;
    QTest::newRow("accented") << creme << creme << true;
    QTest::newRow("accent left out") << creme << "Crme brle" << false;
    // The same text decomposed (NFD) still matches, so verification treats both Unicode forms
    // alike.
    QTest::newRow("accent as a second character") << creme << creme.normalized(QString::NormalizationForm_D) << true;
    QTest::newRow("other scripts") << QString::fromUtf8("Пароль密码Ω") << QString::fromUtf8("Пароль密码Ω") << true;
    QTest::newRow("empty typed") << "Secret"
                                 << "" << false;
}

void TestPasswordHash::hashAndVerify()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, matches);

    const QString hash = hashPassword(password);
    // Every hash is an Argon2id string and never contains the password itself.
    QVERIFY2(hash.startsWith("$argon2id$"), qPrintable(hash));
    QVERIFY(!hash.contains(password));
    QVERIFY(isPasswordHash(hash));
    QCOMPARE(verifyPassword(hash, typed), matches);
    // A fresh salt each time: the same password never gives the same string.
    if (QTest::currentDataTag() == QByteArrayLiteral("right")) {
        const QString again = hashPassword(password);
        QVERIFY(again != hash);
        QVERIFY(verifyPassword(again, password));
    }
}

void TestPasswordHash::invalidStoredValue_data()
{
    QTest::addColumn<QString>("stored");

    // An argon2i string (not argon2id) of the password "Secret".
    char argon2i[crypto_pwhash_STRBYTES];
    // The 6 is the byte length of "Secret"; this builds a valid hash string of the argon2i
    // algorithm, which must still be refused.
    QVERIFY(crypto_pwhash_str_alg(argon2i, "Secret", 6, crypto_pwhash_argon2i_OPSLIMIT_INTERACTIVE,
                                  crypto_pwhash_argon2i_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2I13) == 0);
    // A real hash from which the damaged rows below are cut.
    const QString valid = hashPassword(QStringLiteral("Secret"));

    QTest::newRow("empty") << QString();
    QTest::newRow("the password in the clear") << "Secret";
    QTest::newRow("prefix only") << "$argon2id$";
    QTest::newRow("garbage after the prefix") << "$argon2id$v=19$m=65536,t=2,p=1$xx";
    QTest::newRow("argon2i") << QString::fromLatin1(argon2i);
    // Drops the last 10 characters of a valid hash.
    QTest::newRow("cut short") << valid.left(valid.size() - 10);
    // Replaces the character at index 20 with a NUL, keeping the length.
    QTest::newRow("zero character inside") << valid.left(20) + QChar(0) + valid.mid(21);
    // Appends 200 "A"s to an otherwise valid hash.
    QTest::newRow("too long") << valid + QString(200, 'A');
    // Swaps the last character for "é", so the string is no longer ASCII.
    QTest::newRow("non-ASCII") << valid.left(valid.size() - 1) + QChar(0xe9);
}

void TestPasswordHash::invalidStoredValue()
{
    QFETCH(QString, stored);
    // None of these values counts as a hash.
    QVERIFY(!isPasswordHash(stored));
    // Never a match: not the stored text itself, not the empty password, not the real password.
    QVERIFY(!verifyPassword(stored, stored));
    QVERIFY(!verifyPassword(stored, QString()));
    QVERIFY(!verifyPassword(stored, QStringLiteral("Secret")));
}

void TestPasswordHash::storedInDataFolder()
{
    TestApp app;
    const QString password = QString::fromUtf8("Zébra 42");
    // A fresh TestApp has no password until one is stored.
    QVERIFY(!isPasswordSet(app.context()));
    storePassword(app.context(), password);
    QVERIFY(isPasswordSet(app.context()));
    QVERIFY(isCorrectPassword(app.context(), password));
    // Changing case or removing the accent both fail to match.
    QVERIFY(!isCorrectPassword(app.context(), QStringLiteral("zébra 42")));
    QVERIFY(!isCorrectPassword(app.context(), QStringLiteral("Zbra 42")));

    // The hash lives beside the data it guards, private to the user; the settings hold no hash.
    QFile f(app.paths().passwordFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY2(text.startsWith("$argon2id$"), text.constData());
    QVERIFY(!text.contains(password.toUtf8()));
    // No group or other read or write bits may be set on the password file.
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    f.close();
    QFile settingsFile(app.context().settings()->fileName());
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    // The Argon2id prefix must not appear anywhere in the settings file.
    QVERIFY(!settingsFile.readAll().contains("$argon2id$"));

    // A second password replaces the first.
    storePassword(app.context(), QStringLiteral("Other"));
    QVERIFY(isCorrectPassword(app.context(), QStringLiteral("Other")));
    QVERIFY(!isCorrectPassword(app.context(), password));
}

void TestPasswordHash::settingsCannotUnsetPassword_data()
{
    QTest::addColumn<QString>("settingsValue"); // what the settings hold in place of their own
    QTest::newRow("settings deleted") << QString();
    QTest::newRow("garbage in settings") << "garbage";
    // A valid hash of a different password, standing for one planted in the settings.
    QTest::newRow("a hash of another password") << hashPassword(QStringLiteral("Intruder"));
}

void TestPasswordHash::settingsCannotUnsetPassword()
{
    QFETCH(QString, settingsValue);
    TestApp app;
    storePassword(app.context(), QStringLiteral("Secret"));
    const QString settingsFile = app.context().settings()->fileName();
    // Deletes the settings after the password was stored, then may write a replacement value.
    QVERIFY(QFile::remove(settingsFile));
    if (!settingsValue.isNull())
        writeRegistryString(app.context(), passwordValueName(), settingsValue, passwordKeyPath());

    // The file's password still holds, and nothing from the settings, hash or garbage, is
    // accepted.
    QVERIFY(isPasswordSet(app.context()));
    QVERIFY(isCorrectPassword(app.context(), QStringLiteral("Secret")));
    QVERIFY(!isCorrectPassword(app.context(), QStringLiteral("Intruder")));
    QVERIFY(!isCorrectPassword(app.context(), QStringLiteral("garbage")));
}

void TestPasswordHash::lostOrUnreadableValueMatchesNothing_data()
{
    QTest::addColumn<QByteArray>("fileContent"); // null: the file is gone
    QTest::addColumn<bool>("inSettings");        // the value stands in the settings, not in the data folder
    QTest::newRow("file deleted after a password was set") << QByteArray() << false;
    QTest::newRow("garbage in the file") << QByteArray("garbage") << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("garbage in the settings") << QByteArray() << true;
}

void TestPasswordHash::lostOrUnreadableValueMatchesNothing()
{
    QFETCH(QByteArray, fileContent);
    QFETCH(bool, inSettings);
    TestApp app;
    const QString file = app.paths().passwordFile();
    if (inSettings) {
        // Plain "Secret", not a hash, is written to the settings.
        writeRegistryString(app.context(), passwordValueName(), QStringLiteral("Secret"), passwordKeyPath());
    } else {
        storePassword(app.context(), QStringLiteral("Secret"));
        // The stored file is removed; a non-null content, even the empty one, then recreates it,
        // so "empty file" leaves a file of zero bytes.
        QVERIFY(QFile::remove(file));
        if (!fileContent.isNull()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(fileContent);
        }
    }
    // Still a password: the prompt stands, and nothing typed opens it.
    QVERIFY(isPasswordSet(app.context()));
    for (const QString &typed : {QStringLiteral("Secret"), QString(), QStringLiteral("garbage")}) {
        bool matched = false;
        // A KvlError counts as no match; either way the typed text must not open.
        try {
            matched = isCorrectPassword(app.context(), typed);
        } catch (const KvlError &) {
        }
        QVERIFY2(!matched, qPrintable(typed));
    }
}

void TestPasswordHash::nothingStoredIsNoPassword()
{
    TestApp app;
    QVERIFY(!isPasswordSet(app.context()));
    // With nothing stored at all, asking whether a password is correct throws instead of returning
    // false.
    QVERIFY_THROWS_EXCEPTION(KvlError, isCorrectPassword(app.context(), QString()));
}

void TestPasswordHash::earlierHashInSettingsMovesToDataFolder()
{
    TestApp app;
    // Only the settings hold a hash, written there directly, and it counts as a set password.
    writeRegistryString(app.context(), passwordValueName(), hashPassword(QStringLiteral("Old")), passwordKeyPath());
    QVERIFY(isPasswordSet(app.context()));
    QVERIFY(!isCorrectPassword(app.context(), QStringLiteral("New")));
    // A wrong answer moves nothing: the data-folder file does not exist yet.
    QVERIFY(!QFile::exists(app.paths().passwordFile()));
    QVERIFY(isCorrectPassword(app.context(), QStringLiteral("Old")));
    // After the first right answer the data folder holds it, and the settings no longer count.
    QVERIFY(QFile::exists(app.paths().passwordFile()));
    // Once the hash is in the file, a new hash written to the settings is ignored.
    writeRegistryString(app.context(), passwordValueName(), hashPassword(QStringLiteral("New")), passwordKeyPath());
    QVERIFY(isCorrectPassword(app.context(), QStringLiteral("Old")));
    QVERIFY(!isCorrectPassword(app.context(), QStringLiteral("New")));
}

void TestPasswordHash::failedStoreKeepsOldPassword_data()
{
    QTest::addColumn<bool>("unreadable");
    // The password file cannot be replaced (its place is taken by a folder), so nothing is written.
    QTest::newRow("file cannot be written") << true;
    // The settings read well but the write fails (no file may grow beyond 64 bytes).
    QTest::newRow("write fails") << false;
}

void TestPasswordHash::failedStoreKeepsOldPassword()
{
    QFETCH(bool, unreadable);
    TestApp app;
    storePassword(app.context(), QStringLiteral("Old"));
    const QString file = app.paths().passwordFile();

    // The "file cannot be written" row puts a folder where the file was, so storing throws.
    if (unreadable) {
        QVERIFY(QFile::rename(file, file + ".kept"));
        QVERIFY(QDir().mkpath(file));
        QVERIFY_THROWS_EXCEPTION(KvlError, storePassword(app.context(), QStringLiteral("New")));
        // The folder is removed and the file renamed back before the final check reads it.
        QVERIFY(QDir().rmdir(file));
        QVERIFY(QFile::rename(file + ".kept", file));
    } else {
        bool threw = false;
        {
            // The limit applies only inside this block; active() must hold, or the row would not
            // exercise a failing write.
            const test::FileSizeLimit limit(64);
            QVERIFY(limit.active());
            try {
                storePassword(app.context(), QStringLiteral("New"));
            } catch (const KvlError &) {
                threw = true;
            }
        }
        QVERIFY(threw);
        // What this process reads is still the old password, not the change that failed.
        QVERIFY(isCorrectPassword(app.context(), QStringLiteral("Old")));
        QVERIFY(!isCorrectPassword(app.context(), QStringLiteral("New")));
        // And a later write of another value does not store the failed one after all.
        writeRegistryString(app.context(), "Other", "x", "SOFTWARE\\Other");
    }
    // The file holds the old password.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file content is trimmed before checking, and it must still verify as "Old".
    QVERIFY(verifyPassword(QString::fromUtf8(f.readAll()).trimmed(), QStringLiteral("Old")));
}

// Runs without a GUI, as nothing here shows a widget.
QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
