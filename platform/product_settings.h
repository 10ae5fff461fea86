#pragma once
// The product's one settings file in the user's configuration folder: the
// processor's network address and the link's pace, the editor's data folder and
// window state, and the updater's last image path.

#include "platform/network_address.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace dq5 {

// The network address as written in the file, before any check.
struct StoredAddress {
    std::optional<std::string> Host;
    std::optional<std::string> Port;
};

// Which address a program uses when none is given on its command line.
struct TcpAddressChoice {
    NetworkAddress Address;
    bool FromSettings = false;
    std::string Note; // one line saying which address and why
};
TcpAddressChoice ChooseTcpAddress(const StoredAddress& stored, const QString& file);

class ProductSettings {
public:
    // The file is <configDir>/DQ5/dq5.ini; an empty configDir is the user's
    // configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    explicit ProductSettings(const QString& configDir = {});

    const QString& FilePath() const { return path_; }

    StoredAddress StoredNetworkAddress() const;
    // The stored address when it passes the check.
    std::optional<NetworkAddress> NetworkAddressSetting() const;
    // False (and nothing changed) when the address fails the check or the file
    // cannot be written.
    bool SetNetworkAddress(const NetworkAddress& address);

    // Folder for the language file and the preset folders; empty: the editor's own rule.
    QString DataFolder() const;

    // Bulk transfers at the answers' pace (off unless set).
    bool FastTransfer() const;
    bool SetFastTransfer(bool on);

    QByteArray WindowGeometry() const;
    bool WindowMaximised() const;
    bool SetWindowState(const QByteArray& geometry, bool maximised);

    // The editor's service codes (section "service", keys codeA, codeB, codeC) where
    // the file sets them; never written by the programs.
    std::array<std::optional<QString>, 3> ServiceCodeSettings() const;

    // Flashwell's last image, under its historical section and key names.
    static constexpr const char* ImagePathKey = "DefaultFileNamePath/FileNamePath";
    QString ImagePath() const;
    bool SetImagePath(const QString& path);

private:
    // Writes the keys together; false when the file cannot be written.
    bool Write(std::initializer_list<std::pair<QString, QVariant>> values);

    QString path_;
};

} // namespace dq5
