// The simulated processor's state: values, names, passwords and identity; JSON in and out.
#include "tools/dq5sim/sim_state.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/model/tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdio>
#include <vector>

namespace dq5::sim {

// Module or slot out of range reads as 0; the slot limit is SlotRoom for every module, not the
// module's SlotCount.
std::uint16_t SimState::Value(int module, int slot) const {
    if (module < 0 || module >= ModuleCount || slot < 0 || slot >= SlotRoom) {
        return 0;
    }
    return Modules[static_cast<std::size_t>(module)][static_cast<std::size_t>(slot)];
}

// Out-of-range module or slot is ignored.
void SimState::SetValue(int module, int slot, std::uint16_t value) {
    if (module < 0 || module >= ModuleCount || slot < 0 || slot >= SlotRoom) {
        return;
    }
    Modules[static_cast<std::size_t>(module)][static_cast<std::size_t>(slot)] = value;
}

// Every A set gets a copy of the whole module table; in every B set, entry i is a copy of module
// ListBFirstModule + i, for ListBModules entries.
void SimState::FillPresetsFromCurrent() {
    for (auto& set : PresetSetsA) {
        set = Modules;
    }
    for (auto& set : PresetSetsB) {
        for (int i = 0; i < ListBModules; ++i) {
            set[static_cast<std::size_t>(i)] =
                Modules[static_cast<std::size_t>(ListBFirstModule) + static_cast<std::size_t>(i)];
        }
    }
}

// Four bytes become eight uppercase hex digits, e.g. {0x01, 0xAB, 0x00, 0xFF} gives "01AB00FF";
// nine chars leave room for snprintf's terminator.
std::string SimState::DeviceNumberText() const {
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", DeviceNumber[0], DeviceNumber[1],
                  DeviceNumber[2], DeviceNumber[3]);
    return text;
}

// Collects, in index order, the modules whose EqResetSlot equals resetSlot. None gives -1, one
// gives that module, and with two or more the first is chosen unless module 0 slot 86 is 1, which
// picks the second.
int SimState::EqResetTarget(int resetSlot) const {
    std::vector<int> modules;
    for (int m = 0; m < static_cast<int>(EqResetSlot.size()); ++m) {
        if (EqResetSlot[static_cast<std::size_t>(m)] == resetSlot) {
            modules.push_back(m);
        }
    }
    if (modules.empty()) {
        return -1;
    }
    // The two scene modules of an output channel share one command: the scene
    // the processor is in says which (anything but dance counts as sing).
    const bool dance = Value(0, 86) == 1;
    return modules.size() > 1 && dance ? modules[1] : modules[0];
}

// Returns the module that was reset, or -1 when no module answers to resetSlot.
int SimState::ResetEq(int resetSlot) {
    const int m = EqResetTarget(resetSlot);
    if (m >= 0) {
        ResetModuleEq(m);
    }
    return m;
}

// Each band has five slots given by EqSlot; a slot at or beyond the module's SlotCount is skipped,
// so a module with fewer slots than its bands need is reset only partly.
void SimState::ResetModuleEq(int module) {
    if (module < 0 || module >= static_cast<int>(EqResetSlot.size())) {
        return;
    }
    const auto m = static_cast<std::size_t>(module);
    for (int band = 0; band < EqBands[m]; ++band) {
        for (int k = 0; k < 5; ++k) {
            const int slot = EqSlot(module, band, k);
            if (slot < SlotCount[m]) {
                SetValue(module, slot, static_cast<std::uint16_t>(EqBandDefault(module, band, k)));
            }
        }
    }
}

