// A stand-in for hidapi that talks to a simulated processor over a Unix
// SOCK_SEQPACKET socket. One packet per report, without the report id.
#include <hidapi.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>

// Each hidapi entry point is exported as an unmangled C symbol visible from the shared object, so
// callers resolve the hidapi names here.
#define HIDSIM_EXPORT extern "C" __attribute__((visibility("default")))

// The handle behind hid_device. It holds the connected socket, the blocking mode that hid_read
// uses, and the last error text that hid_error returns for this device.
struct hid_device_ {
    int fd = -1;
    bool nonblocking = false;
    std::wstring error;
};

namespace {

// The device's own ids, kept apart from the programs' copy on purpose: a wrong id
// on the PC side must fail against the simulated device as it would against a real one.
constexpr unsigned short kVendorId = 0x1984;
constexpr unsigned short kProductId = 0x0419;
constexpr const wchar_t* kProduct = L"DQ5 (simulated)";
constexpr const wchar_t* kManufacturer = L"DQ5";
constexpr const wchar_t* kSerial = L"SIM0001";
constexpr const char* kPathPrefix = "hidsim:";
// Size of the buffer for one received packet. Larger SEQPACKET records are cut to this size by
// recv, and the rest is discarded.
constexpr std::size_t kMaxPacket = 1024;

// Errors that have no device go to one shared text guarded by this mutex, since calls may come
// from several threads.
std::mutex g_errorMutex;
std::wstring g_globalError;

void SetGlobalError(const std::wstring& text) {
    std::lock_guard lock(g_errorMutex);
    g_globalError = text;
}

// Each byte becomes one wide character, which leaves ASCII error text unchanged.
std::wstring Widen(const char* text) {
    std::wstring out;
    for (const char* p = text; *p != '\0'; ++p) {
        out.push_back(static_cast<unsigned char>(*p));
    }
    return out;
}

const char* SocketPath() {
    const char* path = std::getenv("DQ5_HIDSIM_SOCKET");
    // An empty variable counts as unset, so the device is treated as absent.
    return (path != nullptr && *path != '\0') ? path : nullptr;
}

// Connects to the simulated processor; -1 when nobody is listening.
int ConnectTo(const char* path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero, so a path exactly as long as the field
    // is rejected too.
    if (std::strlen(path) >= sizeof(addr.sun_path)) {
        SetGlobalError(L"socket path too long");
        return -1;
    }
    std::strncpy(addr.sun_path, path, sizeof(addr.sun_path) - 1);
    // SOCK_SEQPACKET keeps each report a separate message with its boundary. SOCK_CLOEXEC keeps
    // the descriptor out of child processes.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetGlobalError(Widen(std::strerror(errno)));
        return -1;
    }
    // If connect fails, the socket is closed before returning, so no descriptor is leaked.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        SetGlobalError(Widen(std::strerror(errno)));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Matches(unsigned short vendorId, unsigned short productId) {
    // Zero acts as a wildcard for either id, as in hidapi, so hid_enumerate(0, 0) finds the
    // simulated device.
    return (vendorId == 0 || vendorId == kVendorId) && (productId == 0 || productId == kProductId);
}

hid_device* OpenSocket(const char* path) {
    const int fd = ConnectTo(path);
    if (fd < 0) {
        return nullptr;
    }
    // The caller owns the handle until hid_close, which closes the socket and deletes it.
    auto* dev = new hid_device_;
    dev->fd = fd;
    return dev;
}

int CopyString(const wchar_t* text, wchar_t* out, std::size_t maxlen) {
    if (out == nullptr || maxlen == 0) {
        return -1;
    }
    // wcsncpy adds no terminator when the text fills the buffer, so the last slot is forced to
    // zero; "SIM0001" copied into maxlen 4 gives "SIM".
    std::wcsncpy(out, text, maxlen);
    out[maxlen - 1] = L'\0';
    return 0;
}

} // namespace

// There is nothing to set up, because each open finds its socket through the environment.
HIDSIM_EXPORT int hid_init(void) {
    return 0;
}

HIDSIM_EXPORT int hid_exit(void) {
    return 0;
}

HIDSIM_EXPORT struct hid_device_info* hid_enumerate(unsigned short vendor_id,
                                                    unsigned short product_id) {
    const char* path = SocketPath();
    if (path == nullptr || !Matches(vendor_id, product_id)) {
        return nullptr;
    }
    // The device is "plugged in" only while the processor accepts connections.
    const int fd = ConnectTo(path);
    if (fd < 0) {
        return nullptr;
    }
    ::close(fd);
    // calloc leaves next and every unset field at zero, so the list holds exactly one entry. The
    // caller frees it with hid_free_enumeration.
    auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    if (info == nullptr) {
        return nullptr;
    }
    // The "hidsim:" prefix lets hid_open_path recognise a simulated path and strip the prefix
    // again.
    const std::string fullPath = std::string(kPathPrefix) + path;
    info->path = ::strdup(fullPath.c_str());
    info->vendor_id = kVendorId;
    info->product_id = kProductId;
    info->serial_number = ::wcsdup(kSerial);
    info->release_number = 0x0100;
    info->manufacturer_string = ::wcsdup(kManufacturer);
    info->product_string = ::wcsdup(kProduct);
    info->interface_number = 0;
    info->bus_type = HID_API_BUS_USB;
    return info;
}

