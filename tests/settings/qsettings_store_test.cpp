/*
 * Runs QSettingsStore against real .conf files inside a temporary configuration home. It covers
 * the per-program round trip of the settings table, strict integer and boolean parsing, byte-exact
 * strings, and a write failure that names the file. The fixture sets XDG_CONFIG_HOME once for the
 * whole suite and deletes the program's folder before each test. WriteConf and ReadConf let a test
 * prepare or inspect the file text directly. Each store either calls Sync or goes out of scope
 * before its file is read back.
 */
#include "settings/qsettings_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "settings/load_settings.h"
#include "settings/save_settings.h"
#include "settings_samples.h"

namespace rcterm {
namespace {

// One temporary XDG_CONFIG_HOME for the whole test program: QSettings takes its folder from the
// environment once, at its first use. Each test starts without a Dravik folder.
class QSettingsStoreTest : public testing::Test {
  protected:
    // Runs once before the first test, so the variable is already set when any store is built.
    static void SetUpTestSuite() {
        configHome_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(configHome_->isValid());
        qputenv("XDG_CONFIG_HOME", configHome_->path().toUtf8());
    }
    // Destroying the QTemporaryDir deletes the folder and everything the tests wrote into it.
    static void TearDownTestSuite() { configHome_.reset(); }

    void SetUp() override {
        // Both calls are needed: the first removes a folder left by an earlier test, the second
        // removes the plain file the write-failure test puts at the same path.
        QDir(Dravik()).removeRecursively();
        QFile::remove(Dravik());
    }

    static QString Dravik() { return configHome_->path() + QStringLiteral("/Dravik"); }

