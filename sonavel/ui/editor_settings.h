#pragma once
// The editor's part of the product settings file: the processor's network address,
// the fast transfer switch, the data folder, the main window's geometry and the
// service codes.

#include "platform/product_settings.h"
#include "sonavel/editor/access_rules.h"
#include "sonavel/link/link_settings.h"

#include <functional>

class QWidget;

namespace dq5::ui {

// The TCP address of the settings file (when it passes the check) goes into `link`;
// otherwise `link` keeps its address, or gets the factory one when it has none.
void ApplyNetworkSetting(const ProductSettings& settings, LinkSettings& link);

// Opens the network address dialog with `link`'s address; on OK stores the address
// and hands it to `apply`. A store that fails is said in a message; the address is
// then used for this run only. False when cancelled.
bool EditNetworkAddress(QWidget* parent, int language, const LinkSettings& link,
                        ProductSettings& settings,
                        const std::function<void(const NetworkAddress&)>& apply);

// The service codes: the file's where it sets them, the factory codes otherwise.
ServiceCodes ReadServiceCodes(const ProductSettings& settings);

// The fast transfer setting, from the menu: stored for the next start; a store that
// fails is said in a message (the setting then holds for this run only).
void StoreFastTransfer(QWidget* parent, int language, ProductSettings& settings, bool on);

// Window geometry: restored before the first show (maximised afterwards by the
// caller), saved when the program ends.
void RestoreWindowGeometry(QWidget& window, const ProductSettings& settings);
void SaveWindowState(const QWidget& window, ProductSettings& settings);

} // namespace dq5::ui
