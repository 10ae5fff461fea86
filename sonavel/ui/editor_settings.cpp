// The editor's settings: network address and fast transfer from and to the file, window geometry.
#include "sonavel/ui/editor_settings.h"

#include "sonavel/ui/network_address_dialog.h"

#include <QMessageBox>
#include <QWidget>

namespace dq5::ui {

void ApplyNetworkSetting(const ProductSettings& settings, LinkSettings& link) {
    // A checked address from the file wins, and its port is kept as decimal text; otherwise an
    // existing host stays.
    if (const auto a = settings.NetworkAddressSetting()) {
        link.TcpHost = a->Host;
        link.TcpPort = std::to_string(a->Port);
    } else if (link.TcpHost.empty()) {
        // Nothing set: the address the processor leaves the factory with.
        link.TcpHost = FactoryTcpHost;
        link.TcpPort = std::to_string(FactoryTcpPort);
    }
}

bool EditNetworkAddress(QWidget* parent, int language, const LinkSettings& link,
                        ProductSettings& settings,
                        const std::function<void(const NetworkAddress&)>& apply) {
    // The dialog starts from the link's address when it passes the check, and from the factory
    // host otherwise.
    const NetworkAddress current = CheckNetworkAddress(link.TcpHost, link.TcpPort)
                                       .Address.value_or(NetworkAddress{FactoryTcpHost});
    NetworkAddressDialog dialog(current, language, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // The address is applied before it is stored, so it holds for this run even when saving fails.
    apply(dialog.Address());
    // A failed save warns in Chinese for language 1 and in English otherwise, and the method still
    // returns true.
    if (!settings.SetNetworkAddress(dialog.Address())) {
        const QString& file = settings.FilePath();
        QMessageBox::warning(
            parent, language == 1 ? QString::fromUtf8("提示") : QStringLiteral("Warning"),
            language == 1
                ? QString::fromUtf8("无法保存到 %1，此地址只在本次运行中使用。").arg(file)
                : QStringLiteral("Cannot save to %1; the address is used for this run only.")
                      .arg(file));
    }
    return true;
}

void StoreFastTransfer(QWidget* parent, int language, ProductSettings& settings, bool on) {
    // A successful store ends here; only a failure shows the warning below.
    if (settings.SetFastTransfer(on)) {
        return;
    }
    const QString& file = settings.FilePath();
    QMessageBox::warning(
        parent, language == 1 ? QString::fromUtf8("提示") : QStringLiteral("Warning"),
        language == 1 ? QString::fromUtf8("无法保存到 %1，此设置只在本次运行中使用。").arg(file)
                      : QStringLiteral("Cannot save to %1; the setting is used for this run only.")
                            .arg(file));
}

void RestoreWindowGeometry(QWidget& window, const ProductSettings& settings) {
    const QByteArray geometry = settings.WindowGeometry();
    // An empty stored geometry leaves the window's own size and place as they are.
    if (!geometry.isEmpty()) {
        window.restoreGeometry(geometry);
    }
}

void SaveWindowState(const QWidget& window, ProductSettings& settings) {
    // The geometry and whether the window is maximised are saved together.
    settings.SetWindowState(window.saveGeometry(), window.isMaximized());
}

ServiceCodes ReadServiceCodes(const ProductSettings& settings) {
    ServiceCodes codes;
    const auto stored = settings.ServiceCodeSettings();
    std::string* fields[] = {&codes.A, &codes.B, &codes.C};
    // Each stored code that is present replaces the field in the same place (A, B, C). Missing
    // entries keep ServiceCodes' own values.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i]) {
            *fields[i] = stored[i]->toStdString();
        }
    }
    return codes;
}

} // namespace dq5::ui