HIDSIM_EXPORT void hid_free_enumeration(struct hid_device_info* devs) {
    while (devs != nullptr) {
        hid_device_info* next = devs->next;
        // Each string came from strdup or wcsdup, so it is released with free.
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

HIDSIM_EXPORT hid_device* hid_open(unsigned short vendor_id, unsigned short product_id,
                                   const wchar_t* serial_number) {
    const char* path = SocketPath();
    if (path == nullptr) {
        SetGlobalError(L"DQ5_HIDSIM_SOCKET is not set");
        return nullptr;
    }
    if (!Matches(vendor_id, product_id) ||
        (serial_number != nullptr && std::wcscmp(serial_number, kSerial) != 0)) {
        SetGlobalError(L"no matching device");
        return nullptr;
    }
    return OpenSocket(path);
}

HIDSIM_EXPORT hid_device* hid_open_path(const char* path) {
    const std::size_t prefixLength = std::strlen(kPathPrefix);
    if (path == nullptr || std::strncmp(path, kPathPrefix, prefixLength) != 0) {
        SetGlobalError(L"not a simulated device path");
        return nullptr;
    }
    return OpenSocket(path + prefixLength);
}

HIDSIM_EXPORT void hid_close(hid_device* dev) {
    if (dev == nullptr) {
        return;
    }
    ::close(dev->fd);
    delete dev;
}

HIDSIM_EXPORT int hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    // A report needs at least the report id and one byte after it.
    if (dev == nullptr || data == nullptr || length < 2) {
        if (dev != nullptr) {
            dev->error = L"report too short";
        }
        return -1;
    }
    // Byte 0 is the report id; the device sees only what follows it.
    const ssize_t sent = ::send(dev->fd, data + 1, length - 1, MSG_NOSIGNAL);
    if (sent < 0) {
        dev->error = Widen(std::strerror(errno));
        return -1;
    }
    // The returned count includes the report id byte, although that byte is never sent.
    return static_cast<int>(length);
}

HIDSIM_EXPORT int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                   int milliseconds) {
    if (dev == nullptr || data == nullptr) {
        return -1;
    }
    pollfd pfd{dev->fd, POLLIN, 0};
    // A timeout of -1 waits without limit, and 0 only checks.
    const int ready = ::poll(&pfd, 1, milliseconds);
    if (ready < 0) {
        if (errno == EINTR) {
            // An interrupted wait is reported like a timeout: 0 bytes and no error.
            return 0;
        }
        dev->error = Widen(std::strerror(errno));
        return -1;
    }
    if (ready == 0) {
        return 0;
    }
    unsigned char packet[kMaxPacket];
    // MSG_DONTWAIT stops recv from blocking if the packet poll saw is already gone. That case also
    // reads as 0.
    const ssize_t got = ::recv(dev->fd, packet, sizeof(packet), MSG_DONTWAIT);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            return 0;
        }
        dev->error = Widen(std::strerror(errno));
        return -1;
    }
    if (got == 0) {
        // The processor went away: behave like an unplugged device.
        dev->error = L"device disconnected";
        return -1;
    }
    // A caller buffer shorter than the packet gets only the packet's first bytes, and the return
    // value is the number of bytes copied.
    const std::size_t count = std::min(static_cast<std::size_t>(got), length);
    std::memcpy(data, packet, count);
    return static_cast<int>(count);
}

HIDSIM_EXPORT int hid_read(hid_device* dev, unsigned char* data, size_t length) {
    if (dev == nullptr) {
        return -1;
    }
    // In nonblocking mode the poll uses timeout 0; otherwise -1 waits until a packet or an error
    // arrives.
    return hid_read_timeout(dev, data, length, dev->nonblocking ? 0 : -1);
}

HIDSIM_EXPORT int hid_set_nonblocking(hid_device* dev, int nonblock) {
    if (dev == nullptr) {
        return -1;
    }
    // Only hid_read looks at this flag; hid_read_timeout always uses the timeout it is given.
    dev->nonblocking = nonblock != 0;
    return 0;
}

HIDSIM_EXPORT int hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return dev == nullptr ? -1 : CopyString(kManufacturer, string, maxlen);
}

HIDSIM_EXPORT int hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return dev == nullptr ? -1 : CopyString(kProduct, string, maxlen);
}

HIDSIM_EXPORT int hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return dev == nullptr ? -1 : CopyString(kSerial, string, maxlen);
}

// The simulated device has no feature reports or indexed strings; these must
// still be ours so a simulated handle never reaches the real library.
HIDSIM_EXPORT int hid_get_indexed_string(hid_device* dev, int, wchar_t*, size_t) {
    if (dev != nullptr) {
        dev->error = L"not supported by the simulated device";
    }
    return -1;
}

HIDSIM_EXPORT int hid_send_feature_report(hid_device* dev, const unsigned char*, size_t) {
    // Shares hid_get_indexed_string's error text and its -1 result.
    return hid_get_indexed_string(dev, 0, nullptr, 0);
}

HIDSIM_EXPORT int hid_get_feature_report(hid_device* dev, unsigned char*, size_t) {
    return hid_get_indexed_string(dev, 0, nullptr, 0);
}

HIDSIM_EXPORT int hid_get_input_report(hid_device* dev, unsigned char*, size_t) {
    return hid_get_indexed_string(dev, 0, nullptr, 0);
}

HIDSIM_EXPORT struct hid_device_info* hid_get_device_info(hid_device* dev) {
    if (dev != nullptr) {
        dev->error = L"not supported by the simulated device";
    }
    return nullptr;
}

HIDSIM_EXPORT const wchar_t* hid_error(hid_device* dev) {
    if (dev != nullptr) {
        // An empty error reads as "Success". A device's error text stays until a later failure on
        // that device replaces it.
        return dev->error.empty() ? L"Success" : dev->error.c_str();
    }
    // The global text is copied into a per-thread string, so the returned pointer stays valid
    // after the lock is released, until this thread calls again.
    static thread_local std::wstring copy;
    std::lock_guard lock(g_errorMutex);
    copy = g_globalError.empty() ? L"Success" : g_globalError;
    return copy.c_str();
}