// Starts from the parameter store's start-up values for every slot, then lays the fixed overrides
// on top; order matters because each later step overwrites the one before, and preset sets are
// copied last so they match the finished values.
SimState DefaultState() {
    ParameterStore store;
    store.ApplyStartupDefaults();
    SimState s;
    for (int m = 0; m < ModuleCount; ++m) {
        for (int slot = 0; slot < SlotRoom; ++slot) {
            // Only the low 16 bits are kept, so a negative value such as -1 is stored as 65535.
            s.SetValue(m, slot,
                       static_cast<std::uint16_t>(store.DeviceValue(MakeAddr(m, slot)) & 0xFFFF));
        }
    }
    // Flat equalisers, as an equaliser reset leaves them.
    for (int m = 0; m < static_cast<int>(EqResetSlot.size()); ++m) {
        s.ResetModuleEq(m);
    }
    // Input gains at 0 dB (raw 20 on the -10..+10 dB scale): music, microphones 1 and 2.
    for (int m : {0, 3, 4}) {
        s.SetValue(m, 0, 20);
    }
    // Master volumes (module 25): microphone, music, effect. The maxima sit above the
    // normal and start volumes so that the volumes can be raised from the panel.
    const std::uint16_t normal[3] = {50, 50, 40};
    const std::uint16_t maximum[3] = {72, 72, 72};
    const std::uint16_t start[3] = {40, 40, 30};
    for (int i = 0; i < 3; ++i) {
        s.SetValue(25, i, normal[i]);
        s.SetValue(25, 3 + i, maximum[i]);
        s.SetValue(25, 6 + i, start[i]);
    }
    // AUX tone limits open to their full range: boost 12 dB, cut -12 dB.
    for (int slot = 31; slot <= 42; ++slot) {
        // Slots 31 to 42 form six pairs: the odd slot of each gets 180, the even slot 60.
        s.SetValue(21, slot, (slot % 2 == 1) ? 180 : 60);
    }
    const char* const modes[PresetCount] = {
        "KTV Standard", "Pop",  "Rock",  "Ballad", "Jazz",   "Classic", "Folk",   "Dance",
        "Party",        "Duet", "Opera", "Rap",    "Speech", "Meeting", "User 1", "User 2"};
    const char* const eqs[PresetCount] = {
        "Flat",   "Bass Boost", "Treble Boost", "Vocal",  "Warm",   "Bright", "Loudness", "Soft",
        "User 1", "User 2",     "User 3",       "User 4", "User 5", "User 6", "User 7",   "User 8"};
    for (int i = 0; i < PresetCount; ++i) {
        s.PresetNamesA[static_cast<std::size_t>(i)] = modes[i];
        s.PresetNamesB[static_cast<std::size_t>(i)] = eqs[i];
    }
    s.FillPresetsFromCurrent();
    return s;
}

namespace {

// An absent key leaves the names as they are, and a shorter array changes only its leading
// entries. Each name is cut to NameLength characters before it is converted to Latin-1.
bool ReadNames(const QJsonObject& root, const char* key,
               std::array<std::string, PresetCount>& names, std::string& error) {
    const QJsonValue v = root.value(QLatin1String(key));
    if (v.isUndefined()) {
        return true;
    }
    if (!v.isArray() || v.toArray().size() > PresetCount) {
        error = std::string(key) + ": expected an array of at most 16 names";
        return false;
    }
    const QJsonArray list = v.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list[i].isString()) {
            error = std::string(key) + ": names must be strings";
            return false;
        }
        names[static_cast<std::size_t>(i)] =
            list[i].toString().left(NameLength).toLatin1().toStdString();
    }
    return true;
}

// An absent key keeps the table, and short arrays change only their leading rows and slots. Values
// from -32768 to 65535 are stored as their low 16 bits, so -1 becomes 65535 and -32768 becomes
// 32768.
bool ReadModules(const QJsonObject& root, ModuleTable& modules, std::string& error) {
    const QJsonValue v = root.value(QLatin1String("modules"));
    if (v.isUndefined()) {
        return true;
    }
    if (!v.isArray() || v.toArray().size() > ModuleCount) {
        error = "modules: expected an array of at most 31 arrays";
        return false;
    }
    const QJsonArray list = v.toArray();
    for (qsizetype m = 0; m < list.size(); ++m) {
        if (!list[m].isArray() || list[m].toArray().size() > SlotRoom) {
            error = "modules[" + std::to_string(m) + "]: expected at most 165 integers";
            return false;
        }
        const QJsonArray row = list[m].toArray();
        for (qsizetype s = 0; s < row.size(); ++s) {
            // A non-number yields 1e9 and fails the isDouble test; a fraction fails the round trip
            // through long long, e.g. 2.5 becomes 2, which differs from 2.5.
            const double d = row[s].toDouble(1e9);
            const auto n = static_cast<long long>(d);
            if (!row[s].isDouble() || static_cast<double>(n) != d || n < -32768 || n > 65535) {
                error = "modules[" + std::to_string(m) + "][" + std::to_string(s) +
                        "]: expected an integer from -32768 to 65535";
                return false;
            }
            modules[static_cast<std::size_t>(m)][static_cast<std::size_t>(s)] =
                static_cast<std::uint16_t>(n & 0xFFFF);
        }
    }
    return true;
}

