// The product's settings file through QSettings (ini format).
#include "platform/product_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace dq5 {

namespace {
// Section/key names inside the ini file; ImagePathKey lives in the header.
const QString HostKey = QStringLiteral("network/host");
const QString PortKey = QStringLiteral("network/port");
const QString DataKey = QStringLiteral("folders/data");
const QString GeometryKey = QStringLiteral("window/geometry");
const QString MaximisedKey = QStringLiteral("window/maximised");
const QString FastTransferKey = QStringLiteral("link/fast_transfer");
} // namespace

// The returned Note names the file and says whether the factory address was used and why.
TcpAddressChoice ChooseTcpAddress(const StoredAddress& stored, const QString& file) {
    const NetworkAddress factory{FactoryTcpHost, FactoryTcpPort};
    const std::string where = file.toStdString();
    // The factory address is used only when neither key is present. A present but empty key still
    // goes through the check.
    if (!stored.Host && !stored.Port) {
        return {factory, false,
                "TCP address " + AddressText(factory) + " (built in; none set in " + where + ")"};
    }
    // A missing port falls back to the factory port as text, so a file holding only a host is
    // checked with 8899. A file holding only a port checks an empty host, gets EmptyHost, and so
    // reports "host".
    const AddressCheck check = CheckNetworkAddress(
        stored.Host.value_or(""), stored.Port.value_or(std::to_string(FactoryTcpPort)));
    if (!check.Address) {
        const char* why = check.Problem == AddressProblem::BadPort ? "port" : "host";
        return {factory, false,
                "TCP address " + AddressText(factory) + " (built in; the " + why + " in " + where +
                    " is not valid)"};
    }
    return {*check.Address, true, "TCP address " + AddressText(*check.Address) + " from " + where};
}

ProductSettings::ProductSettings(const QString& configDir) {
    const QString base =
        configDir.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            : configDir;
    // cleanPath merges doubled separators, so a configDir ending in '/' still gives
    // ".../DQ5/dq5.ini".
    path_ = QDir::cleanPath(base + QStringLiteral("/DQ5/dq5.ini"));
}

bool ProductSettings::Write(std::initializer_list<std::pair<QString, QVariant>> values) {
    // The DQ5 folder is created first, because QSettings cannot write into a folder that does not
    // exist.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSettings s(path_, QSettings::IniFormat);
    for (const auto& [key, value] : values) {
        s.setValue(key, value);
    }
    // sync() forces the write now, so status() reflects this write rather than a later flush.
    s.sync();
    return s.status() == QSettings::NoError;
}

StoredAddress ProductSettings::StoredNetworkAddress() const {
    const QSettings s(path_, QSettings::IniFormat);
    StoredAddress a;
    // contains() tells an absent key from an empty one. That difference decides between the
    // built-in address and a BadHost note in ChooseTcpAddress.
    if (s.contains(HostKey)) {
        a.Host = s.value(HostKey).toString().toStdString();
    }
    if (s.contains(PortKey)) {
        // The port is read as text, so a value such as "abc" reaches the digit check instead of
        // turning into 0.
        a.Port = s.value(PortKey).toString().toStdString();
    }
    return a;
}

std::optional<NetworkAddress> ProductSettings::NetworkAddressSetting() const {
    const TcpAddressChoice c = ChooseTcpAddress(StoredNetworkAddress(), path_);
    // Gives nullopt both when the keys are absent and when they fail the check.
    return c.FromSettings ? std::optional(c.Address) : std::nullopt;
}

bool ProductSettings::SetNetworkAddress(const NetworkAddress& address) {
    // The port goes through the same text check as the stored form, so port 0 is refused before
    // anything is written.
    if (!CheckNetworkAddress(address.Host, std::to_string(address.Port)).Address) {
        return false;
    }
    return Write({{HostKey, QString::fromStdString(address.Host)},
                  {PortKey, static_cast<int>(address.Port)}});
}

QString ProductSettings::DataFolder() const {
    // Gives an empty string when the key is absent.
    return QSettings(path_, QSettings::IniFormat).value(DataKey).toString();
}

std::array<std::optional<QString>, 3> ProductSettings::ServiceCodeSettings() const {
    const QSettings s(path_, QSettings::IniFormat);
    std::array<std::optional<QString>, 3> codes;
    const char* keys[] = {"service/codeA", "service/codeB", "service/codeC"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // A key that is present but empty gives an empty string, not nullopt.
        if (s.contains(QString::fromLatin1(keys[i]))) {
            codes[i] = s.value(QString::fromLatin1(keys[i])).toString();
        }
    }
    return codes;
}

bool ProductSettings::FastTransfer() const {
    // Off when the key is absent.
    return QSettings(path_, QSettings::IniFormat).value(FastTransferKey, false).toBool();
}

bool ProductSettings::SetFastTransfer(bool on) {
    return Write({{FastTransferKey, on}});
}

QByteArray ProductSettings::WindowGeometry() const {
    // An empty array when no geometry was saved.
    return QSettings(path_, QSettings::IniFormat).value(GeometryKey).toByteArray();
}

bool ProductSettings::WindowMaximised() const {
    return QSettings(path_, QSettings::IniFormat).value(MaximisedKey, false).toBool();
}

bool ProductSettings::SetWindowState(const QByteArray& geometry, bool maximised) {
    // Geometry and maximised state are written in one sync, so both reach the file in a single
    // write.
    return Write({{GeometryKey, geometry}, {MaximisedKey, maximised}});
}

QString ProductSettings::ImagePath() const {
    return QSettings(path_, QSettings::IniFormat).value(QLatin1String(ImagePathKey)).toString();
}

bool ProductSettings::SetImagePath(const QString& path) {
    // Uses the same fixed key that ImagePath reads.
    return Write({{QLatin1String(ImagePathKey), path}});
}

} // namespace dq5
