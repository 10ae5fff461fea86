// dq5sim end to end: the program is started and spoken to over TCP loopback,
// its pseudo-terminal and its HID socket, by the project's own link code (frame
// builders, receive parser, send path and link lifecycle) and Flashwell's
// update protocol, driven tick by tick.

#include "flashwell/core/command.h"
#include "sonavel/link/frame.h"
#include "sonavel/link/link_lifecycle.h"
#include "sonavel/model/tables.h"
#include "tests/common/sim_fixture.h"
#include "tools/dq5sim/sim_state.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <ostream>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace dq5 {
namespace {

using Clock = std::chrono::steady_clock;

using test::SimLog;
using test::SimProcess;
using test::TestDir;

// One file descriptor as a transport of the send path.
class FdTransport final : public Transport {
public:
    // With hid_ false, WriteReport sends nothing; only the HID transport carries reports.
    explicit FdTransport(bool hid) : hid_(hid) {}
    ~FdTransport() override { Close(); }
    bool IsOpen() const override { return Fd >= 0; }
    // One write per call. A short write or an error is ignored, and the status is always
    // default-constructed.
    WriteStatus WriteBytes(std::span<const std::uint8_t> b) override {
        if (Fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(Fd, b.data(), b.size());
        }
        return {};
    }
    // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE in the test process.
    WriteStatus WriteReport(std::span<const std::uint8_t> report) override {
        // The HID socket carries the report without its id.
        if (Fd >= 0 && hid_ && !report.empty()) {
            ::send(Fd, report.data() + 1, report.size() - 1, MSG_NOSIGNAL);
        }
        return {};
    }
    // Close can be called more than once: Fd returns to -1, so IsOpen reports false and later
    // writes do nothing.
    void Close() {
        if (Fd >= 0) {
            ::close(Fd);
            Fd = -1;
        }
    }
    // Public so that Pc's driver methods can open the descriptor directly and Pump can poll it.
    int Fd = -1;

private:
    bool hid_;
};

// Returns -1 when the connect fails. snprintf cuts a path longer than sun_path down to size.
int ConnectHid(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // SOCK_SEQPACKET keeps message boundaries, so each recv gives exactly one report.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The PC side: the project's link lifecycle with a small owner and a driver
// that opens plain descriptors. Timers are ticked by Run().
class Pc final : public LinkObserver, public LinkDriver {
public:
    // Registers the three transports with the send path and makes this object the driver. lc is
    // declared after Store, Data and the transports, so those are built before lc.
    Pc() {
        lc.Sender().SetTransport(CommType::Hid, &hid);
        lc.Sender().SetTransport(CommType::Serial, &serial);
        lc.Sender().SetTransport(CommType::Tcp, &tcp);
        lc.SetDriver(*this);
    }

    // Starts a link on one transport of the simulator.
    void Link(CommType t, const QJsonObject& ep) {
        // Only limits the link to the transport under test.
        LinkSettings s;
        s.Only = t;
        if (t == CommType::Tcp) {
            s.TcpHost = "127.0.0.1";
            s.TcpPort = std::to_string(ep.value("tcp_port").toInt());
            lc.Configure(s);
            // TCP and serial start with the link button. HID instead starts when the device list
            // reports the socket as a device with the DQ5 vendor and product ids.
            lc.LinkBtnClick(true);
        } else if (t == CommType::Serial) {
            s.SerialPorts = {ep.value("pty").toString().toStdString()};
            s.SerialIndex = 0;
            lc.Configure(s);
            lc.LinkBtnClick(true);
        } else {
            HidDeviceInfo dev;
            dev.Path = ep.value("hid_socket").toString().toStdString();
            dev.VendorId = Dq5VendorId;
            dev.ProductId = Dq5ProductId;
            dev.ProductName = "DQ5 (simulated)";
            lc.Configure(s);
            lc.HidCtlDeviceChange({dev});
        }
    }

    // Ticks the running timers and delivers replies until `done` or the time is up.
    bool Run(const std::function<bool()>& done, double seconds = 30.0) {
        // Each pass ticks at most one timer, in the order timer 2, timer 1, hold, and then pumps
        // replies. done() is checked once more after the deadline, so a condition met at the last
        // moment still counts.
        const auto deadline =
            Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!done() && Clock::now() < deadline) {
            if (timer2_) {
                lc.Timer2Timer();
            } else if (timer1_) {
                lc.Timer1Timer();
            } else if (hold_) {
                lc.HoldTimerTimer();
            }
            Pump();
        }
        return done();
    }

    // Checks is cleared first, so a step of the same mode that finished earlier cannot end the
    // wait at once.
    bool RunUntilCheck(CheckMode mode, double seconds = 30.0) {
        Checks.clear();
        return Run([&] { return std::find(Checks.begin(), Checks.end(), mode) != Checks.end(); },
                   seconds);
    }

    // LinkObserver
    void WrongModel() override { NewVersionNotice = true; }
    // Every finished step is recorded in order. RunUntilCheck searches this list.
    void StepDone(CheckMode mode) override { Checks.push_back(mode); }
    // LinkDriver
    void SetTimer1(bool on) override { timer1_ = on; }
    void SetTimer2(bool on) override { timer2_ = on; }
    // The interval is ignored, because Run ticks as fast as replies arrive.
    void SetTimer2Interval(int) override {}
    void SetHoldTimer(bool on) override { hold_ = on; }
    // Any earlier HID descriptor is closed before the new connect.
    bool OpenHid(const HidDeviceInfo& dev) override {
        hid.Close();
        hid.Fd = ConnectHid(dev.Path);
        return hid.Fd >= 0;
    }
    bool OpenSerial(const std::string& name) override {
        serial.Close();
        serial.Fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (serial.Fd < 0) {
            return false;
        }
        // Raw mode lets frame bytes pass the pty unchanged, with no echo or line editing.
        termios tio{};
        ::tcgetattr(serial.Fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(serial.Fd, TCSANOW, &tio);
        return true;
    }
    void CloseSerial() override { serial.Close(); }
    // A blocking connect. On failure the descriptor goes back to -1, and the lifecycle sees that
    // through IsOpen.
    void ConnectTcp(const std::string& host, std::uint16_t port) override {
        tcp.Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
        if (::connect(tcp.Fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            tcp.Close();
        }
    }
    void CloseTcp() override { tcp.Close(); }

    // The store and Data that lc fills from replies. The tests compare them with the simulator's
    // state.
    ParameterStore Store;
    FdTransport hid{true};
    FdTransport serial{false};
    FdTransport tcp{false};
    ProcessorData Data;
    LinkLifecycle lc{Store, Data, *this};
    // The steps finished since RunUntilCheck last cleared the list.
    std::vector<CheckMode> Checks;
    bool NewVersionNotice = false;

private:
    // Delivers what arrives; waits a little after the last unit so that the
    // second frame of a two-frame reply lands before the next tick.
    void Pump() {
        // The first poll waits 100 ms. After each delivery the wait is 10 ms, or 60 ms while timer
        // 2 runs at step 35 or 41. Pump returns at the first timeout, or when no descriptor is
        // open.
        int wait = 100;
        for (;;) {
            std::vector<pollfd> fds;
            for (FdTransport* t : {&hid, &serial, &tcp}) {
                if (t->Fd >= 0) {
                    fds.push_back({t->Fd, POLLIN, 0});
                }
            }
            if (fds.empty() || ::poll(fds.data(), fds.size(), wait) <= 0) {
                return;
            }
            for (const pollfd& p : fds) {
                // POLLHUP is delivered as well, so read returns 0 and HID or TCP closes its
                // descriptor.
                if ((p.revents & (POLLIN | POLLHUP)) != 0) {
                    Deliver(p.fd);
                }
            }
            const bool pairPending = timer2_ && (lc.StepPos() == 35 || lc.StepPos() == 41);
            wait = pairPending ? 60 : 10;
        }
    }

    // Reads up to 512 bytes, and n <= 0 gives an empty span. An end or error on HID or TCP closes
    // that transport. On serial a zero read is dropped and the descriptor stays open.
    void Deliver(int fd) {
        std::uint8_t buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        const std::span<const std::uint8_t> data(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (fd == hid.Fd) {
            n > 0 ? lc.Parser().HidCtlDeviceData(data) : hid.Close();
        } else if (fd == serial.Fd) {
            if (n > 0) {
                lc.Parser().ComPortRxChar(data);
            }
        } else if (fd == tcp.Fd) {
            n > 0 ? lc.Parser().ClientSocket1Read(data) : tcp.Close();
        }
    }

    bool timer1_ = false;
    bool timer2_ = false;
    bool hold_ = false;
};

// "module_read 3/25", "name_read a 7", "system_read 21", ... in arrival order.
std::vector<std::string> RequestTrail(const std::vector<QJsonObject>& reqs) {
    std::vector<std::string> out;
    for (const auto& o : reqs) {
        const std::string r = o.value("request").toString().toStdString();
        if (r == "module_read") {
            out.push_back(r + " " + std::to_string(o.value("target_module").toInt()) + "/" +
                          std::to_string(o.value("target_slot").toInt()));
        } else if (r == "name_read") {
            out.push_back(r + " " + std::to_string(o.value("slot").toInt()) + " " +
                          std::to_string(o.value("index").toInt()));
        } else if (r == "system_read" || r == "password_read" || r == "device_read") {
            out.push_back("system_read " + std::to_string(o.value("slot").toInt()));
        } else if (!r.empty() && r != "status_poll") {
            out.push_back(r);
        }
    }
    return out;
}

// What a full read asks for, in its order.
std::vector<std::string> FullReadTrail(bool hid, int first = 0, int last = 25, bool names = true) {
    std::vector<std::string> out;
    for (int m = first; m <= last; ++m) {
        const int blocks = hid ? HidBlockCount(m) : 1;
        for (int b = 0; b < blocks; ++b) {
            out.push_back("module_read " + std::to_string(m) + "/" + std::to_string(25 * b));
        }
    }
    if (!names) {
        return out;
    }
    for (int i = 0; i < 16; ++i) {
        out.push_back("name_read 0 " + std::to_string(i));
    }
    for (int s : {1, 2, 3, 4, 5, 21}) {
        out.push_back("system_read " + std::to_string(s));
    }
    for (int i = 0; i < 16; ++i) {
        out.push_back("name_read 32 " + std::to_string(i));
    }
    for (int s : {33, 34, 20, 24}) {
        out.push_back("system_read " + std::to_string(s));
    }
    return out;
}

// Removes trailing spaces only, because the names read back from the device come padded.
std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

// A fixed seed gives the same random value for every slot of every module, which keeps failures
// repeatable.
sim::SimState RandomState(unsigned seed) {
    std::mt19937 rng(seed);
    sim::SimState s = sim::DefaultState();
    for (int m = 0; m < ModuleCount; ++m) {
        for (int slot = 0; slot < SlotCount[static_cast<std::size_t>(m)]; ++slot) {
            s.SetValue(m, slot, static_cast<std::uint16_t>(rng() & 0xFFFF));
        }
    }
    // The preset selections are read back as plain values; keep them in range.
    s.SetValue(30, 2, 4);
    // Overrides the random value at 30/34, the same as at 30/2 just above.
    s.SetValue(30, 34, 9);
    for (int i = 0; i < sim::PresetCount; ++i) {
        // List A names vary with the seed. List B names depend only on the index.
        s.PresetNamesA[static_cast<std::size_t>(i)] = "Room " + std::to_string(rng() % 1000);
        s.PresetNamesB[static_cast<std::size_t>(i)] = "Voice " + std::to_string(i);
    }
    s.DeviceNumber = {0xC0, 0xFF, 0xEE, 0x42};
    return s;
}

// True only when the file opens and every byte is written.
bool WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A failure is recorded, and a default SimState is returned so the caller can go on comparing.
sim::SimState ReadStateFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    auto r = sim::StateFromJson(f.readAll(), sim::DefaultState());
    EXPECT_TRUE(r.State) << r.Error;
    return r.State.value_or(sim::SimState{});
}

struct TransportCase {
    const char* Name;
    CommType Type;
};
// Lets gtest print the transport name in failure messages.
void PrintTo(const TransportCase& c, std::ostream* os) {
    *os << c.Name;
}

// Runs each test once for each transport in the instantiation below, with a simulator and a Pc of
// its own.
class SimE2e : public test::SimTest, public ::testing::WithParamInterface<TransportCase> {
protected:
    // Starts dq5sim with the endpoint this test uses plus `extra`.
    void StartSim(QStringList extra) {
        // Port 0 lets the simulator choose a TCP port. The other transports turn TCP off and use a
        // pty or a HID socket in the test directory.
        QStringList args;
        if (GetParam().Type == CommType::Tcp) {
            args << "--tcp-port"
                 << "0";
        } else {
            args << "--no-tcp";
            if (GetParam().Type == CommType::Serial) {
                args << "--pty";
            } else {
                args << "--hid-socket" << dir.File("hid.sock");
            }
        }
        test::SimTest::StartSim(args + extra);
    }
    bool LinkOnline() {
        pc.Link(GetParam().Type, sim.Endpoints());
        // The link counts as up once the lifecycle reports Online within the default 30 seconds.
        return pc.Run([this] { return pc.lc.Online(); });
    }
    bool Hid() const { return GetParam().Type == CommType::Hid; }

    Pc pc;
};

TEST_P(SimE2e, FullReadReturnsTheSimulatorsState) {
    const sim::SimState state = RandomState(7);
    ASSERT_TRUE(WriteFile(dir.File("state.json"), sim::StateToJson(state)));
    StartSim({"--state", dir.File("state.json")});
    ASSERT_TRUE(LinkOnline());

    // Modules 0 to 25 must match slot by slot. The module and slot in the message point to the
    // first mismatch.
    for (int m = 0; m <= 25; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            ASSERT_EQ(pc.Store.DeviceValue(MakeAddr(m, s)), state.Value(m, s)) << m << "/" << s;
        }
    }
    // The system values the read asks for one by one.
    for (int s : {1, 2, 3, 4, 20, 21, 24, 33, 34}) {
        EXPECT_EQ(pc.Store.DeviceValue(MakeAddr(30, s)), state.Value(30, s)) << "30/" << s;
    }
    for (int i = 0; i < sim::PresetCount; ++i) {
        EXPECT_EQ(Trim(pc.Data.PresetNamesA[static_cast<std::size_t>(i)]),
                  state.PresetNamesA[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Trim(pc.Data.PresetNamesB[static_cast<std::size_t>(i)]),
                  state.PresetNamesB[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(pc.Data.DeviceNumber, "C0FFEE42");
    EXPECT_EQ(pc.Data.PanelPassword, "1234");
    EXPECT_EQ(pc.Data.SysPassword, "123456");

    // A link first sends identity and identity_echo, and then the full read in the order
    // FullReadTrail gives.
    std::vector<std::string> want{"identity", "identity_echo"};
    const auto read = FullReadTrail(Hid());
    want.insert(want.end(), read.begin(), read.end());
    EXPECT_EQ(RequestTrail(Received()), want);
}

TEST_P(SimE2e, FullWriteReachesTheSimulator) {
    StartSim({"--state-out", dir.File("out.json")});
    ASSERT_TRUE(LinkOnline());
    std::mt19937 rng(11);
    // Random values are set for modules 0 to 28, and WriteAll sends them. The wait ends when the
    // lifecycle is back Online.
    for (int m = 0; m <= 28; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            pc.Store.SetDeviceValue(MakeAddr(m, s), static_cast<HighLowData>(rng() & 0xFFFF));
        }
    }
    pc.lc.DisCheckWindow(CheckMode::WriteAll);
    ASSERT_TRUE(pc.RunUntilCheck(CheckMode::Online));
    // Stopping the simulator makes it write the --state-out file that is compared below.
    pc.lc.LinkBtnClick(false); // leaving notice
    ASSERT_EQ(sim.Stop(), 0);

    const sim::SimState out = ReadStateFile(dir.File("out.json"));
    for (int m = 0; m <= 28; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            ASSERT_EQ(out.Value(m, s), pc.Store.DeviceValue(MakeAddr(m, s))) << m << "/" << s;
        }
    }
    const auto trail = RequestTrail(Received());
    ASSERT_GE(trail.size(), 2u);
    // After the write, module 25 is read once more before the leave.
    EXPECT_EQ(trail[trail.size() - 2], "module_read 25/0") << "final check after the write";
    EXPECT_EQ(trail.back(), "leave");
}

TEST_P(SimE2e, PresetStoreAndRecall) {
    StartSim({});
    ASSERT_TRUE(LinkOnline());
    // The text is the preset index as one byte, then a NUL byte, then the name. ExpectAnswer comes
    // before the send, so the reply is taken as the store's answer.
    auto store = [this](ModuleAddr addr, int index, const std::string& name, CheckMode mode) {
        std::string text{static_cast<char>(index), '\0'};
        pc.lc.ExpectAnswer();
        pc.lc.Sender().SendStrData(addr, text + name);
        pc.lc.ArmPresetStore(mode);
        return pc.RunUntilCheck(mode);
    };
    // A change is finished when the lifecycle flags the acknowledgement.
    auto change = [this](ModuleAddr addr, int value) {
        pc.lc.Send().SendDatatoMCU(Selection{}, addr, value);
        return pc.Run([this] { return pc.lc.Flags().AckReady; });
    };

    // List A: the whole state, names re-read after the recall.
    const int before = pc.Store.DeviceValue(MakeAddr(25, 3));
    ASSERT_TRUE(store(PresetSaveNameA, 3, "Stage", CheckMode::SavedA));
    // The value is changed after the store, so the recall must bring back the value from before.
    ASSERT_TRUE(change(MakeAddr(25, 3), before + 1));
    ASSERT_EQ(pc.Store.DeviceValue(MakeAddr(25, 3)), before + 1);
    pc.lc.Send().SendDatatoMCU(Selection{}, PresetRecallA, 3);
    ASSERT_TRUE(pc.RunUntilCheck(CheckMode::Online));
    EXPECT_EQ(pc.Store.DeviceValue(MakeAddr(25, 3)), before);
    EXPECT_EQ(pc.Store.DeviceValue(PresetRecallA), 3);
    EXPECT_EQ(Trim(pc.Data.PresetNamesA[3]), "Stage");

    // List B: modules 22 to 24 only, and only they are read again.
    const int hint = pc.Store.DeviceValue(MakeAddr(22, 3));
    ASSERT_TRUE(store(PresetSaveNameB, 1, "Vox", CheckMode::SavedB));
    ASSERT_TRUE(change(MakeAddr(22, 3), hint + 5));
    ASSERT_TRUE(change(MakeAddr(25, 3), before + 2));
    // Requests before this point are dropped below, so only the recall of list B is checked.
    const std::size_t mark = Received().size();
    pc.lc.Send().SendDatatoMCU(Selection{}, PresetRecallB, 1);
    ASSERT_TRUE(pc.RunUntilCheck(CheckMode::Online));
    EXPECT_EQ(pc.Store.DeviceValue(MakeAddr(22, 3)), hint);
    // Module 25 keeps its changed value, because list B covers modules 22 to 24 only.
    EXPECT_EQ(pc.Store.DeviceValue(MakeAddr(25, 3)), before + 2);

    auto reqs = Received();
    reqs.erase(reqs.begin(), reqs.begin() + static_cast<long>(mark));
    std::vector<std::string> want{"preset_recall"};
    // The recall of list B reads modules 22 to 24 again and reads no names.
    const auto reread = FullReadTrail(Hid(), 22, 24, false);
    want.insert(want.end(), reread.begin(), reread.end());
    EXPECT_EQ(RequestTrail(reqs), want);
}

// The editor's equaliser reset sends 1 to 26/EqResetSlot[m]; the processor resets the
// same bands, so reading it again does not bring the old ones back. The main right
// channel shares one command between its scenes: the dance scene's module goes.
TEST_P(SimE2e, EqResetCommandSurvivesAReRead) {
    // The gain slot is the same in modules 10 and 11, the two scenes of the main right channel.
    const int gain = EqSlot(10, 3, 2);
    sim::SimState state = sim::DefaultState();
    state.SetValue(10, gain, 170); // +10 dB in both scenes of the main right channel
    state.SetValue(11, gain, 170);
    state.SetValue(0, 86, 1); // dance
    ASSERT_TRUE(WriteFile(dir.File("state.json"), sim::StateToJson(state)));
    StartSim({"--state", dir.File("state.json")});
    ASSERT_TRUE(LinkOnline());
    ASSERT_EQ(pc.Store.DeviceValue(MakeAddr(11, gain)), 170);
    // Module 26 is not remapped: the editor address is the device address.
    pc.lc.Send().SendDatatoMCU(Selection{}, MakeAddr(26, EqResetSlot[11]), 1);
    ASSERT_TRUE(pc.Run([this] { return pc.lc.Flags().AckReady; }));
    // RecallA is used to read the whole device again after the reset.
    pc.lc.DisCheckWindow(CheckMode::RecallA); // read everything again
    ASSERT_TRUE(pc.RunUntilCheck(CheckMode::Online));
    // After the re-read, the dance scene's band has the default value from EqBandDefault.
    EXPECT_EQ(pc.Store.DeviceValue(MakeAddr(11, gain)), EqBandDefault(11, 3, 2));
    EXPECT_EQ(pc.Store.DeviceValue(MakeAddr(10, gain)), 170) << "the sing scene keeps its bands";
}

TEST_P(SimE2e, WrongModelEndsTheSearch) {
    // The simulator reports another model, so the search ends in GiveUp and the identity is never
    // echoed.
    StartSim({"--model", "QOR-DQ4"});
    pc.Link(GetParam().Type, sim.Endpoints());
    ASSERT_TRUE(pc.RunUntilCheck(CheckMode::GiveUp));
    EXPECT_TRUE(pc.NewVersionNotice);
    EXPECT_FALSE(pc.lc.Online());
    const auto trail = RequestTrail(Received());
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "identity_echo"), 0);
}

// The third argument gives the test names Tcp, Pty and Hid.
INSTANTIATE_TEST_SUITE_P(Transports, SimE2e,
                         ::testing::Values(TransportCase{"Tcp", CommType::Tcp},
                                           TransportCase{"Pty", CommType::Serial},
                                           TransportCase{"Hid", CommType::Hid}),
                         [](const auto& param) { return std::string(param.param.Name); });

// The shared fixture: a program that cannot start says so, and a stop ends the
// program the way a user does, so it writes its final state.
TEST(SimFixture, AFailedStartSaysWhyAndStopEndsTheProgramCleanly) {
    SimProcess bad;
    // An unknown option must stop the start and leave an error text.
    EXPECT_FALSE(bad.Start({"--no-such-option"}));
    EXPECT_FALSE(bad.Error().isEmpty());
    EXPECT_FALSE(bad.Running());

    TestDir dir;
    SimProcess sim;
    // With port 0 the fixture reports the port the simulator chose, and the address on loopback.
    ASSERT_TRUE(sim.Start({"--tcp-port", "0", "--state-out", dir.File("out.json")}))
        << sim.Error().toStdString();
    EXPECT_TRUE(sim.Running());
    EXPECT_GT(sim.TcpPort(), 0);
    EXPECT_EQ(sim.TcpAddress(), "127.0.0.1:" + QString::number(sim.TcpPort()));
    // Exit code 0 from Stop, and the out file written, show that the program ended as it does for
    // a user.
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_FALSE(sim.Running());
    EXPECT_TRUE(QFile::exists(dir.File("out.json")));
}

// A corrupted reply is asked for again and the read still ends right.
using SimE2eFaults = test::SimTest;
TEST_F(SimE2eFaults, CorruptedRepliesAreRequestedAgain) {
    const sim::SimState state = RandomState(3);
    ASSERT_TRUE(WriteFile(dir.File("state.json"), sim::StateToJson(state)));
    // --corrupt-every 9 damages replies over the pty, so the read must ask again and still end
    // with the right values.
    StartSim(
        {"--tcp-port", "0", "--pty", "--corrupt-every", "9", "--state", dir.File("state.json")});
    Pc pc;
    pc.Link(CommType::Serial, sim.Endpoints());
    ASSERT_TRUE(pc.Run([&] { return pc.lc.Online(); }));
    for (int m = 0; m <= 25; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            ASSERT_EQ(pc.Store.DeviceValue(MakeAddr(m, s)), state.Value(m, s)) << m << "/" << s;
        }
    }
    const auto trail = RequestTrail(Received());
    // A read with no repeats sends the full-read trail plus identity and identity_echo. More than
    // that means some requests were repeated.
    EXPECT_GT(trail.size(), FullReadTrail(false).size() + 2) << "some requests were repeated";
}

// Over TCP the editor takes each received chunk as one unit: the two frames of
// a pair leave separately, the second a few milliseconds after the first, and
// an injected delay holds the whole reply back.
using SimE2eTcp = test::SimTest;
TEST_F(SimE2eTcp, PairedRepliesLeaveAsSeparateUnits) {
    StartSim({"--tcp-port", "0", "--delay-ms", "30"});
    Pc pc;
    pc.ConnectTcp("127.0.0.1", static_cast<std::uint16_t>(sim.TcpPort()));
    ASSERT_GE(pc.tcp.Fd, 0);
    // A read of 30/24, written straight to the socket without the link lifecycle.
    const auto request = BuildPacket(ReadMode, 7704, {}).value(); // 30/24
    ASSERT_EQ(::write(pc.tcp.Fd, request.data(), request.size()),
              static_cast<ssize_t>(request.size()));
    std::vector<std::uint8_t> got;
    const auto hang = Clock::now() + std::chrono::seconds(5); // a guard only
    // The reply is a 9-byte frame followed by an 11-byte frame. The five-second limit only stops a
    // hang.
    while (got.size() < 9 + 11 && Clock::now() < hang) {
        pollfd p{pc.tcp.Fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            std::uint8_t buf[64];
            const ssize_t n = ::read(pc.tcp.Fd, buf, sizeof buf);
            ASSERT_GT(n, 0);
            got.insert(got.end(), buf, buf + n);
        }
    }
    // Each frame must carry a valid checksum of its own. Byte 5 is checked in both frames.
    ASSERT_EQ(got.size(), 20u);
    EXPECT_TRUE(ChecksumOk(std::span(got).first(9)));
    EXPECT_TRUE(ChecksumOk(std::span(got).subspan(9)));
    EXPECT_EQ(got[5], 24);
    EXPECT_EQ(got[9 + 5], 64);

    // The spacing as the simulator's own log records it, on its own clock: a unit
    // leaves only once due (to half a millisecond), so this holds on any machine.
    const auto received = SimLog(LogPath(), "rx");
    ASSERT_EQ(received.size(), 1u);
    const double requestAt = received[0].value("elapsed_ms").toDouble();
    std::vector<double> sentAt;
    for (const QJsonObject& o : SimLog(LogPath(), "tx")) {
        sentAt.push_back(o.value("elapsed_ms").toDouble());
    }
    ASSERT_EQ(sentAt.size(), 2u);
    // 29.5 allows for the half millisecond of rounding on the 30 ms injected delay.
    EXPECT_GE(sentAt[0] - requestAt, 29.5) << "the injected delay holds the reply back";
    EXPECT_GE(sentAt[1] - sentAt[0], 4.0) << "the second frame leaves on its own";
}

// Firmware update over the HID socket with Flashwell's own protocol code.
class UpdateHost final : public flashwell::IHidWriter, public flashwell::IDialogMessages {
public:
    bool IsOpen() const override { return Fd >= 0; }
    // Strips the report id byte before sending and counts each report, whether or not the send
    // succeeds.
    bool WriteReport(const std::uint8_t* report, std::size_t length) override {
        ++Written;
        return ::send(Fd, report + 1, length - 1, MSG_NOSIGNAL) >= 0;
    }
    // A resend request queues the image again from the protocol's current position.
    void SendHidMessage(unsigned message) override {
        Messages.push_back(message);
        if (message == flashwell::WM_HID_RESEND) {
            Command->QueueImage(flashwell::g_nCurrentPos.load());
        }
    }
    // Sends queued reports one by one and hands each answer to OnReceive.
    bool Drain(double seconds) {
        const auto deadline =
            Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (Command->Queue().GetCount() > 0 && Clock::now() < deadline) {
            Command->SendTick();
            pollfd p{Fd, POLLIN, 0};
            if (::poll(&p, 1, 200) > 0) {
                // report[0] stays 0 as the report id, and the 64 bytes received follow it.
                std::uint8_t report[65] = {};
                const ssize_t n = ::recv(Fd, report + 1, 64, 0);
                if (n <= 0) {
                    return false;
                }
                Command->OnReceive(report, sizeof report);
            }
        }
        // Success means every queued report was sent within the time limit.
        return Command->Queue().GetCount() == 0;
    }
    int Fd = -1;
    int Written = 0;
    flashwell::CCommand* Command = nullptr;
    std::vector<unsigned> Messages;
};

using SimE2eUpdate = test::SimTest;
TEST_F(SimE2eUpdate, FirmwareUpdateOverHidWithOneRepetition) {
    StartSim({"--no-tcp", "--hid-socket", dir.File("hid.sock"), "--repeat-at", "1", "--image-out",
              dir.File("image.bin")});
    // The protocol keeps global state, so it is reset before the test and again at the end, to
    // keep other tests out of it.
    flashwell::ResetLinkState();
    flashwell::CCommand command;
    UpdateHost host;
    host.Fd = ConnectHid(dir.File("hid.sock").toStdString());
    ASSERT_GE(host.Fd, 0);
    host.Command = &command;
    command.SetDevice(&host);
    command.SetDialog(&host);

    ASSERT_TRUE(command.QueueCommand(flashwell::kCmdReadCoreVersions));
    ASSERT_TRUE(host.Drain(5));
    ASSERT_TRUE(flashwell::g_bConnected.load());
    EXPECT_EQ(flashwell::KernelVersionText(flashwell::ReplyText()), "V1.2.0");

    // A 2500-byte image of seeded random bytes.
    auto image = std::make_shared<flashwell::ImageBytes>(2500);
    std::mt19937 rng(5);
    for (auto& b : *image) {
        b = static_cast<std::uint8_t>(rng());
    }
    command.SetImage(image);
    // The global image size must be set before the update starts.
    flashwell::g_nImageSize = static_cast<std::uint32_t>(image->size());
    ASSERT_TRUE(command.QueueCommand(flashwell::kCmdUpdateStart));
    ASSERT_TRUE(host.Drain(5));
    // The image is queued from offset 0. --repeat-at 1 makes the simulator ask for one resend on
    // the way.
    ASSERT_TRUE(command.QueueImage(0));
    ASSERT_TRUE(host.Drain(20));
    ASSERT_TRUE(command.QueueCommand(flashwell::kCmdUpdateJumpApp));
    ASSERT_TRUE(host.Drain(5));
    EXPECT_EQ(std::count(host.Messages.begin(), host.Messages.end(), flashwell::WM_HID_RESEND), 1);
    ::close(host.Fd);
    ASSERT_EQ(sim.Stop(), 0);

    QFile f(dir.File("image.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    flashwell::ImageBytes want = *image;
    // The stored image is expected to be the sent bytes with zero bytes after them, up to 3 KiB.
    want.resize(3 * 1024, 0);
    EXPECT_EQ(flashwell::ImageBytes(got.begin(), got.end()), want);
    flashwell::ResetLinkState();
}

} // namespace
} // namespace dq5