    static void WriteConf(const QString& name, const QByteArray& text) {
        // The folder is created on demand, since SetUp deletes it.
        ASSERT_TRUE(QDir().mkpath(Dravik()));
        QFile file(Dravik() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Comparing the full byte count makes a short write fail the test instead of leaving a
        // truncated file to be parsed.
        ASSERT_EQ(file.write(text), text.size());
    }

    static QByteArray ReadConf(const QString& name) {
        QFile file(Dravik() + QLatin1Char('/') + name);
        // This uses EXPECT because ASSERT cannot be used in a function that returns a value. A
        // missing file then yields an empty array, so the later contains checks fail as well.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    // Declared inline static so it can be defined inside the class; it stays null until
    // SetUpTestSuite runs.
    inline static std::unique_ptr<QTemporaryDir> configHome_;
};

TEST_F(QSettingsStoreTest, EachProgramRoundTripsThroughItsOwnConfFile) {
    const SettingsValues stored = test::StoredValues();
    {
        // The inner block destroys both stores, after their Sync calls, before the files are read.
        QSettingsStore serial(SerialProgram());
        SaveSettings(serial, SerialProgram(), stored, {.keypad = true, .jkeypad = true});
        EXPECT_EQ(serial.Sync(), std::nullopt);
        // The file name comes from the program description: one file per program in the same
        // folder.
        EXPECT_EQ(serial.FileName(), Dravik() + QStringLiteral("/Term_QZ_232.conf"));
        QSettingsStore usb(UsbProgram());
        SaveSettings(usb, UsbProgram(), stored, {.keypad = true, .jkeypad = false});
        EXPECT_EQ(usb.Sync(), std::nullopt);
    }
    const QByteArray serialFile = ReadConf(QStringLiteral("Term_QZ_232.conf"));
    EXPECT_TRUE(serialFile.contains("FTDI_ID_String=A1B2C3\n")) << serialFile.toStdString();
    EXPECT_TRUE(serialFile.contains("FTDI_ID_StringEnable=1\n"));
    EXPECT_TRUE(serialFile.contains("COM_ID=12\n"));
    // The USB program writes no link values, so its file has no COM_ID.
    EXPECT_FALSE(ReadConf(QStringLiteral("Term_QX_FENTIX_USB.conf")).contains("COM_ID"));

    QSettingsStore serial(SerialProgram());
    // Starting from ValuesBeforeLoad shows which fields the load overwrote.
    SettingsValues loaded = test::ValuesBeforeLoad();
    LoadSettings(serial, SerialProgram(), loaded);
    test::ExpectSameValues(loaded, stored);

    QSettingsStore usb(UsbProgram());
    SettingsValues usbLoaded = test::ValuesBeforeLoad();
    LoadSettings(usb, UsbProgram(), usbLoaded);
    // The USB save wrote one shared keypad pair, taken from the full keypad at 500 because it was
    // the only one shown. Both tops therefore load as 500.
    EXPECT_EQ(usbLoaded.keypadTop, 500);
    EXPECT_EQ(usbLoaded.jkeypadTop, 500);
    EXPECT_EQ(usbLoaded.presetItem, 4);
    // comNumber keeps its pre-load value of 77 because the USB file holds no COM_ID.
    EXPECT_EQ(usbLoaded.comNumber, 77);
}

TEST_F(QSettingsStoreTest, IntegersAndBooleansParseStrictly) {
    // Each line is one parsing case. Lowest is the smallest 32-bit int and Huge is one past the
    // largest.
    WriteConf(QStringLiteral("Term_QZ_232.conf"),
              "[General]\n"
              "Plain=12\n"
              "Negative=-5\n"
              "Lowest=-2147483648\n"
              "Word=abc\n"
              "Trailing=12abc\n"
              "Plus=+3\n"
              "Fraction=1.5\n"
              "Empty=\n"
              "Huge=2147483648\n"
              "True=true\n"
              "Two=2\n"
              "Zero=0\n"
              "List=1, 2\n"
              "Id=A1B2C3\n");
    QSettingsStore store(SerialProgram());
    EXPECT_EQ(store.ReadInteger("Plain"), 12);
    EXPECT_EQ(store.ReadInteger("Negative"), -5);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    EXPECT_EQ(store.ReadInteger("Lowest"), -2147483647 - 1);
    // Trailing text, a plus sign, a fraction, an empty value, overflow, a comma list and a missing
    // name all give nullopt, never a partial number.
    for (const char* name :
         {"Word", "Trailing", "Plus", "Fraction", "Empty", "Huge", "List", "Missing"}) {
        EXPECT_EQ(store.ReadInteger(name), std::nullopt) << name;
    }
    // Booleans go through the integer parser: the word true is rejected and 2 counts as true.
    EXPECT_EQ(store.ReadBool("True"), std::nullopt);
    EXPECT_EQ(store.ReadBool("Two"), true);
    EXPECT_EQ(store.ReadBool("Zero"), false);
    EXPECT_EQ(store.ReadBool("Missing"), std::nullopt);
    EXPECT_EQ(store.ReadString("Id"), "A1B2C3");
    // A missing string reads as empty, not nullopt, the same as in MapSettingsStore.
    EXPECT_EQ(store.ReadString("Missing"), "");
    // In the QSettings format, a comma-separated value is a list, so it is not read as a string.
    EXPECT_EQ(store.ReadString("List"), std::nullopt);
}

// A value the program only carries from load to save comes back byte for byte, also where its
// bytes are not UTF-8 and QSettings alone would put replacement characters in their place.
TEST_F(QSettingsStoreTest, StringsComeBackAsTheyWereRead) {
    // The cases include bytes that are not valid UTF-8, plain ASCII, a multi-byte value and the
    // empty string.
    for (const std::string& id :
         {std::string("A1B\xe9\xff"
                      "2"),
          std::string("AMP00001"), std::string("Zo\xc3\xab"), std::string()}) {
        SCOPED_TRACE(id);
        WriteConf("Term_QX_FENTIX_USB.conf",
                  QByteArray::fromStdString("[General]\nApplicationTop=1\nFTDI_ID_String=" + id +
                                            "\nFTDI_ID_StringEnable=1\n"));
        {
            QSettingsStore store(UsbProgram());
            const std::optional<std::string> read = store.ReadString("FTDI_ID_String");
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(*read, id);
            // Writing back the value just read must reproduce the original bytes in the file.
            store.WriteString("FTDI_ID_String", *read);
            store.WriteInteger("ApplicationTop", 7);  // the file is written anew
            EXPECT_EQ(store.Sync(), std::nullopt);
        }
        const std::string written = ReadConf("Term_QX_FENTIX_USB.conf").toStdString();
        // The newline on each side keeps a longer or shorter value on that line from matching.
        EXPECT_NE(written.find("\nFTDI_ID_String=" + id + "\n"), std::string::npos) << written;
        EXPECT_NE(written.find("ApplicationTop=7"), std::string::npos) << written;
        // A fresh store rereads the rewritten file, so the round trip covers both writing and
        // reading.
        EXPECT_EQ(QSettingsStore(UsbProgram()).ReadString("FTDI_ID_String"), id);
    }
}

TEST_F(QSettingsStoreTest, WriteFailureIsReportedWithTheFileName) {
    // A file where the Dravik folder belongs: nobody, not even root, can create the .conf.
    QFile blocker(Dravik());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The empty file stays in place after close; the next test's SetUp removes it.
    blocker.close();

    QSettingsStore store(SerialProgram());
    store.WriteInteger("ApplicationTop", 5);
    // WriteInteger returns nothing, so the failure only shows here: Sync returns a message instead
    // of nullopt.
    const std::optional<QString> error = store.Sync();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("Term_QZ_232.conf"))) << error->toStdString();
}

}  // namespace
}  // namespace rcterm