bool ReadDeviceNumber(const QJsonObject& root, std::array<std::uint8_t, 4>& number,
                      std::string& error) {
    const QJsonValue v = root.value(QLatin1String("device_number"));
    if (v.isUndefined()) {
        return true;
    }
    // fromHex alone would pass over characters that are not hex digits, so the text is also
    // checked to be exactly eight such digits; "12 34 56 78", for instance, has eleven characters
    // and is rejected.
    const QByteArray bytes = QByteArray::fromHex(v.toString().toLatin1());
    const QString text = v.toString();
    bool ok = text.size() == 8;
    for (QChar c : text) {
        ok = ok && QStringLiteral("0123456789abcdefABCDEF").contains(c);
    }
    if (!v.isString() || !ok || bytes.size() != 4) {
        error = "device_number: expected eight hexadecimal digits";
        return false;
    }
    // Bytes are kept in text order, the inverse of DeviceNumberText: "01AB00FF" gives {0x01, 0xAB,
    // 0x00, 0xFF}.
    for (int i = 0; i < 4; ++i) {
        number[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes[i]);
    }
    return true;
}

} // namespace

// The result starts from a fresh SimState: only the passwords, model and device number are taken
// from base, never its modules or names. Checks run in order and the first error is returned; the
// preset sets are rebuilt from the loaded modules.
LoadResult StateFromJson(const QByteArray& json, const SimState& base) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        return {std::nullopt, "not JSON: " + parseError.errorString().toStdString()};
    }
    if (!doc.isObject()) {
        return {std::nullopt, "expected a JSON object"};
    }
    const QJsonObject root = doc.object();
    SimState s;
    s.PanelPassword = base.PanelPassword;
    s.SystemPassword = base.SystemPassword;
    s.Model = base.Model;
    s.DeviceNumber = base.DeviceNumber;
    std::string error;
    if (root.contains(QLatin1String("model"))) {
        if (!root.value(QLatin1String("model")).isString()) {
            return {std::nullopt, "model: expected a string"};
        }
        s.Model = root.value(QLatin1String("model")).toString().toLatin1().toStdString();
    }
    if (!ReadModules(root, s.Modules, error) ||
        !ReadNames(root, "presets_a", s.PresetNamesA, error) ||
        !ReadNames(root, "presets_b", s.PresetNamesB, error) ||
        !ReadDeviceNumber(root, s.DeviceNumber, error)) {
        return {std::nullopt, error};
    }
    s.FillPresetsFromCurrent();
    return {std::move(s), {}};
}

// Passwords and preset sets are not written. Every module row is written in full, SlotRoom values
// each, as unsigned numbers, so reading the output back restores the same module values.
QByteArray StateToJson(const SimState& state) {
    QJsonObject root;
    root.insert(QLatin1String("model"), QString::fromLatin1(state.Model));
    root.insert(QLatin1String("device_number"), QString::fromStdString(state.DeviceNumberText()));
    QJsonArray modules;
    for (const auto& row : state.Modules) {
        QJsonArray values;
        for (std::uint16_t v : row) {
            values.append(static_cast<int>(v));
        }
        modules.append(values);
    }
    root.insert(QLatin1String("modules"), modules);
    auto names = [](const std::array<std::string, PresetCount>& list) {
        QJsonArray out;
        for (const auto& n : list) {
            out.append(QString::fromLatin1(n));
        }
        return out;
    };
    root.insert(QLatin1String("presets_a"), names(state.PresetNamesA));
    root.insert(QLatin1String("presets_b"), names(state.PresetNamesB));
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace dq5::sim
