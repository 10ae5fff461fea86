// The network address check, the TCP address choice and the settings file.
#include "platform/network_address.h"
#include "platform/product_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace dq5 {
namespace {

// Host and port as typed, the expected problem, and, only for accepted rows, the host and port
// kept. StoredPort defaults to 0 for rejected rows.
struct AddressCase {
    const char* Host;
    const char* Port;
    AddressProblem Problem;
    const char* StoredHost; // what is kept when accepted
    int StoredPort = 0;
};

class AddressCheckTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressCheckTest, AcceptsHostsAndPortsAndNamesTheFault) {
    const AddressCase& c = GetParam();
    // CheckNetworkAddress returns a problem and an address that must be present exactly when the
    // problem is None.
    const AddressCheck r = CheckNetworkAddress(c.Host, c.Port);
    EXPECT_EQ(r.Problem, c.Problem);
    // This is an ASSERT so the dereference below runs only when presence matches what the row
    // expects.
    ASSERT_EQ(r.Address.has_value(), c.Problem == AddressProblem::None);
    if (r.Address) {
        EXPECT_EQ(r.Address->Host, c.StoredHost);
        EXPECT_EQ(r.Address->Port, c.StoredPort);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressCheckTest,
    ::testing::Values(
        AddressCase{"127.1.2.3", "8899", AddressProblem::None, "127.1.2.3", 8899},
        AddressCase{"127.0.0.1", "1", AddressProblem::None, "127.0.0.1", 1},
        AddressCase{"dq5-room1.local", "65535", AddressProblem::None, "dq5-room1.local", 65535},
        AddressCase{"localhost", "8899", AddressProblem::None, "localhost", 8899},
        AddressCase{"  127.0.0.7 ", " 8899", AddressProblem::None, "127.0.0.7", 8899},
        AddressCase{"::1", "8899", AddressProblem::None, "::1", 8899},
        AddressCase{"[fe80::1%eth0]", "8899", AddressProblem::None, "fe80::1%eth0", 8899},
        AddressCase{"", "8899", AddressProblem::EmptyHost, ""},
        AddressCase{"   ", "8899", AddressProblem::EmptyHost, ""},
        AddressCase{"127.0.0 .1", "8899", AddressProblem::BadHost, ""},
        AddressCase{"127.0.0.300", "8899", AddressProblem::BadHost, ""},
        AddressCase{"127.1", "8899", AddressProblem::BadHost, ""},
        AddressCase{"-dq5.local", "8899", AddressProblem::BadHost, ""},
        AddressCase{"dq5..local", "8899", AddressProblem::BadHost, ""},
        AddressCase{"dq5;rm", "8899", AddressProblem::BadHost, ""},
        AddressCase{"1::2::3", "8899", AddressProblem::BadHost, ""},
        AddressCase{"host:8899", "8899", AddressProblem::BadHost, ""},
        AddressCase{"127.0.0.1", "0", AddressProblem::BadPort, ""},
        AddressCase{"127.0.0.1", "65536", AddressProblem::BadPort, ""},
        AddressCase{"127.0.0.1", "88a9", AddressProblem::BadPort, ""},
        AddressCase{"127.0.0.1", "-1", AddressProblem::BadPort, ""},
        AddressCase{"127.0.0.1", "", AddressProblem::BadPort, ""},
        AddressCase{"127.0.0.1", "123456", AddressProblem::BadPort, ""}));

TEST(AddressText, BracketsIpv6Only) {
    // Only the IPv6 host is bracketed, so its colons cannot be confused with the port separator.
    EXPECT_EQ(AddressText({"127.0.0.1", 5555}), "127.0.0.1:5555");
    EXPECT_EQ(AddressText({"::1", 5555}), "[::1]:5555");
}

// The host and port as read from the settings, or absent, the address expected, whether it counts
// as coming from the settings, and a substring the note must contain.
struct ChoiceCase {
    std::optional<std::string> Host;
    std::optional<std::string> Port;
    NetworkAddress Expected;
    bool FromSettings;
    const char* NoteHas;
};

class TcpChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(TcpChoiceTest, SettingsFirstThenTheBuiltInAddress) {
    const ChoiceCase& c = GetParam();
    // The settings path is passed in only so that it can appear in the note.
    const TcpAddressChoice r = ChooseTcpAddress({c.Host, c.Port}, "/cfg/DQ5/dq5.ini");
    EXPECT_EQ(r.Address, c.Expected);
    EXPECT_EQ(r.FromSettings, c.FromSettings);
    EXPECT_NE(r.Note.find(c.NoteHas), std::string::npos) << r.Note;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TcpChoiceTest,
    ::testing::Values(
        ChoiceCase{std::nullopt,
                   std::nullopt,
                   {FactoryTcpHost, FactoryTcpPort},
                   false,
                   "(built in; none set in /cfg/DQ5/dq5.ini)"},
        ChoiceCase{
            "127.0.0.1", "5555", {"127.0.0.1", 5555}, true, "127.0.0.1:5555 from /cfg/DQ5/dq5.ini"},
        ChoiceCase{"127.0.0.1", std::nullopt, {"127.0.0.1", 8899}, true, "127.0.0.1:8899 from"},
        ChoiceCase{"no such host!",
                   "5555",
                   {FactoryTcpHost, FactoryTcpPort},
                   false,
                   "built in; the host in /cfg/DQ5/dq5.ini is not valid"},
        ChoiceCase{"127.0.0.1",
                   "99999",
                   {FactoryTcpHost, FactoryTcpPort},
                   false,
                   "the port in /cfg/DQ5/dq5.ini is not valid"}));

class SettingsFileTest : public ::testing::Test {
protected:
    // Each test gets its own empty temporary folder; SetUp fails the test if it could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(SettingsFileTest, LivesInTheProductFolderOfTheConfigurationFolder) {
    // Without a folder argument, ProductSettings follows XDG_CONFIG_HOME. The variable's prior
    // value and whether it was set are saved so they can be put back.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(ProductSettings().FilePath(), dir.path() + "/DQ5/dq5.ini");
    // The environment is restored before the second check, so that check depends only on the
    // folder passed in.
    if (had) {
        qputenv("XDG_CONFIG_HOME", old);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(ProductSettings(dir.path()).FilePath(), dir.path() + "/DQ5/dq5.ini");
}

TEST_F(SettingsFileTest, KeepsEveryValueUnderItsOwnKey) {
    // A fresh folder gives no address, empty geometry and not maximised.
    ProductSettings s(dir.path());
    EXPECT_FALSE(s.NetworkAddressSetting());
    EXPECT_TRUE(s.WindowGeometry().isEmpty());
    EXPECT_FALSE(s.WindowMaximised());

    ASSERT_TRUE(s.SetNetworkAddress({"127.0.0.1", 5555}));
    // The length 10 is given explicitly so both leading control bytes are part of the stored
    // geometry.
    ASSERT_TRUE(s.SetWindowState(QByteArray("\x01\x02geometry", 10), true));
    ASSERT_TRUE(s.SetImagePath("/home/user/fw/dq5 v1.3.bin"));

    // A second object on the same folder reads the values back, so the setters must have reached
    // the file, not just this object.
    const ProductSettings again(dir.path());
    EXPECT_EQ(again.NetworkAddressSetting(), (NetworkAddress{"127.0.0.1", 5555}));
    EXPECT_EQ(again.WindowGeometry(), QByteArray("\x01\x02geometry", 10));
    EXPECT_TRUE(again.WindowMaximised());
    EXPECT_EQ(again.ImagePath(), "/home/user/fw/dq5 v1.3.bin");

    // Readable by hand, in the sections a user would look for.
    const QSettings raw(s.FilePath(), QSettings::IniFormat);
    // The key names are checked directly because a hand-edited file relies on them.
    EXPECT_EQ(raw.value("network/host").toString(), "127.0.0.1");
    EXPECT_EQ(raw.value("network/port").toInt(), 5555);
    EXPECT_EQ(raw.value("DefaultFileNamePath/FileNamePath").toString(),
              "/home/user/fw/dq5 v1.3.bin");
}

TEST_F(SettingsFileTest, ServiceCodesAreReadOnlyWhereTheFileSetsThem) {
    ProductSettings s(dir.path());
    // ServiceCodeSettings returns one optional per code: absent from the file gives nullopt.
    for (const auto& code : s.ServiceCodeSettings()) {
        EXPECT_FALSE(code.has_value());
    }
    {
        // The inner block ends this QSettings before s reads again, so its writes are flushed to
        // the file.
        QSettings raw(s.FilePath(), QSettings::IniFormat);
        raw.setValue("service/codeB", "b-code");
        raw.setValue("service/codeC", "");
    }
    const auto codes = s.ServiceCodeSettings();
    EXPECT_FALSE(codes[0].has_value());
    EXPECT_EQ(codes[1], QString("b-code"));
    // codeA was never written, codeB has a value, and codeC is present but empty.
    EXPECT_EQ(codes[2], QString()); // set, and empty: that code is off
}

TEST_F(SettingsFileTest, RefusesAnAddressThatFailsTheCheck) {
    ProductSettings s(dir.path());
    // After the two refused calls, the first accepted address is still the one stored.
    ASSERT_TRUE(s.SetNetworkAddress({"127.0.0.2", 8899}));
    EXPECT_FALSE(s.SetNetworkAddress({"127.0.0.2 ; x", 8899}));
    EXPECT_FALSE(s.SetNetworkAddress({"127.0.0.2", 0}));
    EXPECT_EQ(s.NetworkAddressSetting(), (NetworkAddress{"127.0.0.2", 8899}));
}

TEST_F(SettingsFileTest, AHandEditedGarbageAddressIsNotUsed) {
    ProductSettings s(dir.path());
    {
        QSettings raw(s.FilePath(), QSettings::IniFormat);
        // A host containing a blank fails the check when read, so nothing is returned rather than
        // the bad value.
        raw.setValue("network/host", "dq5 box");
        raw.setValue("network/port", "8899");
    }
    EXPECT_FALSE(s.NetworkAddressSetting());
}

TEST_F(SettingsFileTest, AnUnwritableFileIsReported) {
    // The product folder is a plain file: nothing can be written below it.
    QFile blocker(dir.filePath("DQ5"));
    // A plain file named DQ5 takes the place of the product folder, so no settings file can be
    // created below it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ProductSettings s(dir.path());
    // Both setters must report the failure through their return value.
    EXPECT_FALSE(s.SetNetworkAddress({"127.0.0.1", 5555}));
    EXPECT_FALSE(s.SetWindowState({}, false));
}

} // namespace
} // namespace dq5
