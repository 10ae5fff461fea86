// Loading and saving the simulator's state in the dq5ctl read --json layout.

#include "tools/dq5sim/sim_state.h"

#include "sonavel/model/tables.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace dq5::sim {
namespace {

TEST(SimState, DefaultsAreSensible) {
    const SimState s = DefaultState();
    EXPECT_EQ(s.Model, "QOR-DQ5");
    EXPECT_EQ(s.PanelPassword, "1234");
    EXPECT_EQ(s.SystemPassword, "123456");
    EXPECT_EQ(s.Value(0, 7), 360); // an editor start-up value
    EXPECT_EQ(s.PresetNamesA[0], "KTV Standard");
    EXPECT_EQ(s.PresetNamesB[0], "Flat");
    EXPECT_EQ(s.DeviceNumberText(), "12345678");
    // Every name in both lists must be non-empty and no longer than NameLength.
    for (const auto& names : {s.PresetNamesA, s.PresetNamesB}) {
        for (const auto& n : names) {
            EXPECT_FALSE(n.empty());
            EXPECT_LE(n.size(), static_cast<std::size_t>(NameLength));
        }
    }
}

TEST(SimState, FactoryVolumesCanBeRaised) {
    const SimState s = DefaultState();
    // Module 25: normal, maximum and start volume of microphone, music and effect.
    for (int i = 0; i < 3; ++i) {
        // Module 25 holds normal volumes in slots 0 to 2, maximums in 3 to 5 and start volumes in
        // 6 to 8.
        EXPECT_GT(s.Value(25, 3 + i), s.Value(25, i)) << "maximum above the normal volume " << i;
        EXPECT_GE(s.Value(25, i), s.Value(25, 6 + i)) << "start at or below normal " << i;
        EXPECT_LE(s.Value(25, 3 + i), 80);
    }
    for (int m : {0, 3, 4}) {
        EXPECT_EQ(s.Value(m, 0), 20) << "input gain of module " << m << " at 0 dB";
    }
}

TEST(SimState, FactoryEqualisersAreFlat) {
    const SimState s = DefaultState();
    // Only modules 0 to 24 have equaliser bands to check.
    for (int m = 0; m <= 24; ++m) {
        for (int b = 0; b < EqBands[static_cast<std::size_t>(m)]; ++b) {
            for (int k = 0; k < 5; ++k) {
                ASSERT_EQ(s.Value(m, EqSlot(m, b, k)), EqBandDefault(m, b, k))
                    << "module " << m << " band " << b << " k " << k;
            }
        }
    }
}

TEST(SimState, JsonRoundTrip) {
    SimState s = DefaultState();
    s.SetValue(4, 164, 65535);
    s.SetValue(30, 0, 12);
    s.PresetNamesA[3] = "Stage";
    s.DeviceNumber = {0xAB, 0x00, 0x01, 0xFF};
    const QByteArray json = StateToJson(s);
    // Passwords are not written, so after loading they come from the base state, as the 4321 check
    // shows.
    EXPECT_FALSE(json.contains("1234")) << "passwords stay out of the file";

    SimState base = DefaultState();
    base.PanelPassword = "4321";
    const LoadResult r = StateFromJson(json, base);
    ASSERT_TRUE(r.State) << r.Error;
    EXPECT_EQ(r.State->Modules, s.Modules);
    EXPECT_EQ(r.State->PresetNamesA, s.PresetNamesA);
    EXPECT_EQ(r.State->PresetNamesB, s.PresetNamesB);
    // The device number is rendered as eight upper-case hex digits.
    EXPECT_EQ(r.State->DeviceNumberText(), "AB0001FF");
    EXPECT_EQ(r.State->PanelPassword, "4321");
    // Loading fills the stored presets of list A with the loaded modules.
    EXPECT_EQ(r.State->PresetSetsA[7], s.Modules) << "stored presets start as the loaded state";
}

TEST(SimState, ShortFileLeavesTheRestZero) {
    const LoadResult r =
        StateFromJson(R"({"modules":[[1,2,-1]],"presets_b":["x"]})", DefaultState());
    ASSERT_TRUE(r.State) << r.Error;
    // A value of -1 is stored as 65535, the 16-bit wrap.
    EXPECT_EQ(r.State->Value(0, 2), 65535);
    // Cells the file leaves out become 0, not the default values, while the model still comes from
    // the base state.
    EXPECT_EQ(r.State->Value(0, 7), 0);
    EXPECT_EQ(r.State->PresetNamesB[0], "x");
    EXPECT_EQ(r.State->PresetNamesB[1], "");
    EXPECT_EQ(r.State->Model, "QOR-DQ5");
}

TEST(SimState, BadFilesAreRefusedWithAReason) {
    const struct {
        const char* Json;
        const char* Error;
    } cases[] = {
        {"[1,2]", "expected a JSON object"},
        {"{", "not JSON"},
        {R"({"modules":[[70000]]})", "modules[0][0]"},
        {R"({"modules":[[1.5]]})", "modules[0][0]"},
        {R"({"modules":[["1"]]})", "modules[0][0]"},
        {R"({"device_number":"12345"})", "device_number"},
        {R"({"device_number":"1234567G"})", "device_number"},
        {R"({"presets_a":[1]})", "presets_a"},
        {R"({"model":7})", "model"},
    };
    for (const auto& c : cases) {
        const LoadResult r = StateFromJson(c.Json, DefaultState());
        EXPECT_FALSE(r.State) << c.Json;
        // The error only has to contain the offending key or path. Out-of-range, fractional and
        // string values all name the cell; the device number must be eight hex digits, so five
        // characters or a G are refused.
        EXPECT_NE(r.Error.find(c.Error), std::string::npos) << c.Json << " -> " << r.Error;
    }
}

} // namespace
} // namespace dq5::sim
