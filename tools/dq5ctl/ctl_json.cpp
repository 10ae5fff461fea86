// dq5ctl's JSON state: the processor's values and names written and read back (no passwords).
#include "tools/dq5ctl/ctl_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dq5::ctl {

// Builds one compact JSON object and ends it with a newline, so output to standard output is a
// whole line. Model and device number are left out when empty, but "modules" is always written, as
// an empty array when `Modules` is null.
QByteArray ToJson(const StateJson& s) {
    QJsonObject root;
    if (!s.Model.empty()) {
        root.insert("model", QString::fromStdString(s.Model));
    }
    if (!s.DeviceNumber.empty()) {
        root.insert("device_number", QString::fromStdString(s.DeviceNumber));
    }
    QJsonArray modules;
    if (s.Modules != nullptr) {
        for (const auto& row : *s.Modules) {
            QJsonArray values;
            for (HighLowData v : row) {
                values.append(static_cast<qint64>(v));
            }
            modules.append(values);
        }
    }
    root.insert("modules", modules);
    // Drops trailing spaces only, so "Hall  " becomes "Hall". A name of nothing but spaces (or
    // empty) gives "", because find_last_not_of returns npos and the length becomes 0. The bytes
    // are read as Latin-1.
    auto names = [](const std::array<std::string, 16>& list) {
        QJsonArray out;
        for (const auto& n : list) {
            // The processor pads names with spaces to their full length.
            const auto end = n.find_last_not_of(' ');
            const std::size_t len = end == std::string::npos ? 0 : end + 1;
            out.append(QString::fromLatin1(n.data(), static_cast<qsizetype>(len)));
        }
        return out;
    };
    if (s.NamesA != nullptr) {
        root.insert("presets_a", names(*s.NamesA));
    }
    if (s.NamesB != nullptr) {
        root.insert("presets_b", names(*s.NamesB));
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace dq5::ctl
